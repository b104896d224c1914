#pragma once
// The bank files of the "Serial Flash" window, without widgets: one file per
// 64 KB bank, eight fixed banks 0-7 and the extra banks 8-255, each with
// its path, its reader (Intel HEX or raw), whether it is loaded and its
// length; the image of the bank loaded last, its page records and PC CRC.
// The window sets paths and flags and takes what to show (TakeShown); the
// run reloads its banks here. A load's message goes into the run log as a
// notice, its PC CRC line into the log's lines.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace firmware {
struct BankImage;
struct PageRecordTable;
}  // namespace firmware

namespace vex {

class IspLog;

class SerialFlashBanks {
public:
    static constexpr int kFixedBanks = 8;
    static constexpr int kFirstExtraBank = 8;
    static constexpr int kBankCount = 256;
    // How a bank file is read: the open dialog's filter index.
    enum FileKind { kHexFile = 1, kRawFile = 2 };
    // The path of an extra bank without a file, once any extra file was
    // chosen.
    static constexpr const char* kNoExtraPath = "-1";

    // What the loads gave the window to show since it last took it: the
    // fixed rows' sum boxes and the extra row's.
    struct Shown {
        std::array<std::optional<std::string>, kFixedBanks> sum;
        std::optional<std::string> extraSum;
    };

    explicit SerialFlashBanks(IspLog& log);
    ~SerialFlashBanks();

    // A bank's file: its path and how it is read. An extra bank without a
    // file has the path "-1" once any extra file was chosen.
    const std::string& Path(int bank) const;
    int Kind(int bank) const;
    void SetFile(int bank, const std::string& path, int kind);
    // Every extra bank without a file, at the first extra file chosen.
    void ForgetExtraPathsOnce();

    bool Loaded(int bank) const { return loaded_[Fixed(bank)]; }
    void SetLoaded(int bank, bool loaded) { loaded_[Fixed(bank)] = loaded; }
    // Whether an extra bank's file is loaded for the run, and each extra
    // bank's length (0: none, so the run leaves it out).
    bool ExtraLoaded() const { return extraLoaded_; }
    void SetExtraLoaded(bool loaded) { extraLoaded_ = loaded; }
    uint32_t ExtraLength(int bank) const { return extraLength_[static_cast<size_t>(bank)]; }
    // The sum an extra bank's load gave.
    const std::string& ExtraSum(int bank) const { return extraSum_[static_cast<size_t>(bank)]; }

    // Loads bank's file into the image; its length, or nothing when the
    // file could not be opened or was refused (after the message).
    std::optional<uint32_t> IspLoadFile6690(int bank);
    // The page records of the image over the current length.
    void BuildPages();
    // CRC-8 of the page records over the current length; logs it.
    uint8_t IspCalcCrc6690();
    uint32_t CurrentLength() const { return currentLength_; }
    const firmware::PageRecordTable& Pages() const { return *pages_; }

    Shown TakeShown();

private:
    static size_t Fixed(int bank) { return static_cast<size_t>(bank); }

    IspLog& log_;
    std::unique_ptr<firmware::BankImage> image_;
    std::unique_ptr<firmware::PageRecordTable> pages_;
    std::array<std::string, kBankCount> path_{};
    std::array<int, kBankCount> kind_{};
    std::array<bool, kFixedBanks> loaded_{};
    std::array<uint32_t, kBankCount> extraLength_{};
    std::array<std::string, kBankCount> extraSum_{};
    bool extraLoaded_ = false;
    bool extraPathsSet_ = false;
    bool extraLengthsCleared_ = false;
    uint32_t currentLength_ = 0;
    Shown shown_;
};

}  // namespace vex
