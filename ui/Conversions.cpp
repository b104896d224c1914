#include "ui/Conversions.h"

#include <charconv>
#include <climits>
#include <cstdlib>

namespace ui {

namespace {

constexpr int64_t kLargestScaled = int64_t{1} << 53;

[[noreturn]] void NotInteger(const std::string& text) {
    throw ConversionError("'" + text + "' is not a valid integer value");
}

[[noreturn]] void NotFloat(const std::string& text) {
    throw ConversionError("'" + text + "' is not a valid floating point value");
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The parts of a decimal text: sign, all mantissa digits without the point,
// and the power of ten they are to be multiplied by. False when the text is
// not a number of the form StrToFloat accepts.
struct DecimalParts {
    bool negative = false;
    std::string digits;
    long long exponent = 0;
};

bool SplitDecimal(const std::string& text, DecimalParts& parts) {
    size_t p = 0;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) parts.negative = text[p++] == '-';
    size_t before = 0, after = 0;
    while (p < text.size() && IsDigit(text[p])) {
        parts.digits += text[p++];
        ++before;
    }
    if (p < text.size() && text[p] == '.') {
        ++p;
        while (p < text.size() && IsDigit(text[p])) {
            parts.digits += text[p++];
            ++after;
        }
    }
    if (before + after == 0) return false;
    long long exponent = 0;
    if (p < text.size() && (text[p] == 'e' || text[p] == 'E')) {
        ++p;
        bool negativeExponent = false;
        if (p < text.size() && (text[p] == '+' || text[p] == '-')) negativeExponent = text[p++] == '-';
        if (p >= text.size() || !IsDigit(text[p])) return false;
        while (p < text.size() && IsDigit(text[p])) {
            if (exponent < 100000) exponent = exponent * 10 + (text[p] - '0');
            ++p;
        }
        if (negativeExponent) exponent = -exponent;
    }
    if (p != text.size()) return false;
    parts.exponent = exponent - static_cast<long long>(after);
    return true;
}

}  // namespace

int32_t StrToInt(const std::string& text) {
    size_t p = 0;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-')) negative = text[p++] == '-';
    if (p >= text.size()) NotInteger(text);
    int64_t value = 0;
    for (; p < text.size(); ++p) {
        if (!IsDigit(text[p])) NotInteger(text);
        value = value * 10 + (text[p] - '0');
        if (value > int64_t{INT32_MAX} + 1) NotInteger(text);
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) NotInteger(text);
    return static_cast<int32_t>(value);
}

double StrToFloat(const std::string& text) {
    DecimalParts parts;
    if (!SplitDecimal(text, parts)) NotFloat(text);
    // strtod of the checked text; the checked form has no locale-dependent
    // characters, and from_chars reads it in the C locale.
    const char* first = text.data() + (text[0] == '+' ? 1 : 0);
    double value = 0;
    const auto result = std::from_chars(first, text.data() + text.size(), value);
    if (result.ec == std::errc::invalid_argument) NotFloat(text);
    if (result.ec == std::errc::result_out_of_range) {
        // Too small: 0; too large: refused.
        if (parts.exponent > 0) NotFloat(text);
        return parts.negative ? -0.0 : 0.0;
    }
    return value;
}

ScaledDecimal ReadScaledDecimal(const std::string& text, int scale) {
    DecimalParts parts;
    if (!SplitDecimal(text, parts)) NotFloat(text);
    // The value is digits x 10^exponent; scaled: digits x scale x 10^exponent.
    // Cut the digits at the unit: whole part and remainder over 10^k.
    std::string digits = parts.digits;
    while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
    if (digits == "0") return {};
    std::string whole = digits, rest;
    if (parts.exponent >= 0) {
        if (parts.exponent + static_cast<long long>(whole.size()) > 18) NotFloat(text);
        whole.append(static_cast<size_t>(parts.exponent), '0');
    } else {
        const long long cut = -parts.exponent;
        if (cut >= static_cast<long long>(whole.size())) {
            rest = std::string(static_cast<size_t>(cut - static_cast<long long>(whole.size())), '0') + whole;
            whole.assign(1, '0');  // not = "0": GCC 12 warns falsely (-Wstringop-overflow) on it here
        } else {
            rest = whole.substr(whole.size() - static_cast<size_t>(cut));
            whole.erase(whole.size() - static_cast<size_t>(cut));
        }
    }
    if (whole.size() > 18) NotFloat(text);
    const int64_t wholeValue = std::strtoll(whole.c_str(), nullptr, 10);
    // scale x (whole + rest / 10^k) = scale x whole + (scale x rest) / 10^k,
    // worked out on the decimal digits so that nothing is rounded.
    std::string product(rest.size() + 8, '0');  // scale x rest, same place values
    int64_t carry = 0;
    for (size_t i = rest.size(); i-- > 0;) {
        carry += static_cast<int64_t>(scale) * (rest[i] - '0');
        product[i + 8] = static_cast<char>('0' + carry % 10);
        carry /= 10;
    }
    for (size_t i = 8; i-- > 0;) {
        product[i] = static_cast<char>('0' + carry % 10);
        carry /= 10;
    }
    const int64_t fromRest = std::strtoll(product.substr(0, 8).c_str(), nullptr, 10);
    const std::string cutOff = product.substr(8);
    const bool aboveHalf = !cutOff.empty() && (cutOff[0] > '5' || (cutOff[0] == '5' && cutOff.find_first_not_of('0', 1) != std::string::npos));
    const __int128 total = static_cast<__int128>(wholeValue) * scale + fromRest;
    if (total > kLargestScaled) NotFloat(text);
    ScaledDecimal out;
    out.value = static_cast<int64_t>(total);
    out.fractionAboveHalf = !parts.negative && aboveHalf;
    if (parts.negative) out.value = -out.value;
    return out;
}

}  // namespace ui
