#pragma once
// The scaler's two dither tables: the entries, their firmware bytes and the
// firmware text of those bytes, and the random blocks the "Random" button
// fills them with. No widgets here; the Dither Tool tab uses them.
//
// Dither table: 3 colours x 4 rows x 4 entries of 4 bits, entry (c, r, k) at
// c * 16 + r * 4 + k. Sequence table: 3 colours x 32 entries of 2 bits,
// entry (c, i) at c * 32 + i. Each colour takes 8 firmware bytes.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vex {

inline constexpr int kDitherColours = 3;
inline constexpr int kDitherBytesPerColour = 8;
inline constexpr int kDitherBytes = kDitherColours * kDitherBytesPerColour;  // 24
inline constexpr int kDitherTableEntries = kDitherColours * 16;              // 48
inline constexpr int kDitherSequenceEntries = kDitherColours * 32;           // 96

using DitherBytes = std::array<uint8_t, kDitherBytes>;
using DitherTable = std::array<uint8_t, kDitherTableEntries>;
using DitherSequence = std::array<uint8_t, kDitherSequenceEntries>;
// A 4 x 4 block of entries, [row][entry].
using DitherBlock = std::array<std::array<uint8_t, 4>, 4>;
// The generator's next value; callers take it modulo 24.
using DitherNext = std::function<uint32_t()>;

// The 24 orderings of (0, 1, 2, 3) in lexicographic order.
const std::array<std::array<uint8_t, 4>, 24>& DitherPermutations();

// The one upper-case hex digit of value modulo 16 ("0" to "F").
std::string HexDigitText(int value);
// "0x" + the two upper-case digits of e0 + 4 e1 + 16 e2 + 64 e3 + ",".
std::string DitherSeqByteText(int e0, int e1, int e2, int e3);

// The bytes of firmware text: lower-cased, every "x" starts a byte of the two
// characters after it, a character that is no hex digit (or is missing at the
// end of the text) counting as 0. Bytes past the 24th are ignored; bytes the
// text does not reach are 0.
DitherBytes DitherTextBytes(std::string_view text);

// Bytes to entries and back: dither byte 2r + h of a colour holds entry
// (r, 2h) in its high nibble and (r, 2h + 1) in its low one; sequence byte b
// holds entries 4b to 4b + 3 from the low bits up. Packing assumes entries in
// range (0-15, 0-3).
DitherTable DitherTableFromBytes(const DitherBytes& bytes);
DitherSequence DitherSequenceFromBytes(const DitherBytes& bytes);
DitherBytes DitherTableBytes(const DitherTable& table);
DitherBytes DitherSequenceBytes(const DitherSequence& sequence);

// One firmware line of a colour (8 tokens "0xHH," with nothing between).
std::string DitherTableLine(const DitherTable& table, int colour);
std::string DitherSequenceLine(const DitherSequence& sequence, int colour);

// Random modes, as the bits choice's items.
inline constexpr int kDitherSixBits = 0;
inline constexpr int kDitherEightBits = 1;

// One random block. Mode 0 ("6 bits", values 0-15): four permutation draws
// a0-a3, then four b0-b3; entry (r, i) = 4c + P(b_c)[r] with c = P(a_r)[i], so
// every row holds each high part once. Mode 1 ("8 bits", values 0-3): each
// row is one drawn permutation.
DitherBlock DitherRandomBlock(int mode, const DitherNext& next);

// The page's generator, seeded with a time in seconds.
DitherNext SeededDitherGenerator(uint32_t seedSeconds);

}  // namespace vex
