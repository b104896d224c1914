#pragma once
// Number helpers of the forms-and-controls run time: Int floors, and Str
// writes a number with a blank where a negative number has its minus sign.

#include <concepts>
#include <string>

namespace ui {

// The largest whole number not above x: Int(2.7) = 2, Int(-2.5) = -3.
double Int(double x);

// " 42", "-7", " 0", " .5", "-.25", " 1E+20": a blank in place of the sign of
// a number that is not negative, no zero before the decimal point, up to 15
// significant digits (7 for a single-precision number) and the exponent form
// for very large and very small numbers.
std::string Str(double value);
std::string Str(float value);
std::string StrOfInteger(long long value);
std::string StrOfUnsigned(unsigned long long value);

template <std::integral T>
    requires(!std::same_as<T, bool>)
std::string Str(T value) {
    if constexpr (std::signed_integral<T>) {
        return StrOfInteger(static_cast<long long>(value));
    } else {
        return StrOfUnsigned(static_cast<unsigned long long>(value));
    }
}

}  // namespace ui
