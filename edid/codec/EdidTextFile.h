#pragma once
// The EDID text file: every byte a token "0xHH," (upper-case digits), 16
// tokens to a line, each line ended by CR LF; 8 lines for a 128-byte image,
// 16 for 256. The reader is lenient: a byte is any "x" or "X" followed by
// two characters, white space allowed around them, so the same token form
// written by other tools loads too.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace edid {

// A run of this many characters without an "x" ends the reading.
constexpr int kEdidTextSearchLimit = 1000;

// The largest file an open reads. A 256-byte image is 256 tokens, each
// found within kEdidTextSearchLimit characters: about 256 KB besides white
// space. A file over 1 MB cannot be one and is refused before it is read.
constexpr size_t kMaxEdidTextFileBytes = size_t{1} << 20;

// The value of the first n characters of text as hex digits. A character
// that is not a hex digit repeats the digit before it (0 at the start);
// characters past the end of text count as such.
int EdidHexValue(std::string_view text, int n);

// The file's text for the bytes given (whole lines of 16; a short last line
// holds what is left).
std::string EdidTextFileText(std::span<const uint8_t> bytes);

// Up to count bytes read from the file's text, in order. Reading stops at
// the end of the text (a token cut short there is dropped) and after
// kEdidTextSearchLimit characters without an "x"; the result may be shorter
// than count.
std::vector<uint8_t> ReadEdidTextFile(std::string_view text, int count);

}  // namespace edid
