#pragma once
// "KSX 7310 ISP": programs the KSX7310 MCU's flash in system: bank 0 (64 KB)
// and the extend bank 1 (1 to 32 KB), each from an Intel HEX or raw file; a
// run erases, programs and verifies by CRC-8 or byte sum and shows "PASS" or
// "NG". "1 To 4 Writer" programs a 1-to-4 writer MCU instead, with the
// writer's own firmware picked in the writer file chooser.
//
// The window's settings, file buttons and show are here; its run, the
// "Verify Checksum" read-back and Space in Ksx7310IspRun.cpp.

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "isp/Ksx7310Edition.h"
#include "isp/McuIspControls.h"
#include "ui/Form.h"

namespace ui {
class Button;
class CheckBox;
class ComboBox;
class Edit;
class Label;
class Memo;
class Panel;
class RadioGroup;
}  // namespace ui

namespace vex {

class IspRunLog;
class IspSpaceKey;
class Ksx7310Unit;
class TForm_LD;
class VexContext;

class TSflash : public ui::Form, public McuIspControls {
public:
    static constexpr const char* kIniSection = "KSX7310 File Path";
    static constexpr const char* kFileFilter = "hex|*.hex;*.HEX|bin|*.bin;*.BIN";
    // Registry values.
    static constexpr const char* kEraseSetting = "KSX 7310 Mass or Page Erase";
    static constexpr const char* kVerifySetting = "KSX 7310 CRC or CheckSum";
    static constexpr const char* kTrueSizeSetting = "KSX7310TrueSize";
    static constexpr const char* kDownloadSetting = "KSX 7310 Download Type";
    static constexpr const char* kExtendSetting = "KSX 7310 Extend true size";
    // Download types.
    enum { kBank0 = 0, kBank1 = 1, kBoth = 2, kWriter = 3 };

    explicit TSflash(VexContext& app);
    ~TSflash() override;

    // The writer file chooser, shared with the other MCU window; set at start-up.
    void AttachWriterFileChooser(TForm_LD& chooser) { writerFiles_ = &chooser; }

    ui::Label *Label1, *Label3, *Label6, *Label2, *LabelTime;
    ui::ComboBox *ComboBox1, *ComboBox2;
    ui::Edit *Code_1_CheckSum, *Code_2_CheckSum;
    ui::Edit *Edit1, *Edit2, *Edit3, *Edit4;  // "File Len", "Prom Len"
    ui::Button *Button1, *Button2;            // "64K", "64~96"
    ui::Panel* Button3;                       // "Refresh"
    ui::RadioGroup* RadioGroup1;              // "Auto", "Erase "
    ui::RadioGroup* TargetBankSelect;
    ui::RadioGroup* EraseTypeSelect;
    ui::RadioGroup* RadioGroup2;  // "CRC", "Checksum"
    ui::CheckBox* CheckBox1;      // "Extend true size"
    ui::ComboBox* Page2CodeSize;  // "1" .. "32"
    ui::Label* Label4;            // v6.0: "Bank2 truesize"
    ui::Memo* Memo1;
    ui::Label* PassNg;
    ui::Button* bbTCON;
    ui::Button* BitBtn1;  // "Verify Checksum"

    void UpdateRunButton();
    void TargetBankSelectClick();
    void EraseTypeSelectClick();
    void RadioGroup2Click();
    void CheckBox1Click();
    void Page2CodeSizeChange();
    // The file buttons "64K" and "64~96" (the v6.0 edition has its own).
    virtual void Button1Click();
    virtual void Button2Click();
    void Button3Click();
    void Button3MouseDown();
    void Button3MouseUp();
    void FormShow();
    // The run (also the hot key's and the "ISP" panel's), the read-back and
    // Space; each does nothing while any ISP run is in progress.
    void bbTCONClick();
    void BitBtn1Click();
    void FormKeyDown(int& key);

    Ksx7310Unit& Unit() { return *unit_; }
    IspRunLog& RunLog() { return *log_; }
    const std::array<std::string, 2>& BankFilePath() const { return bankFilePath_; }

    // McuIspControls: what the unit reads and fills.
    int EraseTypeIndex() override;
    int ExtendSizeIndex() override;
    std::string ExtendSizeText() override;
    void SetExtendSizeIndex(int index) override;
    bool ExtendTrueSizeChecked() override;
    int DownloadTypeIndex() override;
    int OpenFilterIndex() override { return openFilter_; }
    void SetOpenFilterIndex(int index) override { openFilter_ = index; }
    std::string BankPath(int bank) override;
    std::string WriterPath(int file) override;
    void ShowFileLength(int bank, const std::string& text) override;
    void ShowPromLength(int bank, const std::string& text) override;
    void ShowBankSum(int bank, const std::string& text) override;
    void ShowLogLine(int line, const std::string& text) override;
    void ShowMessage(const std::string& text) override;
    void SetParam(const std::string& name, uint32_t value) override;

protected:
    TSflash(VexContext& app, const Ksx7310Edition& edition);

    void ShowFileTime();
    void ClearRow(int bank);
    // The open dialog: false (path untouched) when it was cancelled.
    bool OpenBankFile(std::string& path);
    // The bank's verify line; false on a mismatch or when it was not fully
    // programmed.
    virtual bool VerifyBank(int bank, bool programmed);

    const Ksx7310Edition& edition_;
    VexContext& app_;
    std::unique_ptr<IspRunLog> log_;
    std::array<std::string, 2> bankFilePath_{};

private:
    void BuildControls();
    void SpacePressed();
    // Settings: a stored value, or the default (stored) when it is missing
    // or outside its control's items.
    uint32_t Restored(const char* name, uint32_t items, uint32_t fallback);
    void Store(const char* name, uint32_t value);
    void WriteIni();
    void EnableTrueSizeControls();
    // After a successful bank load: pages, "File Len", PC CRC, loaded.
    void AcceptLoad(int bank, uint32_t length);
    // The bank-1 messages: over 32 KB, or length 0 (bank dropped).
    void CheckExtendLength(bool zeroMessage);
    // Loads bankFilePath_[0] as the "64K" button does after its dialog;
    // false when its length ended the handler (after its message).
    bool LoadBankZero();

    // The run's parts (Ksx7310IspRun.cpp).
    void RunBanks();
    void RunWriter();
    // The run's first read of a loaded bank's file, before the chip is
    // touched: the bank's boxes show what it now holds. False, after a
    // message naming the file and why, when it cannot be read, is refused,
    // or its length is 0 or over the bank; the bank stays loaded, so the
    // next run reads the file again.
    bool ReadRunBank(int bank);
    // The banks a bank run will program, up to the first one not loaded
    // (the run stops there after its erase).
    bool ReadRunBanks();
    // A run that a file ended before the chip was touched: "NG", and the
    // rate and the monitor as after a completed run.
    void RefuseRun();
    // The edition's loader and the writer's PC CRC of the bank just loaded.
    uint32_t LoadBank(int index);
    uint8_t WriterBankCrc(int bank);
    // "Please load code in Buffer n" with the edition's number of the bank.
    std::string MissingBankText(int bank) const;
    void EndBankRun(bool failed);
    // The writer rows chosen, their files readable and within the writer's
    // images, the target banks read: all before the bus is touched.
    bool WriterRunReady();
    // "Verify Checksum" of one bank: false on a mismatch.
    bool ReadBackSum(int bank);

    std::unique_ptr<Ksx7310Unit> unit_;
    std::unique_ptr<IspSpaceKey> space_;
    TForm_LD* writerFiles_ = nullptr;
    int openFilter_ = 1;
    bool runFailed_ = false;
};

}  // namespace vex
