/*
 * Keeps each bank's chosen file and loads one bank at a time into a single shared image, from
 * which the page records and the PC CRC-8 are derived. IspLoadFile6690 sets currentLength_, which
 * BuildPages and IspCalcCrc6690 both read, so a bank is loaded, then its pages built, then its CRC
 * taken. Each successful load also records a 16-bit sum in shown_, where sums build up until
 * TakeShown hands them out and empties it.
 */
#include "isp/protocol/SerialFlashBanks.h"

#include <sstream>
#include <utility>

#include "isp/chips/IspChips.h"
#include "isp/image/BankImage.h"
#include "isp/image/Checksums.h"
#include "isp/image/IntelHex.h"
#include "isp/protocol/FirmwareFile.h"
#include "isp/protocol/IspLog.h"
#include "platform/AsciiText.h"

namespace vex {

SerialFlashBanks::SerialFlashBanks(IspLog& log)
    : log_(log),
      image_(std::make_unique<firmware::BankImage>()),
      pages_(std::make_unique<firmware::PageRecordTable>()) {
    // A value-initialised array would hold 0, which is neither kind; every bank starts as Intel
    // HEX until SetFile says otherwise.
    kind_.fill(kHexFile);
}

SerialFlashBanks::~SerialFlashBanks() = default;

// at() throws std::out_of_range for a bank outside 0-255 instead of reading past the array.
const std::string& SerialFlashBanks::Path(int bank) const { return path_.at(static_cast<size_t>(bank)); }

int SerialFlashBanks::Kind(int bank) const { return kind_.at(static_cast<size_t>(bank)); }

void SerialFlashBanks::SetFile(int bank, const std::string& path, int kind) {
    path_.at(static_cast<size_t>(bank)) = path;
    // Any kind other than kRawFile, such as 0 or 3, is stored as kHexFile.
    kind_.at(static_cast<size_t>(bank)) = kind == kRawFile ? kRawFile : kHexFile;
}

void SerialFlashBanks::ForgetExtraPathsOnce() {
    // Only the first call clears, so an extra path set with SetFile before that first call is
    // overwritten, and later calls keep every path.
    if (extraPathsSet_) return;
    extraPathsSet_ = true;
    for (int bank = kFirstExtraBank; bank < kBankCount; ++bank) path_[static_cast<size_t>(bank)] = kNoExtraPath;
}

std::optional<uint32_t> SerialFlashBanks::IspLoadFile6690(int bank) {
    const bool extra = bank >= kFirstExtraBank;
    if (extra && !extraLengthsCleared_) {
        extraLengthsCleared_ = true;
        extraLength_.fill(0);
    }
    const std::string& path = Path(bank);
    std::optional<std::string> bytes;
    std::string error;
    // An extra bank still on the placeholder path is never read, so bytes stays empty and error
    // stays empty, giving the message without a second line.
    if (!extra || path != kNoExtraPath) bytes = ReadFirmwareFile(path, &error);
    if (!bytes) {
        // The bank's text, and on the next line why its file could not be
        // read (none for the extra banks' placeholder, which names no file).
        const std::string text =
            extra ? "Can not open file Bank8_255" : "Can not open file Bank" + std::to_string(bank);
        log_.Message(error.empty() ? text : text + "\n" + error);
        return std::nullopt;
    }
    std::istringstream in(*bytes);
    uint32_t length = 0;
    if (Kind(bank) == kRawFile) {
        length = firmware::LoadRaw(in, *image_);
    } else {
        uint32_t hexLength = 0;
        const firmware::HexLoadResult result = firmware::LoadIntelHex(in, *image_, hexLength);
        if (result.code != 0) {
            // A refused file leaves the image as it was; nothing of it is used.
            log_.Message(firmware::HexErrorMessage(result, path));
            return std::nullopt;
        }
        length = hexLength;
    }
    // Only a successful load moves the current length; a failed one leaves the previous bank's
    // length for BuildPages and the CRC.
    currentLength_ = length;
    // The sum runs over the whole bank size, not just the loaded length, and is shown as four hex
    // digits.
    const std::string sum = platform::HexText(firmware::ByteSum16(*image_, firmware::kBankSize), 4);
    if (extra) {
        extraLength_[static_cast<size_t>(bank)] = length;
        extraSum_[static_cast<size_t>(bank)] = sum;
        shown_.extraSum = sum;
    } else {
        shown_.sum[Fixed(bank)] = sum;
    }
    return length;
}

void SerialFlashBanks::BuildPages() {
    const firmware::SerialFlashChipRow& chip = firmware::SerialFlashChip();
    firmware::BuildPages(*image_, currentLength_, chip.slaves.control, chip.dataPort, *pages_);
}

uint8_t SerialFlashBanks::IspCalcCrc6690() {
    const uint8_t crc = firmware::CalcCrc8(*pages_, currentLength_);
    log_.Put("Calculate CRC   0x" + platform::HexText(crc, 2));
    return crc;
}

// std::exchange hands back what built up and leaves an empty Shown, so each sum reaches the window
// once.
SerialFlashBanks::Shown SerialFlashBanks::TakeShown() { return std::exchange(shown_, Shown{}); }

}  // namespace vex
