#pragma once
// The burner's identity fields of an EDID image, without widgets: each
// box's text to the image's bytes (an encoder) and back (a decoder), the
// checksums, and the serial number's advance after a good burn.
//
// An encoder either writes its field, sets byte 127 to the block's checksum
// and accepts, or leaves the image as it was and returns the refusal: the
// message and the title of its warning box. Box texts are UTF-8.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace idburner {

constexpr size_t kBurnImageSize = 256;
using BurnImage = std::array<uint8_t, kBurnImageSize>;

struct Refusal {
    std::string text;
    std::string title;
    bool operator==(const Refusal&) const = default;
};

// Accepted: no value. The Mcode and Pcode boxes are turned to upper case
// first; `shown` receives the text the box then holds.
using FieldResult = std::optional<Refusal>;

FieldResult UpdateMcode(BurnImage& image, std::string_view text, std::string* shown = nullptr);
FieldResult UpdatePcode(BurnImage& image, std::string_view text, std::string* shown = nullptr);
FieldResult UpdateMweek(BurnImage& image, std::string_view text);
FieldResult UpdateMyear(BurnImage& image, std::string_view text);
// The name or text serial at its descriptor's text offset (59, 77, 95, 113).
FieldResult UpdatePname(BurnImage& image, int nameOffset, std::string_view text);
enum class SerialKind { None, Numeric, Ascii };
FieldResult UpdatePsn(BurnImage& image, SerialKind kind, int serialOffset, std::string_view text);

// Byte 127 for bytes 0 to 126, and the same rule for `length` elements of
// any array from `start`: the value that makes them sum to 0 modulo 256.
uint8_t CheckSum(const BurnImage& image);
uint8_t CheckSumFromTo(std::span<const uint8_t> bytes, size_t start, size_t length);

// The boxes' texts after an open.
std::string McodeText(const BurnImage& image);
std::string PcodeText(const BurnImage& image);
std::string MweekText(const BurnImage& image);
std::string MyearText(const BurnImage& image);
// A descriptor's text up to its first 0x0A.
std::string DescriptorText(const BurnImage& image, int textOffset);
std::string NumericSerialText(const BurnImage& image);

// The serial box's text after a good burn; nullopt when it stays as it is
// (a text serial without digits at its end, or no serial kind).
std::optional<std::string> AdvanceSerial(SerialKind kind, std::string_view text);

// A number as the boxes take it: blanks, an optional sign, digits and an
// optional fraction after '.'; nothing else ("1e1", "&H10" are not).
std::optional<double> BoxNumber(std::string_view text);

}  // namespace idburner
