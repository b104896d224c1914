#pragma once
// The state and the protocol core that the KSX7310 and KSX7320 units share.
//
// The chip answers in ISP mode on two I2C slaves: a control slave (mode,
// erase, page data port, check engine) and an address slave (page address,
// check range). Every transfer asks the connection window's link choice
// anew: 3 the USB bridge, anything else the printer-port master.
//
// A read that got no answer is never data: a poll counts it as busy, a link
// check fails on it. Every poll is bounded: the page-busy wait gives up
// after 5,002 re-reads, every other after 15,000, with "MCU link error".

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "isp/IspTransfer.h"
#include "isp/image/BankImage.h"
#include "isp/image/WriterImage.h"

namespace vex {

class McuIspControls;
class VexContext;

// The two slaves of a chip, 8-bit addresses with the read bit clear.
struct IspSlavePair {
    uint8_t control = 0x94;
    uint8_t address = 0x96;
};

class McuIspUnit {
public:
    static constexpr int kPageBusyRereads = 5002;
    static constexpr int kPollRereads = 15000;
    static constexpr const char* kLinkError = "MCU link error";
    static constexpr const char* kExtendSizeError = "Extend bank size must be 1 to 32 KB.";
    static constexpr const char* kWriterFileTooLong = "Writer file length > 16K, please check it!";

    McuIspUnit(VexContext& app, McuIspControls& controls);
    virtual ~McuIspUnit();
    McuIspUnit(const McuIspUnit&) = delete;
    McuIspUnit& operator=(const McuIspUnit&) = delete;

    IspSlavePair Slaves;
    // Program length of the bank last loaded.
    uint32_t TrueSize = 0;
    // The window's copy of TrueSize, set by bank loads only.
    uint32_t PromLength = 0;
    // The run log line the next message goes to.
    int32_t LogLine = 0;

    // The 1-to-4 writer's images A (writer bank 0) and B (writer bank 1);
    // a writer run clears them before it builds each writer chip's pair.
    firmware::WriterImage WriterImageA;
    firmware::WriterImage WriterImageB;
    void ClearWriterImages();

    firmware::BankImage& BankImage() { return *image_; }
    firmware::PageRecordTable& PageRecordTable() { return *records_; }

    // Reads a register of the control slave until the masked bits read 0:
    // false when they still do not after 5,002 re-reads.
    bool IspWaitBitsClear(uint8_t reg, uint8_t mask);
    // n x 10,000 turns of the pacer; n x 1000 ms of the clock.
    void IspBusyWait(int32_t n);
    void IspSleepSeconds(int32_t n);

    // The pages a program of TrueSize bytes sends: ceil(TrueSize / 256),
    // its last index kept in one byte; none for 0.
    int ProgramPageCount() const;

    // A run reads every file it needs before it touches the chip. While a
    // run holds its RunFiles, a file is read from disk once and every later
    // read of it in that run gives what that first read gave, so the run
    // programs what its checks read even when the file changes meanwhile.
    class RunFiles {
    public:
        explicit RunFiles(McuIspUnit& unit);
        ~RunFiles();
        RunFiles(const RunFiles&) = delete;
        RunFiles& operator=(const RunFiles&) = delete;

    private:
        McuIspUnit& unit_;
    };
    // A run's read of a bank file with load, the unit's loader for it, which
    // gives 0 when it took nothing and leaves the file's length in found.
    // False, after a message naming the file and why, when it cannot be
    // opened, is refused (the HEX reader's message), is empty or is longer
    // than limit.
    bool ReadRunFile(const std::string& path, uint32_t limit, const std::function<uint32_t()>& load,
                     uint32_t& found);
    // The same for a writer file, whose loader gives its length; one over the
    // writer's 16 KB is refused too.
    bool ReadRunWriterFile(const std::string& path, const std::function<uint32_t()>& load);

protected:
    bool OverUsb() const { return transfer_.OverUsb(); }
    void Write(uint8_t slave, uint8_t reg, uint8_t value, uint8_t usbFlag = kIspUsbFlag);
    void Write(uint8_t slave, uint8_t reg, std::initializer_list<uint8_t> data, uint8_t usbFlag = kIspUsbFlag);
    std::optional<uint8_t> ReadControl(uint8_t reg);

    // Enters ISP mode on a control slave and reads its mode back: on the
    // port 0x40 selected, true for exactly 0x40 (or any byte with bit 6 when
    // anyBit6); on USB 0x60 selected, true for exactly 0x60.
    bool CheckLink(uint8_t control, bool anyBit6);
    // Reads reg of the control slave until (byte AND mask) is 0; a re-read
    // with a bit of earlyEnd set also ends it. False after bound re-reads
    // (the last one not examined).
    bool PollClear(uint8_t reg, uint8_t mask, int bound, uint8_t earlyEnd = 0);
    // The same on the control slave of another chip.
    bool PollClearOn(uint8_t control, uint8_t reg, uint8_t mask, int bound, uint8_t earlyEnd = 0);
    // One page-erase pass: its start line, the select, pages first to last,
    // its end line. False (with "MCU link error") when a page never ends.
    bool ErasePass(uint8_t select, int first, int last, const std::string& startLine, const std::string& endLine);
    // endLine once the chip's erase bit reads 0.
    bool MassErase(const std::string& endLine = "Mass Erase MCU OK.");
    // Programs ProgramPageCount() pages from PageRecordTable under select
    // (at most portPageCap on the port), with the progress line prefix.
    // False when a page never ended: "MCU link error", no further page.
    bool ProgramPages(uint8_t select, int portPageCap, const std::string& prefix, bool pauseAfterUsbPage);
    // Checks bytes 0 to TrueSize - 1 of the select's bank with an engine
    // command: the result byte (0xA3), or with twoBytes 0xA4 x 256 + 0xA3.
    // -1 with "MCU link error" when a poll gave up or a result read went
    // unanswered.
    int32_t RunEngine(uint8_t select, uint8_t selectFlag, uint8_t command, bool earlyEndOnUsb, bool twoBytes);
    // Reads two result registers, high byte first; -1 with "MCU link error"
    // when one went unanswered.
    int32_t ReadWord(uint8_t highReg, uint8_t lowReg);

    // Writes text on LogLine; NextLine moves it on.
    void Log(const std::string& text);
    void NextLine() { ++LogLine; }
    void ClearLog(int lines);
    void LinkError();

    // The extend bank's size in KB from the size combo's text or index:
    // nothing (with its message) unless 1 to 32.
    std::optional<int> ExtendKilobytesFromText();
    std::optional<int> ExtendKilobytesFromIndex();

    // Loads a bank file into BankImage: the loader kind by the path's third
    // character from the end ('h' HEX, 'b' raw, else the dialog's last
    // choice; with byDialogOnly always the dialog's last choice), raw files
    // up to rawLimit bytes (with countPast one more byte is counted, not
    // stored). Nothing when it cannot be opened or the HEX file is refused
    // (with its message); else the data length.
    enum class FileRead { Loaded, CannotOpen, Refused };
    FileRead ReadBankFile(const std::string& path, uint32_t rawLimit, bool countPast, uint32_t& length,
                          bool byDialogOnly = false);
    // A writer file, always Intel HEX; "Can not open file" or the HEX
    // message when it fails.
    FileRead ReadWriterFile(const std::string& path, uint32_t& length);
    FileRead ReadBankFileFromDisk(const std::string& path, bool hex, uint32_t rawLimit, bool countPast,
                                  uint32_t& length);
    // The extend bank's true size from the erase radio, "Extend true size"
    // and the size combo (raised to hold the file, with sizeError and the
    // index stored as sizeSetting); pageErase and kilobytes as the load sets
    // them.
    uint32_t ExtendTrueSize(uint32_t bankLength, const std::string& sizeError, const std::string& sizeSetting,
                            uint8_t& pageErase, uint8_t& kilobytes);

    static std::string Hex(uint32_t value, int digits);

    // Writer-image fills from BankImage: a writer file of length bytes into
    // image A or B (false with its message, images unchanged, past 16 KB),
    // or a bank's halves into both.
    bool FillWriterFile(bool imageB, uint32_t length);
    void FillWriterBank(firmware::WriterPiece piece);

    VexContext& app_;
    McuIspControls& controls_;
    IspTransfer transfer_;

private:
    struct KeptRead {
        std::unique_ptr<firmware::BankImage> image;
        uint32_t length = 0;
    };
    // What the run read first; the key tells the file and how it was read.
    bool TakeRunRead(const std::string& key, uint32_t& length);
    void KeepRunRead(const std::string& key, uint32_t length);
    // "<reason>" and the file's path on the next line, in a message box.
    void ShowRunFileFault(const std::string& reason, const std::string& path);

    std::unique_ptr<firmware::BankImage> image_;
    std::unique_ptr<firmware::PageRecordTable> records_;
    FileRead lastRead_ = FileRead::Loaded;
    // Held by a run (RunFiles); none outside runs.
    std::unique_ptr<std::map<std::string, KeptRead>> runReads_;
};

}  // namespace vex
