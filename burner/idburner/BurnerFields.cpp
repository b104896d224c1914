/*
 * Turns the texts of the burner's identity boxes into bytes of a 256-byte EDID image and back.
 * Each Update function checks its text and writes its bytes only when the text passes. It then has
 * Accept rewrite byte 127 so that block 1 still sums to 0 modulo 256; a refused text leaves the
 * image untouched. The Text functions read the same bytes back for the boxes, and BoxNumber is the
 * one parser every numeric box goes through. AdvanceSerial produces the serial box's next text,
 * which the caller then feeds back through UpdatePsn.
 */
#include "burner/idburner/BurnerFields.h"

#include <cmath>

#include "edid/codec/EdidChecksum.h"
#include "edid/codec/EdidFields.h"
#include "platform/AsciiText.h"

namespace idburner {

namespace {

constexpr const char* kTitle = "错误提示";
// The product code's length message has this shorter title.
constexpr const char* kShortTitle = "错误提";
// Room for text in an 18-byte descriptor; a longer name or text serial is refused rather than cut.
constexpr size_t kTextRoom = 13;
// The largest value the four little-endian bytes 12 to 15 can hold.
constexpr double kMaxSerial = 4294967295.0;

// The default title fits every refusal except the product code's too-short case.
Refusal Refuse(const char* text, const char* title = kTitle) { return {text, title}; }

// Only 'a' to 'z' change, so UTF-8 bytes above 0x7F pass through as they are.
std::string UpperAscii(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

// Expects upper case, so callers upper-case first; anything else, lower-case hex included, gives
// -1.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool AllAscii(std::string_view text) {
    for (char c : text) {
        if (static_cast<unsigned char>(c) > 0x7F) return false;
    }
    return true;
}

// Only block 1's checksum is refreshed, since every field written here lies in bytes 0 to 126.
void Accept(BurnImage& image) { image[127] = CheckSum(image); }

// The 18-byte descriptor whose text starts at textOffset.
edid::Slot SlotOfText(BurnImage& image, int textOffset) {
    // The text starts edid::kFirstDataByte bytes into its descriptor, so the slot begins that far
    // before textOffset.
    return edid::Slot(image.data() + textOffset - edid::kFirstDataByte, edid::kSlotSize);
}

FieldResult UpdateText(BurnImage& image, int textOffset, std::string_view text, const char* refusal) {
    // More than 13 bytes, or any byte above 0x7F, refuses; the descriptor is written only after
    // both checks pass.
    if (text.size() > kTextRoom || !AllAscii(text)) return Refuse(refusal);
    edid::WriteDescriptorText(SlotOfText(image, textOffset), text);
    Accept(image);
    return std::nullopt;
}

}  // namespace

// Digits are counted across both parts, so ".5" gives 0.5 and "5." gives 5, but "." or "-" alone
// give nullopt. Example: " -12.5 " skips the blank, reads the sign, then 12, then 0.5, and returns
// -12.5.
std::optional<double> BoxNumber(std::string_view text) {
    size_t i = 0;
    const auto blanks = [&] {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    };
    blanks();
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    double value = 0;
    int digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) value = value * 10 + (text[i] - '0');
    if (i < text.size() && text[i] == '.') {
        double scale = 0.1;
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits, scale /= 10) {
            value += (text[i] - '0') * scale;
        }
    }
    blanks();
    // Anything left after the trailing blanks, as in "12a", rejects the whole text.
    if (digits == 0 || i != text.size()) return std::nullopt;
    return negative ? -value : value;
}

// `shown` is set before the checks, so the box shows the upper-cased text even when it is refused.
FieldResult UpdateMcode(BurnImage& image, std::string_view text, std::string* shown) {
    const std::string upper = UpperAscii(text);
    if (shown != nullptr) *shown = upper;
    if (upper.size() != 3) return Refuse("制造商代号必须为3位！");
    for (char c : upper) {
        if (c < 'A' || c > '_') return Refuse("制造商代号只能为大写字母！");
    }
    // Each letter becomes its offset from '@': "ABC" gives 1, 2 and 3 for the three 5-bit fields
    // packed into bytes 8 and 9.
    const auto bytes = edid::EncodeManufacturerId(upper[0] - 64u, upper[1] - 64u, upper[2] - 64u);
    image[8] = bytes[0];
    image[9] = bytes[1];
    Accept(image);
    return std::nullopt;
}

FieldResult UpdatePcode(BurnImage& image, std::string_view text, std::string* shown) {
    const std::string upper = UpperAscii(text);
    if (shown != nullptr) *shown = upper;
    // Too short and too long share the message but not the title.
    if (upper.size() < 4) return Refuse("产品代号只能为四位16进制数！", kShortTitle);
    if (upper.size() > 4) return Refuse("产品代号只能为四位16进制数！");
    for (char c : upper) {
        if (HexDigit(c) < 0) return Refuse("产品代号只能为四位16进制数！");
    }
    // The code is stored low byte first: "1A2B" puts 0x2B in byte 10 and 0x1A in byte 11.
    image[10] = static_cast<uint8_t>(HexDigit(upper[2]) * 16 + HexDigit(upper[3]));
    image[11] = static_cast<uint8_t>(HexDigit(upper[0]) * 16 + HexDigit(upper[1]));
    Accept(image);
    return std::nullopt;
}

FieldResult UpdateMweek(BurnImage& image, std::string_view text) {
    const auto n = BoxNumber(text);
    // The range is tested on the number as typed and only then truncated: "12.7" stores 12, while
    // "53.5" is refused.
    if (!n || *n < 1 || *n > 53) return Refuse("星期必须为1-53的数字！");
    image[16] = static_cast<uint8_t>(std::trunc(*n));
    Accept(image);
    return std::nullopt;
}

FieldResult UpdateMyear(BurnImage& image, std::string_view text) {
    const auto n = BoxNumber(text);
    if (!n) return Refuse("年份必须为1990-2050的数字！");
    // Here truncation comes before the range test, so "2050.9" is accepted as 2050 and "1989.9" is
    // refused.
    const double year = std::trunc(*n);
    if (year < 1990 || year > 2050) return Refuse("年份必须为1990-2050的数字");
    // Byte 17 counts years from 1990: 2024 is stored as 34.
    image[17] = static_cast<uint8_t>(year - 1990);
    Accept(image);
    return std::nullopt;
}

FieldResult UpdatePname(BurnImage& image, int nameOffset, std::string_view text) {
    return UpdateText(image, nameOffset, text, "显示器名只能为1-13位ASCII值！");
}

FieldResult UpdatePsn(BurnImage& image, SerialKind kind, int serialOffset, std::string_view text) {
    // The text kind shares UpdateText, so it follows the same rules as the name.
    if (kind == SerialKind::Ascii) return UpdateText(image, serialOffset, text, "序列号只能为1-13位ASCII值！");
    if (kind == SerialKind::Numeric) {
        const auto n = BoxNumber(text);
        // Only a whole number in range passes: "12.5", "0" and "4294967296" are all refused.
        if (!n || *n != std::trunc(*n) || *n < 1 || *n > kMaxSerial) return Refuse("序列号只能为1-4294967295的数字！");
        const auto v = static_cast<uint32_t>(*n);
        // Stored little-endian in bytes 12 to 15: 258 becomes 02 01 00 00.
        for (int i = 0; i < 4; ++i) image[static_cast<size_t>(12 + i)] = static_cast<uint8_t>(v >> (8 * i));
    }
    // With SerialKind::None nothing is written, yet the checksum is refreshed and the text is
    // accepted.
    Accept(image);
    return std::nullopt;
}

// Covers bytes 0 to 126 only, giving the value that belongs in byte 127.
uint8_t CheckSum(const BurnImage& image) { return edid::EdidBlockChecksum(std::span(image).first(127)); }

uint8_t CheckSumFromTo(std::span<const uint8_t> bytes, size_t start, size_t length) {
    return edid::EdidBlockChecksum(bytes.subspan(start, length));
}

std::string McodeText(const BurnImage& image) {
    const auto letters = edid::DecodeManufacturerId(image[8], image[9]);
    return std::string(letters.begin(), letters.end());
}

// Byte 11 is shown first, undoing UpdatePcode's low-byte-first order.
std::string PcodeText(const BurnImage& image) { return platform::HexByte(image[11]) + platform::HexByte(image[10]); }

std::string MweekText(const BurnImage& image) { return std::to_string(image[16]); }

// The inverse of UpdateMyear: a byte of 34 shows as "2024".
std::string MyearText(const BurnImage& image) { return std::to_string(image[17] + 1990); }

std::string DescriptorText(const BurnImage& image, int textOffset) {
    const auto* slot = image.data() + textOffset - edid::kFirstDataByte;
    return edid::ReadDescriptorText(edid::ConstSlot(slot, edid::kSlotSize));
}

std::string NumericSerialText(const BurnImage& image) {
    uint32_t v = 0;
    // Builds the value from byte 15 down to byte 12, so bytes 01 00 00 00 read as 1.
    for (int i = 3; i >= 0; --i) v = (v << 8) | image[static_cast<size_t>(12 + i)];
    return std::to_string(v);
}

std::optional<std::string> AdvanceSerial(SerialKind kind, std::string_view text) {
    if (kind == SerialKind::Numeric) {
        const auto n = BoxNumber(text);
        if (!n) return std::nullopt;
        // A fraction is dropped before one is added: "41.7" becomes "42".
        const double v = std::trunc(*n) + 1;
        // Wraps to 1 past the largest serial: "4294967295" becomes "1".
        if (v > kMaxSerial) return "1";
        return std::to_string(static_cast<int64_t>(v));
    }
    if (kind != SerialKind::Ascii) return std::nullopt;
    // k counts the digits at the end of the text; "AB0099" has a k of 4 and the head "AB".
    size_t k = 0;
    while (k < text.size() && text[text.size() - 1 - k] >= '0' && text[text.size() - 1 - k] <= '9') ++k;
    if (k == 0) return std::nullopt;
    const std::string_view head = text.substr(0, text.size() - k);
    const std::string_view digits = text.substr(text.size() - k);
    // Digits past 19 would not fit: such a run counts from its last 19.
    const size_t counted = std::min<size_t>(k, 19);
    // With "AB0099", t is 100 and the limit below becomes 10000.
    uint64_t t = std::stoull(std::string(digits.substr(k - counted))) + 1;
    uint64_t limit = 1;
    for (size_t i = 0; i < counted; ++i) limit *= 10;
    std::string run;
    if (t < limit) {
        run = std::to_string(t);
        // The run keeps its width: 100 is padded to "0100", so "AB0099" becomes "AB0100".
        run.insert(0, k - run.size(), '0');
    } else {
        // A run that outgrows its width restarts at 1 with the same width: "X99" becomes "X01".
        run = std::string(k - 1, '0') + "1";
    }
    return std::string(head) + run;
}

}  // namespace idburner
