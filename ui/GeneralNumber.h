#pragma once
// Numbers in the "general" form the bench windows show measured and computed
// values in: up to 15 significant digits, no trailing zeros, no decimal
// separator for whole numbers, an exponent only for very large or very small
// magnitudes, and the user's decimal separator.

#include <string>

namespace ui {

// The form with the given decimal separator.
std::string GeneralNumber(long double value, char decimalSeparator);
// The decimal separator of the user's locale ('.' when it is not one ASCII
// character).
char UserDecimalSeparator();
// The form with the decimal separator of the user's locale.
std::string GeneralNumber(long double value);

}  // namespace ui
