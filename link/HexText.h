#pragma once
// Reads hex digits typed into edits and grid cells.

#include <cstdint>

namespace vex {

// The value of the hex digits among the first n characters of text. Other
// characters are skipped, not ended on; the scan stops at the end of the
// text. The result is 32 bits wide: leading digits past eight shift out.
int32_t ParseHex(const char* text, int32_t n);

}  // namespace vex
