#pragma once
// Small byte-string helpers shared by the text-file readers: ASCII-only case
// folding (bytes above 0x7F are compared as they are) and line splitting that
// accepts CR LF and LF alike.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

bool EqualsIgnoreAsciiCase(std::string_view a, std::string_view b);
// The text with A-Z made a-z, every other byte as it is: a key that
// EqualsIgnoreAsciiCase texts share.
std::string AsciiLowerCase(std::string_view text);

// A space or a tab.
bool IsBlank(char c);

// Strips spaces and tabs at both ends.
std::string_view TrimBlanks(std::string_view text);

// Splits at LF and drops one CR before each LF. A final line without a line
// end is kept; an empty text or a text ending in a line end adds no empty
// line after the last one.
std::vector<std::string_view> SplitLines(std::string_view text);

// The value of a hex digit: 0-15 for 0-9, A-F and a-f, -1 for any other
// character. The one hex-digit parser of the project.
int HexDigitOf(char c);

// The one hex formatter of the project: the value's hex digits, at least
// minDigits of them with leading zeros (more when the value needs them), in
// upper- or lower-case letters: HexText(0x3A, 4) is "003A".
enum class HexCase { Upper, Lower };
std::string HexText(uint64_t value, int minDigits = 1, HexCase letters = HexCase::Upper);

// A whole number with a blank where a negative number has its minus sign:
// " 42", " 0", "-7", as the old BASIC-style texts and files show numbers.
std::string SignPlaceText(long long value);

// A byte as two upper-case hex digits ("0A"), as grids, lists and logs show it.
std::string HexByte(uint8_t value);

// The text with every control character (0x00-0x1F, 0x7F) written as \xNN,
// for a message that quotes a file's bytes or a path.
std::string VisibleText(std::string_view text);

}  // namespace platform
