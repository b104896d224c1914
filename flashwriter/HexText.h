#pragma once
// The text helpers of the ISP window's input boxes and page view.

#include <cstdint>
#include <optional>
#include <string>

namespace flashwriter {

namespace module1 {
// "0"-"9" and "A"-"F" (upper case only); nothing for any other character.
std::optional<int> HexDigitToDec(char digit);
// Upper-cases and trims the caller's text, then 16 x its first digit + its
// last digit; nothing when either is no hex digit.
std::optional<uint8_t> HexToByte(std::string& text);
// A trimmed text of four upper-case hex digits; nothing when it is not.
std::optional<int32_t> HexToWord(const std::string& text);
}  // namespace module1

namespace fileop {
// Upper-case hex digits, two at least: "05", "C8".
std::string ByteToHex(int value);
}  // namespace fileop

}  // namespace flashwriter
