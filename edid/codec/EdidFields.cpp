/*
 * Packs and unpacks fixed-layout EDID fields: the three-letter manufacturer code, standard
 * timings, 18-byte detailed timing descriptors and their flag byte, and text and white-point
 * descriptors. Encoders and writers mostly have a decoder or reader here that reads the same bits
 * back. Values are masked or truncated to their field width rather than refused, so out-of-range
 * inputs wrap.
 */
#include "edid/codec/EdidFields.h"

#include <algorithm>

namespace edid {

namespace {

uint8_t Low8(uint32_t v) { return static_cast<uint8_t>(v & 0xFF); }

// Bits 11-8 (or 9-8) of a value, shifted down.
uint32_t High(uint32_t v, uint32_t mask) { return (v >> 8) & mask; }

// Stereo items: bits 6-5 and bit 0.
constexpr uint8_t kStereoBits[7] = {0x20, 0x40, 0x21, 0x41, 0x60, 0x61, 0x00};

}  // namespace

std::array<uint8_t, 2> EncodeManufacturerId(uint32_t code1, uint32_t code2, uint32_t code3) {
    code1 &= 31;
    code2 &= 31;
    code3 &= 31;
    // Each letter code takes five bits, and code2 is split across the byte boundary. For example,
    // codes 1, 2 and 3 give 0x04 and 0x43.
    return {Low8(code1 * 4 + code2 / 8), Low8((code2 % 8) * 32 + code3)};
}

std::array<char, 3> DecodeManufacturerId(uint8_t byte8, uint8_t byte9) {
    // Adding 0x40 makes code 1 read as 'A'.
    return {static_cast<char>(0x40 + ((byte8 >> 2) & 31)),
            static_cast<char>(0x40 + (byte8 & 3) * 8 + (byte9 >> 5)), static_cast<char>(0x40 + (byte9 & 31))};
}

TenBitParts SplitTenBits(int64_t value) {
    const auto v = static_cast<uint64_t>(value);
    // This yields the high eight bits of a 10-bit value and its low two; for example, 1000 gives
    // 250 and 0.
    return {static_cast<uint8_t>((v >> 2) & 0xFF), static_cast<uint8_t>(v & 3)};
}

std::array<uint8_t, 2> EncodeStandardTiming(int32_t hActive, int32_t refresh, int32_t aspect, HDivision division) {
    // Shift and division differ only for negative widths: -1 >> 3 is -1, while -1 / 8 is 0.
    const int32_t eighth = division == HDivision::Shift ? (hActive >> 3) : hActive / 8;
    // For example, 1920 pixels at 60 Hz with aspect 3 gives bytes 209 and 192.
    return {Low8(static_cast<uint32_t>(eighth - 31)), Low8(static_cast<uint32_t>(64 * aspect + refresh - 60))};
}

StandardTiming DecodeStandardTiming(uint8_t first, uint8_t second) {
    // Only multiples of 8 come back exactly: 209 and 192 give 1920, 60 Hz and aspect 3.
    return {(first + 31) * 8, (second & 63) + 60, second >> 6};
}

void EncodeDetailedTiming(const DetailedTiming& t, Slot s) {
    // The pixel clock is stored low byte first in bytes 0-1. Each 12-bit size is split into a low
    // byte and a nibble in byte 4, 7 or 14, with the first value in the high nibble.
    s[0] = Low8(t.pixelClock);
    s[1] = Low8(t.pixelClock >> 8);
    s[2] = Low8(t.hActive);
    s[3] = Low8(t.hBlanking);
    s[4] = Low8(High(t.hActive, 15) * 16 + High(t.hBlanking, 15));
    s[5] = Low8(t.vActive);
    s[6] = Low8(t.vBlanking);
    s[7] = Low8(High(t.vActive, 15) * 16 + High(t.vBlanking, 15));
    s[8] = Low8(t.hSyncOffset);
    s[9] = Low8(t.hSyncWidth);
    // Vertical sync offset and width are 6-bit values: their low four bits go here and their top
    // two go in byte 11.
    s[10] = Low8((t.vSyncOffset & 15) * 16 + (t.vSyncWidth & 15));
    // Byte 11 holds, from the top, bits 9-8 of horizontal offset and width, then bits 5-4 of
    // vertical offset and width.
    s[11] = Low8(High(t.hSyncOffset, 3) << 6 | High(t.hSyncWidth, 3) << 4 | ((t.vSyncOffset >> 4) & 3) << 2 |
                 ((t.vSyncWidth >> 4) & 3));
    s[12] = Low8(t.hImageSize);
    s[13] = Low8(t.vImageSize);
    s[14] = Low8(High(t.hImageSize, 15) * 16 + High(t.vImageSize, 15));
    s[15] = Low8(t.hBorder);
    s[16] = Low8(t.vBorder);
    s[17] = t.flags;
}

DetailedTiming DecodeDetailedTiming(ConstSlot s) {
    DetailedTiming t;
    // For example, bytes 0x02 and 0x3A give a pixel clock of 14850 in stored units.
    t.pixelClock = s[1] * 256u + s[0];
    t.hActive = s[2] + (s[4] >> 4) * 256u;
    t.hBlanking = s[3] + (s[4] & 15) * 256u;
    t.vActive = s[5] + (s[7] >> 4) * 256u;
    t.vBlanking = s[6] + (s[7] & 15) * 256u;
    t.hSyncOffset = s[8] + ((s[11] >> 6) & 3) * 256u;
    t.hSyncWidth = s[9] + ((s[11] >> 4) & 3) * 256u;
    t.vSyncOffset = (s[10] >> 4) + ((s[11] >> 2) & 3) * 16u;
    t.vSyncWidth = (s[10] & 15) + (s[11] & 3) * 16u;
    t.hImageSize = s[12] + (s[14] >> 4) * 256u;
    t.vImageSize = s[13] + (s[14] & 15) * 256u;
    t.hBorder = s[15];
    t.vBorder = s[16];
    t.flags = s[17];
    return t;
}

// A slot whose bytes 0, 1, 2 and 4 are all zero reads as holding no timing.
bool HoldsDetailedTiming(ConstSlot s) { return s[0] != 0 || s[1] != 0 || s[2] != 0 || s[4] != 0; }

uint8_t DetailedTimingFlags(bool interlaced, int stereoItem, int syncType, bool bit2, bool bit1) {
    // Items outside 0 to 6 give no stereo bits.
    const uint8_t stereo = stereoItem >= 0 && stereoItem < 7 ? kStereoBits[stereoItem] : 0;
    return static_cast<uint8_t>((interlaced ? 0x80 : 0) | stereo | (syncType & 3) << 3 | (bit2 ? 4 : 0) |
                                (bit1 ? 2 : 0));
}

int StereoItemOf(uint8_t flags) {
    const bool interleaved = flags & 1;
    switch ((flags >> 5) & 3) {
        // Bits 6-5 choose a pair of items and bit 0 picks the second of the pair. A value of 0 in
        // bits 6-5 gives kNoStereo whatever bit 0 holds.
        case 1: return interleaved ? 2 : 0;
        case 2: return interleaved ? 3 : 1;
        case 3: return interleaved ? 5 : 4;
        default: return kNoStereo;
    }
}

void WriteDescriptorText(Slot slot, std::string_view bytes) {
    constexpr size_t kRoom = kSlotSize - kFirstDataByte;
    const size_t n = std::min(bytes.size(), kRoom);
    // Fills the whole room: the text, one line feed if the text is shorter than the room, then
    // blanks. Text that fills the room gets no line feed.
    for (size_t i = 0; i < kRoom; ++i) {
        uint8_t b = 0x20;
        if (i < n) b = static_cast<uint8_t>(bytes[i]);
        else if (i == n) b = kLineFeed;
        slot[kFirstDataByte + i] = b;
    }
}

std::string ReadDescriptorText(ConstSlot slot) {
    std::string text;
    // Reading stops at the first line feed or the slot's end and skips zero bytes, so the padding
    // blanks after a line feed are never read.
    for (int i = kFirstDataByte; i < kSlotSize && slot[static_cast<size_t>(i)] != kLineFeed; ++i) {
        const uint8_t b = slot[static_cast<size_t>(i)];
        if (b != 0) text += static_cast<char>(b);
    }
    return text;
}

void WriteWhitePoint(Slot slot, int point, int64_t x, int64_t y, uint8_t index, uint8_t gamma) {
    // Point 0 uses bytes 5 to 9; any other point uses bytes 10 to 14.
    const size_t base = point == 0 ? 5 : 10;
    const TenBitParts xs = SplitTenBits(x), ys = SplitTenBits(y);
    slot[base] = index;
    // x's low two bits go in bits 3-2 and y's in bits 1-0.
    slot[base + 1] = static_cast<uint8_t>(xs.low2 << 2 | ys.low2);
    slot[base + 2] = xs.high;
    slot[base + 3] = ys.high;
    slot[base + 4] = gamma;
}

WhitePoint ReadWhitePoint(ConstSlot slot, int point) {
    const size_t base = point == 0 ? 5 : 10;
    WhitePoint w;
    w.index = slot[base];
    w.x = JoinTenBits(slot[base + 2], slot[base + 1] >> 2);
    w.y = JoinTenBits(slot[base + 3], slot[base + 1]);
    w.gamma = slot[base + 4];
    return w;
}

void WriteColorPointTrailer(Slot slot) {
    // After the second point come a line feed and two blanks.
    slot[15] = kLineFeed;
    slot[16] = 0x20;
    slot[17] = 0x20;
}

}  // namespace edid
