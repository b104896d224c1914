/*
 * Reads, re-lays and plans the CEA data block collection in a 256-byte image. WalkDataBlocks
 * copies each known block whole, header included, into HeldBlocks by type. RelayDataBlocks writes
 * those copies back packed from byte 132 in type order. LayOutDataBlocks computes offsets from the
 * edited counts alone, without reading the image.
 */
#include "edid/codec/EdidDataBlocks.h"

#include <algorithm>

namespace edid {

namespace {

int TypeOfTag(int tag) {
    for (int t = 0; t < kBlockTypes; ++t)
        if (kBlockTags[static_cast<size_t>(t)] == tag) return t;
    return -1;
}

}  // namespace

HeldBlocks WalkDataBlocks(std::span<const uint8_t, 256> image) {
    HeldBlocks held;
    const int d = image[130];
    if (d < 4) return held;
    // For example, d 20 gives a last byte of 147, and d 200 is clamped to 254.
    const int last = std::min(127 + d, kLastCollectionByte);
    int at = kCollectionStart;
    while (at <= last) {
        const uint8_t header = image[static_cast<size_t>(at)];
        const int type = TypeOfTag(header >> 5);
        // The top three bits of a header are the tag and the low five are the payload length; size
        // adds the header byte. For example, 0x43 is tag 2 (video) of 4 bytes.
        const int size = (header & 31) + 1;
        if (type < 0 || held.Held(static_cast<BlockType>(type)) || at + size - 1 > last) break;
        held.blocks[static_cast<size_t>(type)].assign(image.begin() + at, image.begin() + at + size);
        at += size;
    }
    return held;
}

void RelayDataBlocks(std::span<uint8_t, 256> image, const HeldBlocks& held) {
    int at = kCollectionStart;
    for (const auto& block : held.blocks) {
        // The blocks were read from inside the collection, so they fit.
        const int room = kLastCollectionByte + 1 - at;
        // A block that would run past byte 254 is cut at the collection's end.
        const int n = std::min(static_cast<int>(block.size()), room);
        std::copy_n(block.begin(), n, image.begin() + at);
        at += n;
    }
}

DataBlockLayout LayOutDataBlocks(const DataBlockCounts& c) {
    DataBlockLayout l;
    l.video = 0;
    // Offsets include each header byte: video takes svds + 1, and audio takes 3 per descriptor
    // plus 1. For example, 4 SVDs and 2 SADs put audio at 5 and speaker allocation at 12.
    l.audio = c.svds != 0 ? c.svds + 1 : 0;
    l.speaker = l.audio + (c.sads != 0 ? 3 * c.sads + 1 : 0);
    // Speaker allocation takes room only when it is written, so vendor follows straight after
    // audio otherwise.
    const bool speakerWritten = c.speakerOn && c.speakerBytes == 3;
    l.vendor = l.speaker + (speakerWritten ? 4 : 0);
    // The end counts only blocks actually written, while video and audio offsets keep their room
    // even when switched off.
    if (c.videoOn && c.svds >= 1) l.end = std::max(l.end, c.svds + 1);
    if (c.audioOn && c.sads >= 1) l.end = std::max(l.end, l.audio + 3 * c.sads + 1);
    if (speakerWritten) l.end = std::max(l.end, l.speaker + 4);
    if (c.vendorOn && c.vendorBytes >= 3) l.end = std::max(l.end, l.vendor + c.vendorBytes + 1);
    return l;
}

std::array<uint8_t, 3> EncodeSad(int format, int channelIndex, uint8_t rates, uint8_t sampleSizes, int maxBitRateKhz,
                                 bool formatUnchanged, uint8_t keptByte2) {
    uint8_t byte2 = 0;
    // For formats 2 to 8, the rate is stored divided by 8 and truncated, so 448 kHz stores 56.
    if (format == 1) byte2 = sampleSizes & 7;
    else if (format >= 2 && format <= 8) byte2 = static_cast<uint8_t>((maxBitRateKhz / 8) & 0xFF);
    else if (format >= 9 && formatUnchanged) byte2 = keptByte2;
    // Byte 0 holds the format code in bits 7-3 and the channel index in bits 2-0; byte 1 keeps
    // only the low seven bits of rates.
    return {static_cast<uint8_t>((format & 31) << 3 | (channelIndex & 7)), static_cast<uint8_t>(rates & 0x7F), byte2};
}

}  // namespace edid
