/*
 * Reads the EDID writer's image files into DdcFileBuffer and writes the image back as ".dat" text
 * or raw ".bin". It also reads and writes Ddc.par. Every reader checks its whole input before
 * touching the buffer. Save_Dat_File writes whatever DdcHexText holds, so Make_Hex_Text must run
 * after the last change to the image. The kParFields table gives the settings' line order, names
 * and ranges to both the reader and the writer of Ddc.par.
 */
#include "probe/DdcFiles.h"

#include <algorithm>
#include <array>
#include <ostream>
#include <vector>

#include "edid/codec/DdcEditFile.h"
#include "platform/AsciiText.h"
#include "platform/AtomicFile.h"
#include "platform/FieldStream.h"
#include "probe/DdcData.h"
#include "probe/port/SettingsFolder.h"

namespace probe {

namespace {

constexpr int kBaseBlock = 128;
constexpr int kWholeImage = 256;

// Fills `error` and returns false, so a reader can return the call directly.
bool Refuse(const std::filesystem::path& file, const std::string& why, std::string& error) {
    error = "Cannot read " + file.string() + ": " + why;
    return false;
}

bool ReadBounded(const std::filesystem::path& file, size_t maxBytes, std::string& text, std::string& error) {
    return platform::ReadWholeFile(file, text, &error, maxBytes);
}

bool ReadBinBytes(DdcData& ddc, const std::filesystem::path& file, size_t least, std::string& error) {
    std::string bytes;
    if (!ReadBounded(file, kMaxBinFileBytes, bytes, error)) return false;
    // `least` is 128 for ".bin" and 256 for HDMI data.
    if (bytes.size() < least) {
        return Refuse(file, std::to_string(bytes.size()) + " bytes; at least " + std::to_string(least) + " expected",
                      error);
    }
    // All 256 entries are written: bytes past a short file become 0 rather than keeping the
    // previous image's, and bytes past 256 are ignored.
    for (size_t i = 0; i < kWholeImage; ++i) {
        ddc.DdcFileBuffer[i] = i < bytes.size() ? static_cast<int16_t>(static_cast<uint8_t>(bytes[i])) : int16_t{0};
    }
    return true;
}

// A file in the item layout of the ".dat" file, in the given line shape.
bool ReadItemLines(DdcData& ddc, const std::filesystem::path& file, const edid::DdcEditShape& shape,
                   std::string& error) {
    std::string text;
    if (!ReadBounded(file, kMaxBlockTextBytes, text, error)) return false;
    // Only the first fault is reported. Only entries 0 to 127 are set; entries 128 and up keep
    // their earlier values.
    const auto reading = edid::ReadDdcEditFile(text, shape);
    if (!reading.faults.empty()) return Refuse(file, reading.FirstFault(), error);
    for (int i = 0; i < kBaseBlock; ++i) ddc.DdcFileBuffer[static_cast<size_t>(i)] = reading.bytes[static_cast<size_t>(i)];
    return true;
}

// The byte of an HDMI text field: its last two characters as hex digits (a
// field of one character: that digit); -1 when they are not.
int HdmiFieldValue(std::string_view field) {
    // Examples: "0x1F" and "x1F" give 31, "F" gives 15, "G1" gives -1. The caller skips empty
    // fields.
    const std::string_view digits = field.substr(field.size() > 2 ? field.size() - 2 : 0);
    int value = 0;
    for (char c : digits) {
        const int digit = platform::HexDigitOf(c);
        if (digit < 0) return -1;
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

bool Open_Bin_File(DdcData& ddc, const std::filesystem::path& file, std::string& error) {
    return ReadBinBytes(ddc, file, kBaseBlock, error);
}

bool Open_HDMI_Bin_File(DdcData& ddc, const std::filesystem::path& file, std::string& error) {
    return ReadBinBytes(ddc, file, kWholeImage, error);
}

bool Open_HDMI_Txt_File(DdcData& ddc, const std::filesystem::path& file, std::string& error) {
    std::string text;
    if (!ReadBounded(file, kMaxHdmiTextBytes, text, error)) return false;
    platform::FieldStream stream(std::move(text));
    // Values collect in a local array and are copied only after all 256 pass, so a bad file leaves
    // the buffer as it was.
    std::array<int16_t, kWholeImage> bytes{};
    int count = 0;
    while (const auto field = stream.Next()) {
        if (field->empty()) continue;
        const std::string where = "line " + std::to_string(stream.Line()) + ": item " + std::to_string(count + 1);
        // The 257th non-empty field is refused.
        if (count == kWholeImage) return Refuse(file, where + ": more than 256 items", error);
        const int value = HdmiFieldValue(*field);
        if (value < 0) {
            // The item is quoted with its control bytes made visible: a NUL
            // would cut the message, an escape sequence would act in a terminal.
            return Refuse(file, where + " \"" + platform::VisibleText(*field) + "\" does not end in a hex byte", error);
        }
        bytes[static_cast<size_t>(count++)] = static_cast<int16_t>(value);
    }
    if (count < kWholeImage) {
        return Refuse(file, "line " + std::to_string(std::max(stream.Line(), 1)) + ": item " +
                                std::to_string(count + 1) + " missing; 256 items expected",
                      error);
    }
    std::copy(bytes.begin(), bytes.end(), ddc.DdcFileBuffer.begin());
    return true;
}

bool Open_Dat_File(DdcData& ddc, const std::filesystem::path& file, std::string& error) {
    return ReadItemLines(ddc, file, {}, error);
}

bool Open_Quillmark_Ddc_File(DdcData& ddc, const std::filesystem::path& file, std::string& error) {
    return ReadItemLines(ddc, file, {edid::kDdcEditLines, edid::kDdcEditItemsPerLine, true}, error);
}

bool Open_Quillmark_Txt_File(DdcData& ddc, const std::filesystem::path& file, std::string& error) {
    return ReadItemLines(ddc, file, {16, 8, false}, error);
}

void Make_Hex_Text(DdcData& ddc) {
    for (size_t i = 0; i < kBaseBlock; ++i) ddc.DdcHexText[i] = edid::DdcEditItem(static_cast<uint8_t>(ddc.DdcImage[i]));
}

bool Save_Dat_File(const DdcData& ddc, const std::filesystem::path& file, std::string* error) {
    std::string text;
    for (size_t i = 0; i < kBaseBlock; ++i) {
        text += ddc.DdcHexText[i];
        // A CRLF follows each full line of kDdcEditItemsPerLine items.
        if (i % edid::kDdcEditItemsPerLine == edid::kDdcEditItemsPerLine - 1) text += "\r\n";
    }
    return platform::WriteFileAtomically(file, text, error);
}

bool Save_Bin_File(const DdcData& ddc, const std::filesystem::path& file, bool wholeImage, std::string* error) {
    // Prefilled with 0xFF, which pads the second block in the 128-byte form.
    std::string bytes(kWholeImage, static_cast<char>(0xFF));
    const size_t count = wholeImage ? kWholeImage : kBaseBlock;
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(static_cast<uint8_t>(ddc.DdcImage[i]));
    return platform::WriteFileAtomically(file, bytes, error);
}

namespace {

// A pointer to a DdcParams member, so one loop serves reading, writing and range checks for each
// setting.
struct ParField {
    int16_t DdcParams::*value;
    const char* name;
    int16_t min;
    int16_t max;
};

// An upper bound of the int16 maximum with a lower bound of -32768 lets the field take any 16-bit
// value.
constexpr int16_t kNoLimit = 32767;
constexpr ParField kParFields[] = {
    {&DdcParams::AutoIncrease, "AutoIncrease", -32768, kNoLimit},
    {&DdcParams::MemoryType, "MemoryType", -32768, kNoLimit},
    {&DdcParams::EditMode, "EditMode", -32768, kNoLimit},
    {&DdcParams::DdcTypeIndex, "DdcTypeIndex", 0, 3},
    {&DdcParams::ScanCodeLength, "ScanCodeLength", 13, 15},
    {&DdcParams::WriteToPowerDownMs, "WriteToPowerDownMs", 0, kNoLimit},
    {&DdcParams::PowerDownToPowerUpMs, "PowerDownToPowerUpMs", 0, kNoLimit},
    {&DdcParams::PowerUpToCheckMs, "PowerUpToCheckMs", 0, kNoLimit},
    {&DdcParams::WriteToCheckMs, "WriteToCheckMs", 0, kNoLimit},
    {&DdcParams::CustomerProcess, "CustomerProcess", 0, 2},
};

}  // namespace

std::string DdcParText(const DdcParams& params) {
    std::string text;
    for (const auto& field : kParFields) text += std::to_string(params.*field.value) + "\r\n";
    return text;
}

void Open_DdcPar_File(DdcData& ddc, const std::filesystem::path& file, SettingsSaves& saves) {
    std::string refused;
    auto stream = platform::FieldStream::Open(file, &refused);
    // A file that is there but refused unread is told and left as it is.
    if (!refused.empty()) {
        saves.ReadRefused(file, refused + "; the default write settings are used");
        ddc.Params = DdcParams{};
        return;
    }
    // A missing file gives no stream and an empty one is at its end; both count as unread and get
    // the defaults written back.
    bool read = stream && !stream->AtEnd();
    DdcParams params = ddc.Params;
    // Whole sets of ten are read until the end, so the last complete set wins. A field missing or
    // not a 16-bit number anywhere, including a set cut short, discards everything read.
    while (read && !stream->AtEnd()) {
        for (const auto& field : kParFields) {
            const auto text = stream->Next();
            const auto value = text ? platform::StrictInt16(*text) : std::nullopt;
            if (!value) {
                read = false;
                break;
            }
            params.*field.value = *value;
        }
    }
    if (!read) {
        ddc.Params = DdcParams{};
        Save_DdcPar_File(ddc, file, saves);
        return;
    }
    const DdcParams defaults;
    // Only the final set is range-checked. Example: ScanCodeLength 20 is outside 13..15, so a
    // warning is written and 15 taken.
    for (const auto& field : kParFields) {
        if (params.*field.value >= field.min && params.*field.value <= field.max) continue;
        saves.Warnings() << file.string() << ": " << field.name << " " << params.*field.value << " is out of range; "
                 << defaults.*field.value << " taken\n";
        params.*field.value = defaults.*field.value;
    }
    ddc.Params = params;
}

bool Save_DdcPar_File(const DdcData& ddc, const std::filesystem::path& file, SettingsSaves& saves) {
    return saves.Save(file, DdcParText(ddc.Params));
}

}  // namespace probe
