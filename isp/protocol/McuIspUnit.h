#pragma once
// The state and the protocol core that the KSX7310 and KSX7320 units share.
//
// The chip answers in ISP mode on two I2C slaves: a control slave (mode,
// erase, page data port, check engine) and an address slave (page address,
// check range). Every transfer asks the connection window's link choice
// anew; where the chip's protocol differs between the printer port and the
// USB bridge, the unit takes the chip row's value for the link (OnLink) or
// asks the link a named question.
//
// A read that got no answer is never data: a poll counts it as busy, a link
// check fails on it. Every poll is bounded (the chip's row gives the
// re-reads) and gives up with "MCU link error".
//
// The unit holds what a run works on: the bank files' paths, lengths, sums
// and loaded flags, the image and page records, the writer images, the run
// log. Its window sets paths, flags and choices and takes what to show
// (TakeShown); the unit asks the window for nothing. What the user is told
// goes into the run log as a notice (link errors for the "Err message"
// window, file faults in a message box), which the window shows.

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "isp/chips/IspChips.h"
#include "isp/image/BankImage.h"
#include "isp/image/WriterImage.h"
#include "isp/protocol/IspBoard.h"
#include "isp/protocol/IspLog.h"
#include "isp/protocol/IspTransfer.h"
#include "isp/protocol/McuIspPlan.h"

namespace vex {

using firmware::IspSlavePair;

// The extend bank's true size under the window's choices: under "Mass Erase"
// the whole 32 KB; under "Page Erase" the chosen size ("Extend true size")
// or the file's length, the size combo moved to the smallest size that holds
// the file (tooSmall when the chosen size could not hold it), with the page
// erase flag and the KB count the writer's parameters carry.
struct ExtendSize {
    uint32_t trueSize = 0;
    uint8_t pageErase = 0;
    uint8_t kilobytes = 0;
    std::optional<int> sizeIndex;
    bool tooSmall = false;
};
ExtendSize DecideExtendSize(uint32_t bankLength, const McuIspChoices& choices);

class McuIspUnit {
public:
    static constexpr const char* kLinkError = "MCU link error";
    static constexpr const char* kExtendSizeError = "Extend bank size must be 1 to 32 KB.";
    static constexpr const char* kWriterFileTooLong = "Writer file length > 16K, please check it!";

    McuIspUnit(const IspBoard& board, const firmware::McuIspChipRow& chip);
    virtual ~McuIspUnit();
    McuIspUnit(const McuIspUnit&) = delete;
    McuIspUnit& operator=(const McuIspUnit&) = delete;

    const firmware::McuIspChipRow& Chip() const { return chip_; }
    // The pair the next operation addresses; a run sets it at its start.
    IspSlavePair Slaves;

    // The window's choices, set before each load and run; a load that moves
    // the extend size moves it here too.
    void SetChoices(const McuIspChoices& choices) { choices_ = choices; }
    const McuIspChoices& Choices() const { return choices_; }
    // The open dialog's filter index (1 "hex", 2 "bin"): the user's last
    // choice, or what a path's kind letter set since.
    int OpenFilterIndex() const { return openFilter_; }
    void SetOpenFilterIndex(int index) { openFilter_ = index; }
    // What the loads gave the window to show since it last took it.
    McuShown TakeShown();

    // The bank files and what their loads left.
    int BankCount() const { return static_cast<int>(chip_.banks.size()); }
    // The bank whose true size the user chooses (the last of the chip).
    int ExtendBank() const { return chip_.extendBank; }
    const std::string& BankPath(int bank) const;
    void SetBankPath(int bank, const std::string& path);
    bool BankLoaded(int bank) const;
    void SetBankLoaded(int bank, bool loaded);
    uint32_t BankLength(int bank) const;
    void SetBankLength(int bank, uint32_t length);
    uint16_t BankSum(int bank) const;
    void SetBankSum(int bank, uint16_t sum);
    // text, and on the next line why the last bank or writer file load could
    // not read its file ("Cannot read PATH: REASON") when it could not: a
    // window's "File Length = 0" for a FIFO or a huge file says so.
    std::string WithUnreadReason(const std::string& text) const;
    // The extend bank's page-erase flag and KB count, as its last load set them.
    uint8_t ExtendPageErase() const { return extendPageErase_; }
    uint8_t ExtendKilobytes() const { return extendKilobytes_; }
    void SetExtendErase(uint8_t pageErase, uint8_t kilobytes);
    // The writer files of the file chooser, and their loads' lengths.
    const std::string& WriterPath(WriterFile file) const;
    void SetWriterPath(WriterFile file, const std::string& path);
    uint32_t WriterLength(WriterFile file) const;

    // Program length of the bank or writer file last loaded.
    uint32_t TrueSize() const { return trueSize_; }
    void SetTrueSize(uint32_t size) { trueSize_ = size; }
    // The window's copy of TrueSize, set by bank loads only.
    uint32_t PromLength() const { return promLength_; }

    // The run log; its line is the line the next message goes to.
    IspLog& RunLog() { return log_; }

    // The 1-to-4 writer's images A (writer bank 0) and B (writer bank 1);
    // a writer run clears them before it builds each writer chip's pair.
    firmware::WriterImage WriterImageA;
    firmware::WriterImage WriterImageB;
    void ClearWriterImages();

    firmware::BankImage& BankImage() { return *image_; }
    firmware::PageRecordTable& PageRecordTable() { return *records_; }

    // Reads a register of the control slave until the masked bits read 0:
    // false when they still do not after the page-busy bound.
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
    // The unit's loaders (the edition's, for the KSX7310): a bank file,
    // giving its TrueSize, or a writer file, giving its length; 0 when they
    // took nothing.
    virtual uint32_t LoadBank(int bank) = 0;
    virtual uint32_t LoadWriter(WriterFile file) = 0;

    // A run's read of a bank's file with the unit's loader: false, after a
    // message naming the file and why, when it cannot be opened, is refused
    // (the HEX reader's message), is empty or is longer than the bank. The
    // bank's loaded flag stays as it was.
    bool ReadRunBank(int bank);
    // The same for a writer file; one over the writer's 16 KB is refused too.
    bool ReadRunWriterFile(WriterFile file);

protected:
    // The chip row's value for the link the next transfer takes.
    template <class T>
    const T& OnLink(const firmware::PerLink<T>& value) const {
        return transfer_.OverBridge() ? value.bridge : value.port;
    }
    // False when the link reports the write failed (IspTransfer).
    bool Write(uint8_t slave, uint8_t reg, uint8_t value, uint8_t usbFlag = kIspUsbFlag);
    bool Write(uint8_t slave, uint8_t reg, std::initializer_list<uint8_t> data, uint8_t usbFlag = kIspUsbFlag);
    std::optional<uint8_t> ReadControl(uint8_t reg);
    // Clears the latched bank-0 sum registers 0xA0/0xA1 of the control slave
    // over the printer port, whatever the link.
    void ClearLatchedSums();

    // The bank's row of the chip's table.
    const firmware::McuBankRow& Bank(int bank) const;

    // Enters ISP mode on a control slave with the chip's check select for
    // the link and reads its mode back: true for exactly that select (or any
    // byte with the mode bit where the chip takes it). False as soon as one
    // of its writes failed.
    bool CheckLink(uint8_t control);
    // Reads reg of the control slave until (byte AND mask) is 0; a re-read
    // with a bit of earlyEnd set also ends it. False after bound re-reads
    // (the last one not examined).
    bool PollClear(uint8_t reg, uint8_t mask, int bound, uint8_t earlyEnd = 0);
    // The same on the control slave of another chip.
    bool PollClearOn(uint8_t control, uint8_t reg, uint8_t mask, int bound, uint8_t earlyEnd = 0);
    // One page-erase pass: its start line, the erase select, pages first to
    // last, its end line. False (with "MCU link error") when a write failed
    // or a page never ended.
    bool ErasePass(uint8_t select, int first, int last, const std::string& startLine, const std::string& endLine);
    // endLine once the chip's erase bit reads 0; false (with "MCU link
    // error") when the erase write failed or the bit never cleared.
    bool MassErase(const std::string& endLine = "Mass Erase MCU OK.");
    // Programs ProgramPageCount() pages of the bank from PageRecordTable (at
    // most pageCap), with the progress line prefix; over a link whose page
    // requests wait for themselves, requestPagePause BusyWait units after
    // each page. False when a write failed or a page never ended: "MCU link
    // error", no further page.
    bool ProgramPages(int bank, int pageCap, const std::string& prefix, int requestPagePause);
    // Checks bytes 0 to TrueSize - 1 of the bank with an engine command:
    // the result byte, or on a two-byte chip high x 256 + low. -1 with "MCU
    // link error" when a write failed, a poll gave up or a result read went
    // unanswered.
    int32_t RunEngine(int bank, uint8_t selectFlag, uint8_t command);
    // Reads two result registers, high byte first; -1 with "MCU link error"
    // when one went unanswered.
    int32_t ReadWord(uint8_t highReg, uint8_t lowReg);

    // Writes text on the log's line; NextLine moves it on.
    void Log(const std::string& text) { log_.Rewrite(text); }
    void NextLine() { log_.Advance(); }
    // "MCU link error" for the "Err message" window; text in a message box.
    void LinkError() { log_.Hint(kLinkError); }
    void ShowMessage(const std::string& text) { log_.Message(text); }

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
    // "Can not open file" and, on the next line, why the last read could
    // not open its file ("Cannot read PATH: REASON").
    std::string CannotOpenText() const;
    FileRead ReadBankFile(const std::string& path, uint32_t rawLimit, bool countPast, uint32_t& length,
                          bool byDialogOnly = false);
    // A writer file, always Intel HEX; "Can not open file" or the HEX
    // message when it fails. Its length becomes its WriterLength and TrueSize.
    bool LoadWriterFile(WriterFile file);
    FileRead ReadBankFileFromDisk(const std::string& path, bool hex, uint32_t rawLimit, bool countPast,
                                  uint32_t& length);
    // The extend bank's true size for a file of bankLength bytes (see
    // DecideExtendSize): the size combo follows it, the chosen size too
    // small gives sizeError and the index stored; the page-erase flag and
    // KB count are kept.
    uint32_t ExtendTrueSize(uint32_t bankLength, const std::string& sizeError);

    // A bank's boxes, for the window to show.
    void ShowFileLength(int bank, uint32_t length);
    void ShowPromLength(int bank, uint32_t length);
    void ShowBankSum(int bank, uint16_t sum);

    // Writer-image fills from BankImage: a writer file of length bytes into
    // image A or B (false with its message, images unchanged, past 16 KB),
    // or a bank's halves into both.
    bool FillWriterImage(WriterFill fill, uint32_t length);

    IspBoard board_;
    const firmware::McuIspChipRow& chip_;
    IspTransfer transfer_;
    uint32_t trueSize_ = 0;
    uint32_t promLength_ = 0;
    std::array<uint32_t, McuShown::kBanks> bankLength_{};
    std::array<uint16_t, McuShown::kBanks> bankSum_{};
    std::array<bool, McuShown::kBanks> bankLoaded_{};
    std::array<std::string, McuShown::kBanks> bankPath_{};
    uint8_t extendPageErase_ = 0;
    uint8_t extendKilobytes_ = 0;
    std::array<uint32_t, kWriterFiles> writerLength_{};
    std::array<std::string, kWriterFiles> writerPath_{};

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
    bool ReadRunFile(const std::string& path, uint32_t limit, const std::function<uint32_t()>& load,
                     uint32_t& found);

    McuIspChoices choices_;
    int openFilter_ = 1;
    McuShown shown_;
    IspLog log_;
    std::unique_ptr<firmware::BankImage> image_;
    std::unique_ptr<firmware::PageRecordTable> records_;
    FileRead lastRead_ = FileRead::Loaded;
    std::string lastReadError_;  // why the last read could not open its file
    // Held by a run (RunFiles); none outside runs.
    std::unique_ptr<std::map<std::string, KeptRead>> runReads_;
};

}  // namespace vex
