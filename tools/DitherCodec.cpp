/*
 * Converts the scaler's dither tables between entries, packed firmware bytes and firmware text,
 * and draws random permutation blocks for them. DitherTextBytes turns text into 24 bytes, and the
 * FromBytes functions unpack those bytes into entries. The Bytes functions pack entries again, and
 * the Line functions format one colour as text. DitherRandomBlock indexes the shared permutation
 * list with values from a DitherNext, such as the one SeededDitherGenerator returns.
 */
#include "tools/DitherCodec.h"

#include <algorithm>
#include <memory>
#include <random>

#include "link/HexText.h"
#include "platform/AsciiText.h"

namespace vex {

const std::array<std::array<uint8_t, 4>, 24>& DitherPermutations() {
    // Built once, on the first call, by stepping std::next_permutation from the sorted order. It
    // returns false after the last ordering (3, 2, 1, 0), so index ends at 24 and never writes
    // past the list.
    static const std::array<std::array<uint8_t, 4>, 24> permutations = [] {
        std::array<std::array<uint8_t, 4>, 24> list{};
        std::array<uint8_t, 4> order{0, 1, 2, 3};
        size_t index = 0;
        do {
            list[index++] = order;
        } while (std::next_permutation(order.begin(), order.end()));
        return list;
    }();
    return permutations;
}

// The cast comes before the modulo, so a negative value still gives a digit: -1 becomes
// 4294967295, and that modulo 16 is 15, shown as "F".
std::string HexDigitText(int value) { return platform::HexText(static_cast<unsigned>(value) % 16); }

std::string DitherSeqByteText(int e0, int e1, int e2, int e3) {
    // Example: entries (1, 2, 3, 0) give 1 + 8 + 48 + 0 = 57, which is "0x39,". The uint8_t cast
    // keeps only the low 8 bits of the sum.
    return "0x" + ByteToHexPair(static_cast<uint8_t>(e0 + 4 * e1 + 16 * e2 + 64 * e3)) + ",";
}

DitherBytes DitherTextBytes(std::string_view text) {
    DitherBytes bytes{};
    // The digit after position i, lower-cased; missing at the end counts as 0.
    const auto digitAt = [&](size_t i) -> int32_t {
        if (i >= text.size()) return 0;
        const char c = text[i];
        // Only A to Z are lowered before the lookup, so "F" and "f" give the same digit.
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        return HexDigitValue(std::string_view(&lower, 1));
    };
    size_t count = 0;
    for (size_t i = 0; i < text.size() && count < bytes.size(); ++i) {
        // The "0" before each "x" is skipped; the x alone marks a byte, so "0x1e" gives 16 * 1 +
        // 14 = 30.
        if (text[i] != 'x' && text[i] != 'X') continue;
        bytes[count++] = static_cast<uint8_t>(16 * digitAt(i + 1) + digitAt(i + 2));
    }
    return bytes;
}

DitherTable DitherTableFromBytes(const DitherBytes& bytes) {
    DitherTable table{};
    for (int c = 0; c < kDitherColours; ++c) {
        for (int b = 0; b < kDitherBytesPerColour; ++b) {
            const uint8_t byte = bytes[c * kDitherBytesPerColour + b];
            // Byte 2r + h: entry (r, 2h) high, (r, 2h + 1) low; index c*16 + 2b.
            table[c * 16 + 2 * b] = static_cast<uint8_t>(byte >> 4);
            table[c * 16 + 2 * b + 1] = static_cast<uint8_t>(byte & 0x0F);
        }
    }
    return table;
}

DitherSequence DitherSequenceFromBytes(const DitherBytes& bytes) {
    DitherSequence sequence{};
    for (int c = 0; c < kDitherColours; ++c) {
        for (int b = 0; b < kDitherBytesPerColour; ++b) {
            const uint8_t byte = bytes[c * kDitherBytesPerColour + b];
            // Example: byte 0x39 (binary 00111001) gives entries 1, 2, 3 and 0, which is the
            // reverse of DitherSeqByteText.
            for (int j = 0; j < 4; ++j) sequence[c * 32 + 4 * b + j] = static_cast<uint8_t>((byte >> (2 * j)) & 3);
        }
    }
    return sequence;
}

DitherBytes DitherTableBytes(const DitherTable& table) {
    DitherBytes bytes{};
    for (int c = 0; c < kDitherColours; ++c) {
        for (int b = 0; b < kDitherBytesPerColour; ++b) {
            bytes[c * kDitherBytesPerColour + b] =
                static_cast<uint8_t>(16 * table[c * 16 + 2 * b] + table[c * 16 + 2 * b + 1]);
        }
    }
    return bytes;
}

DitherBytes DitherSequenceBytes(const DitherSequence& sequence) {
    DitherBytes bytes{};
    for (int c = 0; c < kDitherColours; ++c) {
        for (int b = 0; b < kDitherBytesPerColour; ++b) {
            const uint8_t* e = &sequence[c * 32 + 4 * b];
            bytes[c * kDitherBytesPerColour + b] = static_cast<uint8_t>(e[0] + 4 * e[1] + 16 * e[2] + 64 * e[3]);
        }
    }
    return bytes;
}

std::string DitherTableLine(const DitherTable& table, int colour) {
    std::string line;
    for (int r = 0; r < 4; ++r) {
        // Each row of four entries becomes two bytes, high digit first. HexDigitText takes each
        // entry modulo 16.
        const uint8_t* e = &table[colour * 16 + r * 4];
        line += "0x" + HexDigitText(e[0]) + HexDigitText(e[1]) + ",";
        line += "0x" + HexDigitText(e[2]) + HexDigitText(e[3]) + ",";
    }
    return line;
}

std::string DitherSequenceLine(const DitherSequence& sequence, int colour) {
    std::string line;
    for (int b = 0; b < kDitherBytesPerColour; ++b) {
        const uint8_t* e = &sequence[colour * 32 + 4 * b];
        line += DitherSeqByteText(e[0], e[1], e[2], e[3]);
    }
    return line;
}

DitherBlock DitherRandomBlock(int mode, const DitherNext& next) {
    const auto& perms = DitherPermutations();
    // Any generator value is accepted; the modulo picks one of the 24 orderings.
    const auto draw = [&] { return perms[next() % 24]; };
    DitherBlock block{};
    if (mode == kDitherSixBits) {
        // All four a draws come before the b draws. Changing this order changes the blocks a given
        // seed gives. Example: a[0][0] = 2 and b[2][0] = 1 give entry (0, 0) = 4 * 2 + 1 = 9.
        std::array<std::array<uint8_t, 4>, 4> a{};
        std::array<std::array<uint8_t, 4>, 4> b{};
        for (auto& p : a) p = draw();
        for (auto& p : b) p = draw();
        for (int r = 0; r < 4; ++r) {
            for (int i = 0; i < 4; ++i) {
                const uint8_t c = a[r][i];
                block[r][i] = static_cast<uint8_t>(4 * c + b[c][r]);
            }
        }
    } else {
        // Four independent draws, so two rows may hold the same ordering.
        for (auto& row : block) row = draw();
    }
    return block;
}

DitherNext SeededDitherGenerator(uint32_t seedSeconds) {
    // A seed of 0 is replaced by 1.
    auto engine = std::make_shared<std::minstd_rand>(seedSeconds == 0 ? 1u : seedSeconds);
    // The engine is held through a shared_ptr. Copies of the returned function therefore advance
    // one shared sequence and do not each restart from the seed.
    return [engine] { return static_cast<uint32_t>((*engine)()); };
}

}  // namespace vex
