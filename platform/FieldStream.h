#pragma once
// The list input of the probe's and flash writer's text files: a file read
// as a stream of fields, not by lines. A comma or a line break (CR LF, LF or
// CR) ends a field; blanks around a field are dropped; a field may be
// enclosed in double quotes, which keeps its commas and blanks. A remainder
// of blanks and line breaks counts as the end of the file. Standard library
// only, so the pin module and the codec can use it.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/AtomicFile.h"

namespace platform {

class FieldStream {
public:
    // The settings files read this way hold a few hundred fields at most.
    static constexpr size_t kMaxFileBytes = kMaxSettingsFileBytes;

    explicit FieldStream(std::string text);
    // The file's fields; nullopt when it cannot be read: missing, no regular
    // file (a FIFO is refused, never waited on) or larger than maxBytes.
    // refused (when given) says why a file that is there was not read
    // ("Cannot read PATH: REASON"), and is left empty for a missing one.
    static std::optional<FieldStream> Open(const std::filesystem::path& file, std::string* refused = nullptr,
                                           size_t maxBytes = kMaxFileBytes);

    // True when only blanks and line breaks are left.
    bool AtEnd() const;
    // The next field, trimmed (an empty one is ""); nullopt at the end.
    std::optional<std::string> Next();
    // The line (counted from 1) on which the field Next() returned last
    // began; 0 before the first.
    int Line() const { return fieldLine_; }

private:
    std::string text_;
    size_t pos_ = 0;
    int line_ = 1;
    int fieldLine_ = 0;
};

// Conversions of a field's text, as the file readers use them.
// The leading decimal number (an optional sign, then digits); 0 without one.
int64_t LeadingDecimal(std::string_view text);
// True when the text starts with a decimal number.
bool HasLeadingDecimal(std::string_view text);
// The leading hex digits; 0 without any. Stops before a value past 32 bits.
uint32_t LeadingHex(std::string_view text);
// The whole trimmed text as hex digits (1 to 8); nullopt otherwise.
std::optional<uint32_t> StrictHex(std::string_view text);
// The whole trimmed text as a decimal number that fits 16 signed bits.
std::optional<int16_t> StrictInt16(std::string_view text);

}  // namespace platform
