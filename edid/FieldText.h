#pragma once
// How the EDID window reads and shows its field texts: decimal through the
// kit's conversions, hex through ParseHex, decimal fractions with '.' so the
// C-locale reader reads them back, and text descriptors one Latin-1 byte a
// character.

#include <cstdint>
#include <string>

namespace ui {
class Edit;
}

namespace vex {

int32_t IntField(const ui::Edit& edit);
// A whole number from lo to hi; else ui::ConversionError naming the range.
int32_t IntFieldIn(const ui::Edit& edit, int32_t lo, int32_t hi);
// The first n characters read as hex, non-hex characters skipped.
uint32_t HexField(const ui::Edit& edit, int n);
// The low byte of a field's number, as the image stores it.
inline uint8_t Low8(int64_t v) { return static_cast<uint8_t>(static_cast<uint64_t>(v) & 0xFF); }
std::string DecimalText(long double value);
// One byte per character: Latin-1, '?' for characters outside it.
std::string Latin1Bytes(const std::string& text);
std::string FromLatin1(const std::string& bytes);

}  // namespace vex
