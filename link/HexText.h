#pragma once
// Hex text of edits and grid cells: reading typed digits, and the two-digit
// form of a byte.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/AsciiText.h"

namespace vex {

using platform::HexByte;

// The value of the hex digits among the first n characters of text. Other
// characters are skipped, not ended on; the scan stops at the end of the
// text. The result is 32 bits wide: leading digits past eight shift out.
int32_t ParseHex(const char* text, int32_t n);

// The value of a one-character text "0"-"9" or "a"-"f"; any other text,
// upper-case letters included, gives 0 (callers lower-case first).
int32_t HexDigitValue(std::string_view text);

}  // namespace vex
