#pragma once
// How the EDID window reads and shows its field texts: decimal through the
// kit's conversions, hex as one to n hex digits, decimal fractions with '.'
// so the C-locale reader reads them back, and text descriptors one Latin-1
// byte a character.

#include <cstdint>
#include <string>

#include "ui/Conversions.h"

namespace ui {
class Edit;
}

namespace vex {

int32_t IntField(const ui::Edit& edit);
// A whole number from lo to hi; else ui::ConversionError naming the range.
int32_t IntFieldIn(const ui::Edit& edit, int32_t lo, int32_t hi);
// A hex field that shows no number of at most its width in digits ("1O",
// "0x10", blank): the store that reads it refuses, names the field and
// changes nothing.
class HexFieldRefused : public ui::ConversionError {
public:
    HexFieldRefused(std::string field, std::string text, int digits);
    // "ACTION OUTCOME: FIELD holds "1O", not a hex byte."
    std::string Text(const char* action, const char* outcome) const;

private:
    std::string field_;
    std::string text_;
    int digits_;
};

// The number a hex field of n digits shows (one to n hex digits, spaces
// around them allowed); else HexFieldRefused.
uint32_t HexField(const ui::Edit& edit, int n);
// The name a user knows the field by: its accessible name, else its
// label's text.
std::string FieldName(const ui::Edit& edit);
// The low byte of a field's number, as the image stores it.
inline uint8_t Low8(int64_t v) { return static_cast<uint8_t>(static_cast<uint64_t>(v) & 0xFF); }
std::string DecimalText(long double value);
// One byte per character: Latin-1, '?' for characters outside it.
std::string Latin1Bytes(const std::string& text);
std::string FromLatin1(const std::string& bytes);

}  // namespace vex
