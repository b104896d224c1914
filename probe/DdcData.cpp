/*
 * Load copies DdcFileBuffer into DdcImage, splits the four 18-byte descriptors at bytes 54 to 125
 * into DdcDescTable and refreshes week, year and serial number. The getters decode the image into
 * UTF-8 texts. The setters check a box's text and then write the image's bytes.
 * Scan_Code_To_Serial builds an 18-byte descriptor from a scanned code, places it in the slot
 * named by Params.DdcTypeIndex and recomputes byte 127. Messages reach the user only through
 * ShowMessage, and only when it is set.
 */
#include "probe/DdcData.h"
#include "probe/ValueTransfer.h"

#include <cfenv>
#include <cmath>

#include "edid/codec/EdidChecksum.h"
#include "edid/codec/EdidFields.h"
#include "platform/AsciiText.h"
#include "platform/FieldStream.h"

namespace probe {

namespace {

// The characters of bytes 0x80 to 0x9F in Windows-1252 (0 where it has none:
// those bytes pass as the Latin-1 control they are).
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Encodes a code point in one to three UTF-8 bytes; callers pass only bytes and table entries,
// never above 0xFFFF. Example: 0xE9 gives 0xC0|3 = C3 and 0x80|0x29 = A9.
void AppendUtf8(std::string& out, uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Cp1252ToUtf8(const std::string& bytes) {
    std::string out;
    for (char ch : bytes) {
        const auto b = static_cast<uint8_t>(ch);
        // A byte from 0x80 to 0x9F with a non-zero table entry becomes that character; any other
        // byte is taken as its own code point, so every input byte yields valid UTF-8.
        const uint32_t c = (b >= 0x80 && b < 0xA0 && kCp1252High[b - 0x80] != 0) ? kCp1252High[b - 0x80] : b;
        AppendUtf8(out, c);
    }
    return out;
}

// The text as Windows-1252 bytes, one per character; a character the code
// page lacks becomes '?'.
std::string Utf8ToCp1252(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<uint8_t>(text[i]);
        // The lead byte gives the sequence length. A stray continuation byte or an invalid lead
        // byte is taken alone, as its own value.
        const int length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        uint32_t c = length == 1 ? b : b & (0x7F >> length);
        // A sequence cut short by the end of the text keeps the bits read so far; i then passes
        // the end and the outer loop stops.
        for (int k = 1; k < length && i + k < text.size(); ++k) c = (c << 6) | (text[i + k] & 0x3F);
        i += static_cast<size_t>(length);
        char mapped = '?';
        // Code points 0 to 0x7F and 0xA0 to 0xFF are the same byte in the code page. The table
        // search below may then replace '?'. A four-byte character never matches, so it stays '?'.
        if (c < 0x80 || (c >= 0xA0 && c < 0x100)) mapped = static_cast<char>(c);
        for (int k = 0; k < 32; ++k) {
            if (kCp1252High[k] != 0 && kCp1252High[k] == c) mapped = static_cast<char>(0x80 + k);
        }
        out += mapped;
    }
    return out;
}

// Round to the nearest whole number, halves to even.
int64_t RoundHalfEven(double value) {
    // The caller's rounding mode is saved and restored, so only this call rounds to nearest.
    // Examples: 2.5 gives 2, 3.5 gives 4.
    const int previous = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(previous);
    return static_cast<int64_t>(rounded);
}

// Prints a count of hundredths with no trailing zeros: 10800 gives "108", 2550 gives "25.5", 1005
// gives "10.05".
std::string Hundredths(int64_t value) {
    std::string text = std::to_string(value / 100);
    const int64_t cents = value % 100;
    if (cents != 0) {
        text += '.';
        text += static_cast<char>('0' + cents / 10);
        if (cents % 10 != 0) text += static_cast<char>('0' + cents % 10);
    }
    return text;
}

}  // namespace

void DdcData::Show(const std::string& text) const {
    if (ShowMessage) ShowMessage(text);
}

void DdcData::Load(int bytes) {
    // Only the first `bytes` entries are copied, masked to 0..255. The descriptors always come
    // from the base block.
    for (int i = 0; i < bytes; ++i) DdcImage[static_cast<size_t>(i)] = DdcFileBuffer[static_cast<size_t>(i)] & 0xFF;
    for (int d = 0; d < 4; ++d) {
        for (int k = 0; k < 18; ++k) DdcDescTable[static_cast<size_t>(d)][static_cast<size_t>(k)] = Byte(54 + 18 * d + k);
    }
    Get_Week_Data();
    Get_Year_Data();
    Get_Serial_ID();
}

void DdcData::Load_Ddc_Data() { Load(128); }

void DdcData::Load_HDMI_Data() { Load(256); }

std::string DdcData::Get_Mfg_Name() const {
    const auto letters = edid::DecodeManufacturerId(Byte(8), Byte(9));
    return std::string(platform::TrimBlanks(std::string_view(letters.data(), letters.size())));
}

std::string DdcData::Get_Input_Type() const { return (Byte(20) & 0x80) ? "Digit Signal" : "Analog Signal"; }

std::string DdcData::DescriptorText(int tag) const {
    for (size_t d = 0; d < 4; ++d) {
        const auto& desc = DdcDescTable[d];
        // A descriptor matches when bytes 0 to 2 are zero and byte 3 is the tag. The first of the
        // four slots to match wins; with no match the text is empty.
        if (desc[0] != 0 || desc[1] != 0 || desc[2] != 0 || desc[3] != tag) continue;
        std::array<uint8_t, edid::kSlotSize> slot{};
        for (size_t k = 0; k < slot.size(); ++k) slot[k] = static_cast<uint8_t>(desc[k]);
        const std::string text = edid::ReadDescriptorText(edid::ConstSlot(slot));
        return Cp1252ToUtf8(std::string(platform::TrimBlanks(text)));
    }
    return {};
}

std::string DdcData::Get_Serial_Number() const { return DescriptorText(edid::kTagSerialNumber); }

std::string DdcData::Get_Monitor_Name() const { return DescriptorText(edid::kTagName); }

std::string DdcData::Get_Timing_Detail() const {
    // The clock is in 10 kHz units, little-endian. Active and blank are 12-bit values whose high
    // nibbles sit in bytes 58 and 61. Example: clock 10800, 1280+408 = 1688 and 1024+42 = 1066
    // give a line rate of 63981 and a field rate of 60, so "1280x1024@60Hz  108MHz".
    const int64_t clock = Byte(54) + 256 * Byte(55);
    const int64_t hActive = Byte(56) + 256 * ((Byte(58) & 0xF0) / 16);
    const int64_t hBlank = Byte(57) + 256 * (Byte(58) & 0x0F);
    const int64_t vActive = Byte(59) + 256 * ((Byte(61) & 0xF0) / 16);
    const int64_t vBlank = Byte(60) + 256 * (Byte(61) & 0x0F);
    // A zero total would divide by zero below.
    if (hActive + hBlank == 0 || vActive + vBlank == 0) return {};
    const int64_t lineRate = RoundHalfEven(static_cast<double>(clock) * 10000 / static_cast<double>(hActive + hBlank));
    const int64_t fieldRate = RoundHalfEven(static_cast<double>(lineRate) / static_cast<double>(vActive + vBlank));
    return std::to_string(hActive) + "x" + std::to_string(vActive) + "@" + std::to_string(fieldRate) + "Hz  " +
           Hundredths(clock) + "MHz";
}

int32_t DdcData::Get_Week_Data() {
    DdcWeek = Byte(16);
    // A week above 53 is still stored; it is only reported.
    if (DdcWeek > 53) Show("the Week Data is more than 53");
    return DdcWeek;
}

int32_t DdcData::Get_Year_Data() {
    DdcYear = Byte(17) + 1990;
    return DdcYear;
}

void DdcData::Get_Serial_ID() {
    // Bytes 12 to 15 are little-endian. The top bit of byte 15 is dropped, so the value always
    // fits a non-negative int32.
    DdcSerialId = Byte(12) + 256 * Byte(13) + 65536 * Byte(14) + 16777216 * (Byte(15) & 0x7F);
    DdcSerialText = std::to_string(DdcSerialId);
}

bool DdcData::Set_Week_Data(const std::string& weekText) {
    if (!platform::HasLeadingDecimal(weekText)) return false;
    const int64_t week = platform::LeadingDecimal(weekText);
    // Any byte value is accepted here, even one above 53.
    if (week < 0 || week > 255) return false;
    DdcWeek = static_cast<int32_t>(week);
    DdcImage[16] = DdcWeek;
    // Byte 127 is recomputed through RepairChecksum, which also shows a message whenever the
    // stored sum differed.
    Check_Sum_128();
    return true;
}

bool DdcData::Set_Year_Data(const std::string& yearText) {
    if (!platform::HasLeadingDecimal(yearText)) return false;
    const int64_t year = platform::LeadingDecimal(yearText);
    if (year < 1990 || year > 1990 + 255) return false;
    DdcYear = static_cast<int32_t>(year);
    DdcImage[17] = DdcYear - 1990;
    Check_Sum_128();
    return true;
}

bool DdcData::Set_Serial_ID(const std::string& serialText) {
    const std::string trimmed(platform::TrimBlanks(serialText));
    if (!platform::HasLeadingDecimal(trimmed)) return false;
    const int64_t serial = platform::LeadingDecimal(trimmed);
    if (serial < 0 || serial > 2147483647) return false;
    DdcSerialText = trimmed;
    DdcSerialId = static_cast<int32_t>(serial);
    // The bytes are split from the top down: 0x12345678 gives byte 15 = 0x12, 14 = 0x34, 13 =
    // 0x56, 12 = 0x78. The range check keeps byte 15 at 0x7F or below, matching the mask in
    // Get_Serial_ID.
    DdcImage[15] = DdcSerialId / 16777216;
    DdcImage[14] = (DdcSerialId % 16777216) / 65536;
    DdcImage[13] = (DdcSerialId % 65536) / 256;
    DdcImage[12] = DdcSerialId % 256;
    return true;
}

std::optional<std::string> DdcData::Scan_Code_To_Serial(const std::string& zprid) {
    // This is the header shape that DescriptorText matches: three zeros, the tag byte, then a
    // zero. Bytes 5 to 17 receive the code.
    ScanDescriptor[0] = 0x00;
    ScanDescriptor[1] = 0x00;
    ScanDescriptor[2] = 0x00;
    ScanDescriptor[3] = 0xFF;
    ScanDescriptor[4] = 0x00;
    const std::string code(platform::TrimBlanks(zprid));
    // After conversion each character is one byte, so the length test and the descriptor count
    // bytes as they will be stored.
    const std::string bytes = Utf8ToCp1252(code);
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // Year and week come from characters 2 to 4 of the last 13, so a code
    // shorter than 13 or without digits there is refused like a wrong length.
    const bool accepted = static_cast<int>(bytes.size()) == Params.ScanCodeLength && bytes.size() >= 13 &&
                          isDigit(bytes[bytes.size() - 12]) && isDigit(bytes[bytes.size() - 11]) &&
                          isDigit(bytes[bytes.size() - 10]);
    if (!accepted) {
        Show("ZPR ID Input Error");
        return std::nullopt;
    }
    const std::string last13 = bytes.substr(bytes.size() - 13);
    for (size_t i = 0; i < 13; ++i) ScanDescriptor[5 + i] = static_cast<uint8_t>(last13[i]);
    // The year digit is last13[1] and the week digits are last13[2] and [3]. Example: "?512…"
    // gives year 2005 (image byte 15) and week 12.
    DdcYear = 2000 + (last13[1] - '0');
    DdcImage[17] = DdcYear - 1990;
    DdcWeek = 10 * (last13[2] - '0') + (last13[3] - '0');
    DdcImage[16] = DdcWeek;
    // An index outside 0..3 falls back to slot 1, which is bytes 72 to 89.
    const int slot = (Params.DdcTypeIndex >= 0 && Params.DdcTypeIndex <= 3) ? Params.DdcTypeIndex : 1;
    for (size_t k = 0; k < 18; ++k) DdcImage[54 + 18 * static_cast<size_t>(slot) + k] = ScanDescriptor[k];
    std::array<uint8_t, 127> block{};
    for (size_t i = 0; i < block.size(); ++i) block[i] = Byte(static_cast<int>(i));
    // The checksum is set directly here, without RepairChecksum's message.
    DdcImage[127] = edid::EdidBlockChecksum(block);
    return code;
}

// `first` is 0 or 128. The sum of bytes first..first+126 is compared with byte first+127; a
// mismatch is reported with both values and then overwritten.
void DdcData::RepairChecksum(int first) {
    std::array<uint8_t, 127> block{};
    for (size_t i = 0; i < block.size(); ++i) block[i] = Byte(first + static_cast<int>(i));
    const int right = edid::EdidBlockChecksum(block);
    const int old = DdcImage[static_cast<size_t>(first + 127)];
    if (old == right) return;
    Show("DDC Data CheckSum Error,Modify Error Value from0x" + PlainHex(old) + " to Right Value 0x" +
         PlainHex(right));
    DdcImage[static_cast<size_t>(first + 127)] = right;
}

void DdcData::Check_Sum_128() { RepairChecksum(0); }

void DdcData::Check_Sum_256() {
    RepairChecksum(0);
    RepairChecksum(128);
}

}  // namespace probe
