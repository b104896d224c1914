/*
 * Formats a long double with std::to_chars in general notation at 15 significant digits, then
 * swaps the point for a decimal separator, which the one-argument form takes from the current
 * QLocale.
 */
#include "ui/GeneralNumber.h"

#include <QLocale>
#include <charconv>
#include <cmath>

namespace ui {

namespace {
constexpr int kSignificantDigits = 15;
}  // namespace

std::string GeneralNumber(long double value, char decimalSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    if (value == 0) return "0";  // no "-0"
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, kSignificantDigits);
    std::string out(text, result.ptr);
    // Only the point is swapped, so 1234.5 with ',' gives "1234,5" and an exponent such as "1e+20"
    // stays as it is.
    for (char& c : out) {
        if (c == '.') c = decimalSeparator;
    }
    return out;
}

char UserDecimalSeparator() {
    const QString point = QLocale().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 0x80 ? static_cast<char>(point[0].unicode()) : '.';
}

std::string GeneralNumber(long double value) { return GeneralNumber(value, UserDecimalSeparator()); }

}  // namespace ui
