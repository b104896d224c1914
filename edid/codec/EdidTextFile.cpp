/*
 * Turns a byte image into lines of "0xHH," tokens and reads bytes back out of such text. The
 * writer formats each byte with snprintf and ends a line after every kTokensPerLine tokens and
 * after the last one. The reader walks the text through CharReader, which drops the white space
 * after each character it hands out. It looks for an "x" or "X", takes the next two characters as
 * digits and turns them into a byte with EdidHexValue.
 */
#include "edid/codec/EdidTextFile.h"

#include <cstdio>

namespace edid {

namespace {

constexpr int kTokensPerLine = 16;

int DigitOf(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool IsWhite(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Reads the text a character at a time, skipping white space after each
// character taken, as a formatted read of "%c " does.
class CharReader {
public:
    explicit CharReader(std::string_view text) : text_(text) {}
    bool Next(char& c) {
        if (at_ >= text_.size()) return false;
        c = text_[at_++];
        while (at_ < text_.size() && IsWhite(text_[at_])) ++at_;
        return true;
    }

private:
    std::string_view text_;
    size_t at_ = 0;
};

}  // namespace

int EdidHexValue(std::string_view text, int n) {
    int result = 0;
    int digit = 0;
    for (int i = 0; i < n; ++i) {
        // A character that is not a digit keeps the last digit. With "4G" and n = 2, '4' gives 4,
        // then 'G' repeats it, giving 4 * 16 + 4 = 0x44.
        const int value = static_cast<size_t>(i) < text.size() ? DigitOf(text[i]) : -1;
        if (value >= 0) digit = value;
        result = result * 16 + digit;
    }
    return result;
}

std::string EdidTextFileText(std::span<const uint8_t> bytes) {
    std::string text;
    // Five characters per token and two per CR LF line break, plus two more for a short last line.
    text.reserve(bytes.size() * 5 + bytes.size() / kTokensPerLine * 2 + 2);
    for (size_t i = 0; i < bytes.size(); ++i) {
        char token[8];
        std::snprintf(token, sizeof token, "0x%02X,", bytes[i]);
        text += token;
        if ((i + 1) % kTokensPerLine == 0 || i + 1 == bytes.size()) text += "\r\n";
    }
    return text;
}

std::vector<uint8_t> ReadEdidTextFile(std::string_view text, int count) {
    std::vector<uint8_t> bytes;
    CharReader reader(text);
    while (static_cast<int>(bytes.size()) < count) {
        char c = 0;
        int searched = 0;
        bool found = false;
        // The count starts again for every byte, so only a run of kEdidTextSearchLimit characters
        // with no "x" ends the reading.
        while (searched < kEdidTextSearchLimit && reader.Next(c)) {
            ++searched;
            if (c == 'x' || c == 'X') {
                found = true;
                break;
            }
        }
        if (!found) break;
        char digits[2];
        // Both digits come through Next, so white space between them is skipped: "0x 4 1" reads as
        // 0x41.
        if (!reader.Next(digits[0]) || !reader.Next(digits[1])) break;
        bytes.push_back(static_cast<uint8_t>(EdidHexValue(std::string_view(digits, 2), 2)));
    }
    return bytes;
}

}  // namespace edid
