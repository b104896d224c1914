#pragma once
// The framework's text-to-number conversions the windows read their decimal
// fields with. A text that is not a number raises ConversionError with the
// message a handler shows before it stops.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace ui {

class ConversionError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An optional sign and one or more decimal digits, nothing else, within
// 32 bits. Else: "'<text>' is not a valid integer value".
int32_t StrToInt(const std::string& text);

// A decimal number in the C locale: optional sign, digits with an optional
// '.', an optional exponent. Else: "'<text>' is not a valid floating point
// value".
double StrToFloat(const std::string& text);

// A decimal text read exactly and multiplied by scale, with the digits below
// one unit of the scaled value cut off (truncated toward zero): "2.35" x 100
// is 235, "0.3" x 1024 is 307. fractionAboveHalf tells whether the part cut
// off of a positive value exceeds one half. Texts StrToFloat refuses, and
// values beyond 2^53, raise its error.
struct ScaledDecimal {
    int64_t value = 0;
    bool fractionAboveHalf = false;
};
ScaledDecimal ReadScaledDecimal(const std::string& text, int scale);

}  // namespace ui
