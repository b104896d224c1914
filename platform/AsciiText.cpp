/*
 * Byte-level text helpers built on one private ASCII case fold: comparison and lower-casing change
 * only A-Z, while trimming and line splitting return views into the caller's text. The hex digit
 * parser and formatter underlie HexByte and VisibleText.
 */
#include "platform/AsciiText.h"

namespace platform {

namespace {

char LowerAscii(char c) {
    // Only the 26 letters A-Z move; bytes above 0x7F pass through as they are.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b) {
    // The fold never changes a length, so texts of different lengths can never match.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

std::string AsciiLowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = LowerAscii(c);
    return lower;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::vector<std::string_view> SplitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A CR is dropped only before an LF, so a last line without an LF keeps its CR: "a\r\nb\r"
        // gives "a" and "b\r".
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

int HexDigitOf(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string HexText(uint64_t value, int minDigits, HexCase letters) {
    const char* digits = letters == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    // The do-while emits at least one digit, so 0 gives "0"; each pass prepends the low nibble, so
    // 0x3A yields 'A' and then '3'.
    do {
        text.insert(text.begin(), digits[value & 0x0F]);
        value >>= 4;
    } while (value != 0);
    // This only pads; a value with more digits than minDigits is never cut.
    if (static_cast<int>(text.size()) < minDigits) text.insert(0, static_cast<size_t>(minDigits) - text.size(), '0');
    return text;
}

std::string HexByte(uint8_t value) { return HexText(value, 2); }

// Appended, not literal + temporary: GCC 12 warns falsely (-Wrestrict) on that.
std::string SignPlaceText(long long value) {
    // Zero and positive values get one leading blank; a negative gets none, because its minus
    // takes that place: 42 gives " 42".
    std::string text(value < 0 ? 0 : 1, ' ');  // the sign's place
    text += std::to_string(value);
    return text;
}

std::string VisibleText(std::string_view text) {
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<uint8_t>(c);
        // Only C0 controls and DEL are escaped, so a tab becomes \x09, while bytes from 0x80 up
        // are copied unchanged.
        if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x" + HexByte(byte);
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace platform
