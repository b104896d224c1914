#pragma once
// The bit layouts of the EDID 1.3 base block fields and of its 18-byte
// descriptors: the manufacturer letters, 10-bit chromaticity values,
// standard timing pairs, the detailed timing descriptor with its flags byte,
// and the bodies of the monitor descriptors. Values are taken as the numbers
// the user typed and cut to their field's width.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace edid {

constexpr int kSlotSize = 18;
using Slot = std::span<uint8_t, kSlotSize>;
using ConstSlot = std::span<const uint8_t, kSlotSize>;

// Bytes 8-9 from the low five bits of three character codes.
std::array<uint8_t, 2> EncodeManufacturerId(uint32_t code1, uint32_t code2, uint32_t code3);
std::array<char, 3> DecodeManufacturerId(uint8_t byte8, uint8_t byte9);

// A 10-bit value as its upper eight bits and its lower two bits.
struct TenBitParts {
    uint8_t high;
    uint8_t low2;
};
TenBitParts SplitTenBits(int64_t value);
inline uint32_t JoinTenBits(uint8_t high, uint32_t low2) { return high * 4u + (low2 & 3u); }

// A standard timing identifier: (H / 8 - 31, 64 x aspect + refresh - 60),
// both cut to a byte. The base block's fields divide H by a right shift, the
// descriptor's pairs by an integer division; they differ only below zero.
enum class HDivision { Shift, Divide };
std::array<uint8_t, 2> EncodeStandardTiming(int32_t hActive, int32_t refresh, int32_t aspect, HDivision division);
struct StandardTiming {
    int hActive;
    int refresh;
    int aspect;
};
StandardTiming DecodeStandardTiming(uint8_t first, uint8_t second);

// The detailed timing descriptor. Each field keeps as many low bits as its
// layout has: 16 for the clock (10 kHz units), 12, 10, 6 or 8.
struct DetailedTiming {
    uint32_t pixelClock = 0;
    uint32_t hActive = 0, hBlanking = 0, vActive = 0, vBlanking = 0;
    uint32_t hSyncOffset = 0, hSyncWidth = 0, vSyncOffset = 0, vSyncWidth = 0;
    uint32_t hImageSize = 0, vImageSize = 0, hBorder = 0, vBorder = 0;
    uint8_t flags = 0;
};
void EncodeDetailedTiming(const DetailedTiming& timing, Slot slot);
DetailedTiming DecodeDetailedTiming(ConstSlot slot);
// A slot holds a detailed timing when any of bytes 0, 1, 2 or 4 is non-zero.
bool HoldsDetailedTiming(ConstSlot slot);

// The flags byte: stereo items 0-6 (6 "no stereo"; any other item counts as
// it), sync types 0-3 (analog composite, bipolar analog composite, digital
// composite, digital separate) with their bits 2 and 1.
constexpr int kNoStereo = 6;
uint8_t DetailedTimingFlags(bool interlaced, int stereoItem, int syncType, bool bit2, bool bit1);
int StereoItemOf(uint8_t flags);
inline int SyncTypeOf(uint8_t flags) { return (flags >> 3) & 3; }

// Monitor descriptors: tags of the kinds the editor knows.
constexpr uint8_t kTagSerialNumber = 0xFF;
constexpr uint8_t kTagDataString = 0xFE;
constexpr uint8_t kTagRangeLimits = 0xFD;
constexpr uint8_t kTagName = 0xFC;
constexpr uint8_t kTagColorPoint = 0xFB;
constexpr uint8_t kTagStandardTimings = 0xFA;
constexpr int kFirstDataByte = 5;

// A text body, one byte per character: at most 13 bytes into bytes 5-17,
// a shorter text ended by 0x0A and filled with 0x20.
void WriteDescriptorText(Slot slot, std::string_view bytes);
// Bytes 5 onward up to the first 0x0A, zero bytes left out.
std::string ReadDescriptorText(ConstSlot slot);

// A white point of a colour point descriptor (point 0 at bytes 5-9, point 1
// at bytes 10-14): its index, 10-bit x and y, and its gamma byte.
struct WhitePoint {
    uint8_t index = 0;
    uint32_t x = 0;
    uint32_t y = 0;
    uint8_t gamma = 0;
};
void WriteWhitePoint(Slot slot, int point, int64_t x, int64_t y, uint8_t index, uint8_t gamma);
WhitePoint ReadWhitePoint(ConstSlot slot, int point);
// Bytes 15-17 of a colour point descriptor, and byte 17 of a standard
// timings descriptor.
void WriteColorPointTrailer(Slot slot);
constexpr uint8_t kLineFeed = 0x0A;

// Standard timing pairs 9 to 14 of a standard timings descriptor.
constexpr int kFirstPair = 9;
constexpr int kLastPair = 14;
inline int PairOffset(int pair) { return kFirstDataByte + 2 * (pair - kFirstPair); }

}  // namespace edid
