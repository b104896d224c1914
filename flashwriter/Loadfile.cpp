/*
 * Reads an image file into the pen's buffers, either as Intel HEX text or as raw bytes. FileBytes
 * reads the file up to a size bound and, when it cannot, tells the user why. ReadHex and ReadRaw
 * then place the bytes over a copy of a base image. The public loaders choose that base: a fresh
 * default image for the PLQ buffers, or the current KSX7310 buffer. They write the pen's buffer
 * and highest address only after the reader succeeded. The PLQ HEX load and the bank pair then
 * have Tongxun recompute the sum and CRC over the new image.
 */
#include "flashwriter/Loadfile.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

#include "flashwriter/FlashPen.h"
#include "flashwriter/Tongxun.h"
#include "flashwriter/WriterNotices.h"
#include "isp/image/IntelHex.h"
#include "platform/AtomicFile.h"
#include "platform/AsciiText.h"

namespace flashwriter {

namespace {

constexpr uint32_t kImageSize = firmware::kBankSize;
constexpr const char* kBlanks = " \t";

// highest is the last address a load filled. It stays 0 for a HEX file with no data bytes. For an
// empty raw file it is -1.
struct LoadedImage {
    std::unique_ptr<firmware::BankImage> image;
    int32_t highest = 0;
};

// The two beeps come before the message box.
void PathError(WriterNotices& notices) {
    notices.Beep();
    notices.Beep();
    notices.ShowMessage(Loadfile::kPathError);
}

// The file's bytes, at most maxBytes of them; nothing when it cannot be read
// (it is never created), after telling the user: a missing file gets the
// beeps and "path or file name error!!!", a file over the bound `tooLarge`,
// anything else (a FIFO, a device, no permission) what the read met.
std::optional<std::string> FileBytes(const std::filesystem::path& path, size_t maxBytes, const std::string& tooLarge,
                                     WriterNotices& notices) {
    std::string bytes;
    std::string error;
    // The status is queried only after the read failed, and only to choose which message the user
    // sees.
    if (platform::ReadWholeFile(path, bytes, &error, maxBytes)) return bytes;
    std::error_code code;
    const auto status = std::filesystem::status(path, code);
    if (!std::filesystem::exists(status)) {
        PathError(notices);
    } else if (std::filesystem::is_regular_file(status) && std::filesystem::file_size(path, code) > maxBytes) {
        notices.ShowMessage(tooLarge + ": " + path.string());
    } else {
        notices.ShowMessage(error);
    }
    return std::nullopt;
}

// Whether the bytes are Intel HEX text: lines of ':' and hex digits only
// (blank lines aside), at least one of them.
bool IsIntelHexText(const std::string& bytes) {
    std::istringstream text(bytes);
    bool record = false;
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t mark = line.find_first_not_of(kBlanks);
        if (mark == std::string::npos) continue;
        const size_t end = line.find_last_not_of(kBlanks);
        // end == mark rejects a line holding just ":". Any other character in front of the ':'
        // makes the whole text non-HEX at once.
        if (line[mark] != ':' || end == mark) return false;
        for (size_t i = mark + 1; i <= end; ++i) {
            if (platform::HexDigitOf(line[i]) < 0) return false;
        }
        record = true;
    }
    return record;
}

// Only the low byte is shown, as two hex digits, so a type value over 0xFF is cut to its low byte.
std::string Hex2(unsigned value) { return platform::HexByte(static_cast<uint8_t>(value)); }

// Loads a HEX file over a copy of base; nothing when it was refused (the
// user has been told).
std::optional<LoadedImage> ReadHex(const std::filesystem::path& path, const firmware::BankImage& base,
                                   WriterNotices& notices) {
    const auto bytes = FileBytes(path, kMaxHexFileBytes, "HEX file larger than 1 MB, more than a 64 KB image takes",
                                 notices);
    if (!bytes) return std::nullopt;
    // A file that was read but holds no bytes gets the same beeps and message as a missing file.
    if (bytes->empty()) {
        PathError(notices);
        return std::nullopt;
    }
    // The load works on a copy, so a refusal at any line leaves base and the pen's buffers as they
    // were.
    LoadedImage loaded{std::make_unique<firmware::BankImage>(base), 0};
    // The lambda returns std::nullopt, so `return refuse(...)` both tells the user the line and
    // reason and ends the load.
    auto refuse = [&](int line, std::string reason) {
        notices.ShowMessage(firmware::HexErrorMessage({255, line, std::move(reason)}, path.string()));
        return std::nullopt;
    };

    std::istringstream file(*bytes);
    std::string line;
    // lineNumber counts blank lines too, so the message points at the line as it stands in the
    // file.
    for (int lineNumber = 1; std::getline(file, line); ++lineNumber) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t mark = line.find_first_not_of(kBlanks);
        // A blank line holds no record and loses nothing.
        if (mark == std::string::npos) continue;
        if (line[mark] != ':') {
            notices.PrintLine(Loadfile::kLineError);
            return refuse(lineNumber, "the line does not start with ':'");
        }
        // The reader is given the line from its ':' on, so leading blanks are already skipped.
        std::istringstream text(line.substr(mark));
        firmware::HexRecordReader reader(text, true);
        reader.NextRecord();
        const auto record = firmware::ReadHexRecord(reader);
        if (!record) return refuse(lineNumber, reader.Fault());
        // The end record stops the load before its checksum and any trailing characters are looked
        // at. Lines after it are never read.
        if (record->type == 0x01) break;
        if (!record->sumOk) {
            notices.PrintLine(Loadfile::kLineError);
            return refuse(lineNumber, "bad checksum");
        }
        // Whatever the record reader left on the line must be blanks.
        std::string rest;
        std::getline(text, rest);
        if (rest.find_first_not_of(kBlanks) != std::string::npos) {
            return refuse(lineNumber, "characters after the checksum");
        }
        const bool zero = std::all_of(record->data.begin(), record->data.end(), [](uint8_t b) { return b == 0; });
        switch (record->type) {
            case 0x00: {
                // end is one past the last byte. For example, address 0x0100 with count 16 gives
                // end 0x0110, and highest becomes at least 0x010F.
                const uint32_t end = record->address + record->count;
                if (end > kImageSize) return refuse(lineNumber, "data past address 0xFFFF");
                std::copy(record->data.begin(), record->data.end(), loaded.image->Data.begin() + record->address);
                // A data record with count 0 stores nothing and does not move highest.
                if (record->count > 0) loaded.highest = std::max<int32_t>(loaded.highest, static_cast<int32_t>(end) - 1);
                break;
            }
            case 0x02:
            case 0x04:
                // Extended segment (02) and linear (04) address records are accepted only when
                // their data is all zero, since any other value would move later data outside the
                // 16-bit image.
                if (!zero) return refuse(lineNumber, "address record " + Hex2(record->type) + " with a non-zero address");
                break;
            case 0x03:
            // Start-address records (03 and 05) carry no image bytes and are passed over.
            case 0x05:
                break;
            default:
                return refuse(lineNumber, "record type " + Hex2(record->type) + " is not allowed");
        }
    }
    return loaded;
}

// Loads a raw file over a copy of base: byte i to entry i, the entry after
// the last byte 0xFF; highest address = bytes - 1. HEX text is refused: the
// name's extension chose the raw loader, and its characters are no image.
// A file up to the HEX bound is read to tell the two apart.
std::optional<LoadedImage> ReadRaw(const std::filesystem::path& path, const firmware::BankImage& base,
                                   WriterNotices& notices) {
    // The file is read up to the HEX bound rather than the image size, so HEX text larger than an
    // image is still recognised as HEX before the size is checked.
    const auto bytes = FileBytes(path, kMaxHexFileBytes, "Image larger than 64 KB", notices);
    if (!bytes) return std::nullopt;
    if (IsIntelHexText(*bytes)) {
        notices.ShowMessage("Not a raw binary image: " + path.string() +
                            " is Intel HEX text, and its extension chose the raw loader. Load it under a name "
                            "ending in .hex (.H00 and .H01 for a PLQ840M pair).");
        return std::nullopt;
    }
    if (bytes->size() > kImageSize) {
        notices.ShowMessage("Image larger than 64 KB: " + path.string());
        return std::nullopt;
    }
    // A 1000-byte file gives highest 999. Data[0..999] gets the file and Data[1000] gets 0xFF.
    LoadedImage loaded{std::make_unique<firmware::BankImage>(base), static_cast<int32_t>(bytes->size()) - 1};
    std::copy(bytes->begin(), bytes->end(), loaded.image->Data.begin());
    // A file of exactly kImageSize bytes has no entry after it to mark.
    if (bytes->size() < kImageSize) loaded.image->Data[bytes->size()] = 0xFF;
    return loaded;
}

std::unique_ptr<firmware::BankImage> Erased() { return std::make_unique<firmware::BankImage>(); }

}  // namespace

// The whole path string is compared, so "fw.h00" ends with "H00". A name shorter than the ending
// never matches.
bool NameEndsWith(const std::filesystem::path& path, std::string_view ending) {
    const std::string name = path.string();
    if (name.size() < ending.size()) return false;
    return std::equal(ending.begin(), ending.end(), name.end() - static_cast<long>(ending.size()), [](char a, char b) {
        return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
    });
}

bool Loadfile::LoadBinFile(const std::filesystem::path& path, WriterNotices& notices) {
    // The base is a freshly made image, so nothing from the previous ImageBuf survives a load.
    auto loaded = ReadRaw(path, *Erased(), notices);
    if (!loaded) return false;
    pen_.ImageBuf.Data = loaded->image->Data;
    pen_.ImageMax = loaded->highest;
    return true;
}

bool Loadfile::LoadHexFile(const std::filesystem::path& path, WriterNotices& notices) {
    auto loaded = ReadHex(path, *Erased(), notices);
    if (!loaded) return false;
    pen_.ImageBuf.Data = loaded->image->Data;
    pen_.ImageMax = loaded->highest;
    // Only the HEX loader recomputes the CRC and the sum, and it does so over 0..ImageMax of the
    // new buffer.
    tongxun_.CrcImage(pen_.ImageMax);
    tongxun_.SumImage(pen_.ImageMax);
    return true;
}

bool Loadfile::LoadBinFile7310(const std::filesystem::path& path, WriterNotices& notices) {
    // The base is the current KSX7310 buffer, so entries past the file's bytes keep their earlier
    // values.
    auto loaded = ReadRaw(path, pen_.KsxImageBuf, notices);
    if (!loaded) return false;
    pen_.KsxImageBuf.Data = loaded->image->Data;
    pen_.KsxImageMax = loaded->highest;
    return true;
}

bool Loadfile::LoadHexFile7310(const std::filesystem::path& path, WriterNotices& notices) {
    // Only addresses covered by data records change. The rest of KsxImageBuf keeps what an earlier
    // load left.
    auto loaded = ReadHex(path, pen_.KsxImageBuf, notices);
    if (!loaded) return false;
    pen_.KsxImageBuf.Data = loaded->image->Data;
    pen_.KsxImageMax = loaded->highest;
    return true;
}

bool Loadfile::LoadBankPair(const std::filesystem::path& firstPath, WriterNotices& notices) {
    // The ending of the first file alone chooses the reader for both files.
    const bool hex = NameEndsWith(firstPath, "H00");
    auto load = [&](const std::filesystem::path& path) {
        return hex ? ReadHex(path, *Erased(), notices) : ReadRaw(path, *Erased(), notices);
    };
    auto bank0 = load(firstPath);
    if (!bank0) return false;
    std::string partner = firstPath.string();
    // The partner differs only in its last character: "FW.H00" gives "FW.H01".
    partner.back() = '1';
    auto bank1 = load(partner);
    // Both files are read before anything is stored, so a refused partner leaves the pen
    // untouched.
    if (!bank1) return false;

    // Only 0..highest is copied. Bank entries past it keep their old bytes, and an empty raw file
    // (highest -1) copies nothing.
    auto take = [&](const LoadedImage& loaded, firmware::BankImage& bank) {
        for (int32_t a = 0; a <= loaded.highest; ++a) {
            bank.Data[static_cast<size_t>(a)] = loaded.image->Data[static_cast<size_t>(a)];
            pen_.ImageBuf.Data[static_cast<size_t>(a)] = 0xFF;
        }
    };
    take(*bank0, pen_.Bank0Buf);
    pen_.Bank0Max = bank0->highest;
    take(*bank1, pen_.Bank1Buf);
    pen_.Bank1Max = bank1->highest;
    // ImageMax follows bank 1's highest address, not bank 0's.
    pen_.ImageMax = bank1->highest;
    // The sum is taken over both bank ranges before the CRC is computed.
    tongxun_.SumBanks(pen_.Bank0Max, pen_.Bank1Max);
    tongxun_.CrcBanks();
    return true;
}

}  // namespace flashwriter
