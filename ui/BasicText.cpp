/*
 * Reals go through one helper that prints the magnitude with %G and puts a blank or a minus in
 * front; integers go through the platform's sign-place text or a leading blank.
 */
#include "ui/BasicText.h"

#include <cmath>
#include <cstdio>

#include "platform/AsciiText.h"

namespace ui {

namespace {

std::string FormatReal(double value, int significantDigits) {
    if (value == 0) return " 0";  // also for -0
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*G", significantDigits, std::fabs(value));
    std::string digits = buffer;
    // %G prints 0.5 as "0.5"; dropping the zero gives ".5", and the sign slot then makes it " .5".
    // The second-character check keeps a lone digit intact.
    if (digits.size() > 1 && digits[0] == '0' && digits[1] == '.') digits.erase(0, 1);
    return (value < 0 ? "-" : " ") + digits;
}

}  // namespace

double Int(double x) { return std::floor(x); }

std::string Str(double value) { return FormatReal(value, 15); }

std::string Str(float value) { return FormatReal(value, 7); }

std::string StrOfInteger(long long value) { return platform::SignPlaceText(value); }

std::string StrOfUnsigned(unsigned long long value) {
    std::string text = " ";
    text += std::to_string(value);
    return text;
}

}  // namespace ui
