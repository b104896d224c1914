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

// The byte that two characters spell in hex, the high digit first. A
// character that is no hex digit counts as 0, so damaged text still gives a
// byte.
uint8_t HexPairToByte(char high, char low);

// Two upper-case hex digits of a byte ("0A"), as lists and grids show it.
inline std::string ByteToHexPair(uint8_t value) { return platform::HexByte(value); }

// The value of a whole text of hex digits ("10" gives 16); -1 when the text
// is empty, holds anything but hex digits, or has more than seven of them.
int32_t HexStringValue(std::string_view text);

}  // namespace vex
