#pragma once
// What an MCU ISP unit reads and writes of its window: the erase and
// download choices, the extend bank's size controls, the file paths, the
// boxes a load fills, the run log, message boxes and the registry store.
// The "KSX 7310 ISP" and "KSX 7320 ISP" windows implement it; tests fake it.

#include <cstdint>
#include <string>

namespace vex {

class McuIspControls {
public:
    virtual ~McuIspControls() = default;

    // The erase radio: 0 "Mass Erase", 1 "Page Erase".
    virtual int EraseTypeIndex() = 0;
    // The extend bank's size combo (items "1" to "32", index = KB - 1): its
    // item index, its text, and the index set from code (no handler runs).
    virtual int ExtendSizeIndex() = 0;
    virtual std::string ExtendSizeText() = 0;
    virtual void SetExtendSizeIndex(int index) = 0;
    // "Extend true size".
    virtual bool ExtendTrueSizeChecked() = 0;
    // The download-type radio: 0 "1 To 4 Writer" (the 7320 window; the
    // 7310 window answers 1).
    virtual int DownloadTypeIndex() = 0;

    // The open dialog's filter index: 1 "hex", 2 "bin".
    virtual int OpenFilterIndex() = 0;
    virtual void SetOpenFilterIndex(int index) = 0;
    // The path of a bank's file, and of a writer file of the writer file
    // chooser (7310: 0 and 1; 7320: 0 and 1 of chip M1, 2 and 3 of chip M2).
    virtual std::string BankPath(int bank) = 0;
    virtual std::string WriterPath(int file) = 0;

    // A bank's "File Len", "Prom Len" and checksum boxes.
    virtual void ShowFileLength(int bank, const std::string& text) = 0;
    virtual void ShowPromLength(int bank, const std::string& text) = 0;
    virtual void ShowBankSum(int bank, const std::string& text) = 0;

    // Replaces one line of the run log; a line past the last is dropped.
    virtual void ShowLogLine(int line, const std::string& text) = 0;
    // A plain message box.
    virtual void ShowMessage(const std::string& text) = 0;
    // Stores a 32-bit registry value of the program's settings.
    virtual void SetParam(const std::string& name, uint32_t value) = 0;
};

}  // namespace vex
