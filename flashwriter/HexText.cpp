/*
 * Converts between hex text and numbers: each digit maps on its own, bytes and words are built
 * sixteen at a time, and values print back as upper-case hex.
 */
#include "flashwriter/HexText.h"
#include "platform/AsciiText.h"

#include <cctype>

namespace flashwriter {

namespace {

// Trims spaces only; tabs stay.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

}  // namespace

namespace module1 {

std::optional<int> HexDigitToDec(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    // 'A' is 65, so subtracting 55 gives 10.
    if (digit >= 'A' && digit <= 'F') return digit - 55;
    return std::nullopt;
}

std::optional<uint8_t> HexToByte(std::string& text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string trimmed = Trimmed(text);
    if (trimmed.empty()) return std::nullopt;
    // Only the first and last characters count: "A5" gives 165, "ABC" gives 0xAC, and a single "7"
    // gives 0x77.
    const auto high = HexDigitToDec(trimmed.front());
    const auto low = HexDigitToDec(trimmed.back());
    if (!high || !low) return std::nullopt;
    return static_cast<uint8_t>(*high * 16 + *low);
}

std::optional<int32_t> HexToWord(const std::string& text) {
    const std::string trimmed = Trimmed(text);
    // Requires exactly four digits and does not upper-case them, so "1A2B" gives 6699 while "1a2b"
    // is refused.
    if (trimmed.size() != 4) return std::nullopt;
    int32_t value = 0;
    for (char c : trimmed) {
        const auto digit = HexDigitToDec(c);
        if (!digit) return std::nullopt;
        value = value * 16 + *digit;
    }
    return value;
}

}  // namespace module1

namespace fileop {

std::string ByteToHex(int value) { return platform::HexText(static_cast<unsigned>(value), 2); }

}  // namespace fileop

}  // namespace flashwriter
