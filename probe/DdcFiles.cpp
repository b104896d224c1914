#include "probe/DdcFiles.h"

#include <algorithm>
#include <ostream>
#include <vector>

#include "edid/codec/DdcEditFile.h"
#include "platform/AsciiText.h"
#include "platform/AtomicFile.h"
#include "platform/FieldStream.h"
#include "probe/DdcData.h"
#include "probe/port/IicPort.h"

namespace probe {

namespace {

constexpr int kBaseBlock = 128;
constexpr int kWholeImage = 256;

void ClearBuffer(DdcData& ddc, int count) {
    std::fill_n(ddc.DdcFileBuffer.begin(), count, int16_t{0});
}

// The hex value of up to two characters of text, trimmed, as far as they
// are hex digits.
int16_t ItemValue(std::string_view text) {
    return static_cast<int16_t>(platform::LeadingHex(platform::TrimBlanks(text)) & 0xFF);
}

void TakeDdcEditBytes(DdcData& ddc, const std::string& text) {
    const auto reading = edid::ReadDdcEditFile(text);
    for (int i = 0; i < kBaseBlock; ++i) ddc.DdcFileBuffer[static_cast<size_t>(i)] = reading.bytes[static_cast<size_t>(i)];
}

bool ReadText(const std::filesystem::path& file, std::string& text) {
    return platform::ReadWholeFile(file, text, nullptr);
}

}  // namespace

void Open_Bin_File(DdcData& ddc, const std::filesystem::path& file) {
    std::string bytes;
    if (!ReadText(file, bytes)) return;
    for (size_t i = 0; i < kWholeImage; ++i) {
        ddc.DdcFileBuffer[i] = i < bytes.size() ? static_cast<int16_t>(static_cast<uint8_t>(bytes[i])) : int16_t{0};
    }
}

void Open_HDMI_Bin_File(DdcData& ddc, const std::filesystem::path& file) { Open_Bin_File(ddc, file); }

void Open_HDMI_Txt_File(DdcData& ddc, const std::filesystem::path& file) {
    auto stream = platform::FieldStream::Open(file);
    if (!stream) return;
    ClearBuffer(ddc, kWholeImage);
    int entry = 0;
    while (!stream->AtEnd()) {
        const auto field = stream->Next();
        if (!field) break;
        if (field->empty()) continue;
        const std::string_view text(*field);
        ddc.DdcFileBuffer[static_cast<size_t>(entry)] = ItemValue(text.substr(text.size() > 2 ? text.size() - 2 : 0));
        entry = (entry + 1) % kWholeImage;
    }
}

void Open_Dat_File(DdcData& ddc, const std::filesystem::path& file) {
    std::string text;
    if (!ReadText(file, text)) return;
    TakeDdcEditBytes(ddc, text);
}

void Open_Quillmark_Ddc_File(DdcData& ddc, const std::filesystem::path& file) {
    std::string text;
    if (!ReadText(file, text)) return;
    // Drop the empty lines; what is left has the ".dat" layout.
    std::string kept;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        const std::string_view line(text.data() + pos, end - pos);
        if (!platform::TrimBlanks(line).empty()) {
            kept.append(line);
            kept += "\r\n";
        }
        pos = end;
        if (pos < text.size() && text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n') ++pos;
        if (pos < text.size()) ++pos;
    }
    TakeDdcEditBytes(ddc, kept);
}

void Open_Quillmark_Txt_File(DdcData& ddc, const std::filesystem::path& file) {
    constexpr int kItemsPerLine = 8;
    constexpr int kLines = kBaseBlock / kItemsPerLine;
    auto stream = platform::FieldStream::Open(file);
    if (!stream) return;
    ClearBuffer(ddc, kBaseBlock);
    int line = 0;
    while (!stream->AtEnd()) {
        const auto field = stream->Next();
        if (!field) break;
        const std::string_view text(*field);
        for (int j = 0; j < kItemsPerLine; ++j) {
            const size_t at = static_cast<size_t>(3 * j);
            const std::string_view item = at < text.size() ? text.substr(at, 2) : std::string_view();
            ddc.DdcFileBuffer[static_cast<size_t>(kItemsPerLine * line + j)] = ItemValue(item);
        }
        line = (line + 1) % kLines;
    }
}

void Make_Hex_Text(DdcData& ddc) {
    for (size_t i = 0; i < kBaseBlock; ++i) ddc.DdcHexText[i] = edid::DdcEditItem(static_cast<uint8_t>(ddc.DdcImage[i]));
}

bool Save_Dat_File(const DdcData& ddc, const std::filesystem::path& file) {
    std::string text;
    for (size_t i = 0; i < kBaseBlock; ++i) {
        text += ddc.DdcHexText[i];
        if (i % edid::kDdcEditItemsPerLine == edid::kDdcEditItemsPerLine - 1) text += "\r\n";
    }
    return platform::WriteFileAtomically(file, text, nullptr);
}

bool Save_Bin_File(const DdcData& ddc, const std::filesystem::path& file, bool wholeImage) {
    std::string bytes(kWholeImage, static_cast<char>(0xFF));
    const size_t count = wholeImage ? kWholeImage : kBaseBlock;
    for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>(static_cast<uint8_t>(ddc.DdcImage[i]));
    return platform::WriteFileAtomically(file, bytes, nullptr);
}

namespace {

struct ParField {
    int16_t DdcParams::*value;
    const char* name;
    int16_t min;
    int16_t max;
};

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

void Open_DdcPar_File(DdcData& ddc, const std::filesystem::path& file, std::ostream& warnings) {
    auto stream = platform::FieldStream::Open(file);
    bool read = stream && !stream->AtEnd();
    DdcParams params = ddc.Params;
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
        Save_DdcPar_File(ddc, file, warnings);
        return;
    }
    const DdcParams defaults;
    for (const auto& field : kParFields) {
        if (params.*field.value >= field.min && params.*field.value <= field.max) continue;
        warnings << file.string() << ": " << field.name << " " << params.*field.value << " is out of range; "
                 << defaults.*field.value << " taken\n";
        params.*field.value = defaults.*field.value;
    }
    ddc.Params = params;
}

bool Save_DdcPar_File(const DdcData& ddc, const std::filesystem::path& file, std::ostream& warnings) {
    return SaveSettingsFile(file, DdcParText(ddc.Params), warnings);
}

}  // namespace probe
