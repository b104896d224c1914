#pragma once
// The data block collection of a CEA-861 extension (image bytes 132 to
// 127 + d, d the extension's byte 130): the bounded walk that collects the
// video, audio, speaker allocation and vendor-specific blocks, their re-lay
// in that order, the layout written from the counts, and the short video
// and audio descriptors.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace edid {

constexpr int kCollectionStart = 132;
constexpr int kLastCollectionByte = 254;

enum BlockType { kVideoBlock, kAudioBlock, kSpeakerBlock, kVendorBlock, kBlockTypes };
// The tag codes of the four types, in BlockType order.
constexpr std::array<int, kBlockTypes> kBlockTags = {2, 1, 4, 3};

inline uint8_t BlockHeader(int tag, int length) { return static_cast<uint8_t>(tag << 5 | (length & 31)); }

// The blocks found, header included; an empty one was not found.
struct HeldBlocks {
    std::array<std::vector<uint8_t>, kBlockTypes> blocks;
    bool Held(BlockType type) const { return !blocks[type].empty(); }
    int Size(BlockType type) const { return static_cast<int>(blocks[type].size()); }
};

// Reads only bytes 132 to min(127 + d, 254); d below 4 holds no collection.
// A tag of no known type, a second block of a type already held, or a block
// running past the end ends the walk there.
HeldBlocks WalkDataBlocks(std::span<const uint8_t, 256> image);

// Writes the held blocks from byte 132 in the order video, audio, speaker
// allocation, vendor-specific; bytes behind them keep their values.
void RelayDataBlocks(std::span<uint8_t, 256> image, const HeldBlocks& held);

// Where the blocks written from the counts start, counted from byte 132,
// and the end of the last one written (0 when none is written).
struct DataBlockLayout {
    int video = 0;
    int audio = 0;
    int speaker = 0;
    int vendor = 0;
    int end = 0;
};
// Which blocks are written: video and audio with a count of at least 1 and
// their tag field on their tag; speaker allocation with count 3; vendor
// with a count of at least 3. Video and audio keep their room when only
// their tag field stops them.
struct DataBlockCounts {
    int svds = 0, sads = 0, speakerBytes = 0, vendorBytes = 0;
    bool videoOn = false, audioOn = false, speakerOn = false, vendorOn = false;
};
DataBlockLayout LayOutDataBlocks(const DataBlockCounts& counts);
// The least d that holds the blocks written: 4 + end.
inline int NeededOffset(const DataBlockLayout& layout) { return 4 + layout.end; }

// A short audio descriptor's three bytes. Byte 2 by format: 0 none, 1 the
// sample sizes, 2-8 the bit rate in kHz / 8, 9 and above keptByte2 when the
// format is the one the image held (unchanged), else 0.
std::array<uint8_t, 3> EncodeSad(int format, int channelIndex, uint8_t rates, uint8_t sampleSizes, int maxBitRateKhz,
                                 bool formatUnchanged, uint8_t keptByte2);

}  // namespace edid
