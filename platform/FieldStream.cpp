/*
 * Splits a file, read once into memory, into comma- and line-break-separated fields; each Next()
 * advances one read position and a line counter. Open reads through ReadWholeFile under a byte
 * bound. The Leading converters stop at the first non-digit and fall back to 0, while the Strict
 * ones accept only the whole trimmed text.
 */
#include "platform/FieldStream.h"

#include <utility>

#include "platform/AsciiText.h"
#include "platform/AtomicFile.h"

namespace platform {

namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

FieldStream::FieldStream(std::string text) : text_(std::move(text)) {}

std::optional<FieldStream> FieldStream::Open(const std::filesystem::path& file, std::string* refused,
                                             size_t maxBytes) {
    std::string text;
    std::string error;
    if (refused != nullptr) refused->clear();
    std::error_code ec;
    // symlink_status does not follow a link, so a dangling link counts as present and its read
    // failure is reported.
    const bool missing = !std::filesystem::exists(std::filesystem::symlink_status(file, ec));
    if (!ReadWholeFile(file, text, &error, maxBytes)) {
        if (refused != nullptr && !missing) *refused = error;
        return std::nullopt;
    }
    return FieldStream(std::move(text));
}

bool FieldStream::AtEnd() const {
    for (size_t i = pos_; i < text_.size(); ++i) {
        if (!IsBlank(text_[i]) && !IsLineBreak(text_[i])) return false;
    }
    return true;
}

std::optional<std::string> FieldStream::Next() {
    // Because a tail of blanks and line breaks is the end, a trailing newline adds no empty last
    // field.
    if (AtEnd()) return std::nullopt;
    while (pos_ < text_.size() && IsBlank(text_[pos_])) ++pos_;
    const size_t start = pos_;
    fieldLine_ = line_;
    std::string field;
    if (pos_ < text_.size() && text_[pos_] == '"') {
        const size_t close = text_.find('"', pos_ + 1);
        const size_t end = close == std::string::npos ? text_.size() : close;
        field = text_.substr(pos_ + 1, end - pos_ - 1);
        // An unclosed quote takes the rest of the file as the field.
        pos_ = close == std::string::npos ? text_.size() : close + 1;
        // Anything between the closing quote and the separator is dropped.
        while (pos_ < text_.size() && text_[pos_] != ',' && !IsLineBreak(text_[pos_])) ++pos_;
    } else {
        while (pos_ < text_.size() && text_[pos_] != ',' && !IsLineBreak(text_[pos_])) ++pos_;
        // An unquoted field is trimmed here; a quoted one keeps its inner blanks.
        field = std::string(TrimBlanks(std::string_view(text_).substr(start, pos_ - start)));
    }
    if (pos_ < text_.size()) {
        // CR LF is consumed as one separator, so the LF does not end a further, empty field.
        if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
        ++pos_;
    }
    // A quoted field may hold line breaks; CR LF counts as one.
    for (size_t i = start; i < pos_; ++i) {
        // Counts each LF, and each CR not followed by an LF, in the consumed span: "a\r\nb" leaves
        // line_ at 2 after the first field.
        if (text_[i] == '\n' || (text_[i] == '\r' && (i + 1 >= pos_ || text_[i + 1] != '\n'))) ++line_;
    }
    return field;
}

int64_t LeadingDecimal(std::string_view text) {
    text = TrimBlanks(text);
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (value > 1'000'000'000'000'000) break;  // far past any field's range
        value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

bool HasLeadingDecimal(std::string_view text) {
    text = TrimBlanks(text);
    size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    return i < text.size() && text[i] >= '0' && text[i] <= '9';
}

uint32_t LeadingHex(std::string_view text) {
    text = TrimBlanks(text);
    uint32_t value = 0;
    for (char c : text) {
        const int digit = HexDigitOf(c);
        // Reading stops once another digit would pass 32 bits: "123456789" gives 0x12345678.
        if (digit < 0 || value > 0x0FFFFFFFu) break;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

std::optional<uint32_t> StrictHex(std::string_view text) {
    text = TrimBlanks(text);
    // Text with more than eight characters is refused, even when it has leading zeros.
    if (text.empty() || text.size() > 8) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        const int digit = HexDigitOf(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return value;
}

std::optional<int16_t> StrictInt16(std::string_view text) {
    text = TrimBlanks(text);
    size_t i = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    // Six digits are at most 999999, so a longer digit run is refused before it could overflow
    // int32.
    if (i == text.size() || text.size() - i > 6) return std::nullopt;
    int32_t value = 0;
    for (size_t k = i; k < text.size(); ++k) {
        if (text[k] < '0' || text[k] > '9') return std::nullopt;
        value = value * 10 + (text[k] - '0');
    }
    if (text[0] == '-') value = -value;
    // The range check follows the sign, so "-32768" is accepted and "32768" is not.
    if (value < INT16_MIN || value > INT16_MAX) return std::nullopt;
    return static_cast<int16_t>(value);
}

}  // namespace platform
