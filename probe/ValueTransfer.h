#pragma once
// The texts and numbers of the register debug windows: a value as the grid
// shows it, and the readings of the hex and decimal boxes (the text trimmed
// of blanks, its leading digits; no digit reads 0).

#include <cstdint>
#include <string>
#include <string_view>

namespace probe {

namespace ValueTransfer {
// Upper-case hex with a "0" in front below 16: 05, 10, FF; 256 and above
// give three or more digits.
std::string ValueToHex(int value);
}  // namespace ValueTransfer

// A run of digits too long for a register value reads as the largest int.
int HexValueOfText(std::string_view text);
int DecimalValueOfText(std::string_view text);
// Upper-case hex without leading zeros: 0, A, FF, 12D.
std::string PlainHex(int value);

}  // namespace probe
