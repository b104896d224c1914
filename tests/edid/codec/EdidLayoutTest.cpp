// The field layouts of the base block and the descriptors, and the bounded
// walk and re-lay of the extension's data blocks.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "edid/codec/EdidDataBlocks.h"
#include "edid/codec/EdidFields.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Both manufacturer letters fold case to the same code: 'A'=1, 'B'=2, 'C'=3 packed five bits each
// gives 0b0'00001'00010'00011 = 0x0443, and decoding a zero field yields '@', the character just
// below 'A'.
TEST(EdidFields, BaseBlockLayouts) {
    EXPECT_EQ(edid::EncodeManufacturerId('A', 'B', 'C'), (std::array<uint8_t, 2>{0x04, 0x43}));
    EXPECT_EQ(edid::EncodeManufacturerId('a', 'b', 'c'), (std::array<uint8_t, 2>{0x04, 0x43}));
    EXPECT_EQ(edid::DecodeManufacturerId(0x04, 0x43), (std::array<char, 3>{'A', 'B', 'C'}));
    EXPECT_EQ(edid::DecodeManufacturerId(0, 0), (std::array<char, 3>{'@', '@', '@'}));

    // 307 splits into 307 >> 2 = 76 = 0x4C and 307 & 3 = 3; joining reverses it. For 1024, 1024 >>
    // 2 = 256 does not fit the high byte and comes out as 0.
    const auto v = edid::SplitTenBits(307);
    EXPECT_EQ(v.high, 0x4C);
    EXPECT_EQ(v.low2, 3);
    EXPECT_EQ(edid::JoinTenBits(0x4C, 3), 307u);
    EXPECT_EQ(edid::SplitTenBits(1024).high, 0);  // 1.0 wraps around

    struct Timing {
        int h, refresh, aspect;
        uint8_t first, second;
    };
    // First byte is hActive/8 - 31 (1920 gives 240 - 31 = 0xD1); the second is refresh - 60 with
    // the aspect in its top two bits. A refresh of 59 gives -1, whose 0xFF is not masked and
    // spills into the aspect bits.
    for (const Timing& t : {Timing{1920, 60, 3, 0xD1, 0xC0}, Timing{1280, 60, 2, 0x81, 0x80},
                            Timing{256, 61, 0, 0x01, 0x01}, Timing{256, 59, 0, 0x01, 0xFF}}) {
        EXPECT_EQ(edid::EncodeStandardTiming(t.h, t.refresh, t.aspect, edid::HDivision::Shift),
                  (std::array<uint8_t, 2>{t.first, t.second}))
            << t.h << " " << t.refresh;
    }
    // Decoding that spilled byte shows the loss: hActive (1 + 31) * 8 = 256, refresh 0x3F + 60 =
    // 123 and aspect 3, not 59 and 0.
    const auto back = edid::DecodeStandardTiming(0x01, 0xFF);
    EXPECT_EQ(back.hActive, 256);
    EXPECT_EQ(back.refresh, 123);
    EXPECT_EQ(back.aspect, 3);
    // The two divisions part on negative widths: -12 >> 3 floors to -2, while -12 / 8 truncates to
    // -1.
    EXPECT_EQ(edid::EncodeStandardTiming(-12, 60, 0, edid::HDivision::Shift)[0], static_cast<uint8_t>(-2 - 31));
    EXPECT_EQ(edid::EncodeStandardTiming(-12, 60, 0, edid::HDivision::Divide)[0], static_cast<uint8_t>(-1 - 31));
}

TEST(EdidFields, DetailedTimingWithItsFlags) {
    edid::DetailedTiming t;
    // 8750 = 0x222E is stored low byte first. Each 256 leaves 0 in its low byte and a 1 in its
    // high nibble, so paired fields pack to 0x11. The 8-bit borders and the low sync nibbles of
    // 256 come out as 0.
    t.pixelClock = 8750;
    t.hActive = t.hBlanking = t.vActive = t.vBlanking = 256;
    t.hSyncOffset = t.hSyncWidth = t.vSyncOffset = t.vSyncWidth = 256;
    t.hImageSize = t.vImageSize = t.hBorder = t.vBorder = 256;
    t.flags = edid::DetailedTimingFlags(false, edid::kNoStereo, 3, false, false);
    std::array<uint8_t, 18> slot{};
    edid::EncodeDetailedTiming(t, slot);
    EXPECT_EQ(slot, (std::array<uint8_t, 18>{0x2E, 0x22, 0x00, 0x00, 0x11, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x50,
                                             0x00, 0x00, 0x11, 0x00, 0x00, 0x18}));

    // Traced: 0x3A02 = 14850; hActive 0x80 plus nibble 7 of 0x71 is 0x780 = 1920; hBlanking 0x118
    // = 280; vActive 0x38 plus nibble 4 of 0x40 is 1080. Re-encoding must give these 18 bytes back
    // exactly.
    const std::array<uint8_t, 18> real = {0x02, 0x3A, 0x80, 0x18, 0x71, 0x38, 0x2D, 0x40, 0x58,
                                          0x2C, 0x45, 0x00, 0xFD, 0x1E, 0x11, 0x00, 0x00, 0x1E};
    const edid::DetailedTiming d = edid::DecodeDetailedTiming(real);
    EXPECT_EQ(d.pixelClock, 14850u);
    EXPECT_EQ(d.hActive, 1920u);
    EXPECT_EQ(d.hBlanking, 280u);
    EXPECT_EQ(d.vActive, 1080u);
    EXPECT_EQ(d.vBlanking, 45u);
    EXPECT_EQ(d.hSyncOffset, 88u);
    EXPECT_EQ(d.vSyncOffset, 4u);
    EXPECT_EQ(d.vSyncWidth, 5u);
    EXPECT_EQ(d.hImageSize, 509u);
    std::array<uint8_t, 18> again{};
    edid::EncodeDetailedTiming(d, again);
    EXPECT_EQ(again, real);

    // Stereo items both ways, and the bit 0 a "no stereo" byte loses.
    const uint8_t stereo[7] = {0x20, 0x40, 0x21, 0x41, 0x60, 0x61, 0x00};
    for (int item = 0; item < 7; ++item) {
        EXPECT_EQ(edid::DetailedTimingFlags(false, item, 0, false, false), stereo[item]);
        EXPECT_EQ(edid::StereoItemOf(stereo[item]), item);
    }
    EXPECT_EQ(edid::StereoItemOf(0x01), edid::kNoStereo);
    // 0x96 = 0x80 + 0x10 + 0x04 + 0x02: the first flag sets bit 7, the value 2 sits at bits 4-3 (3
    // gives 0x18 above), and the last two flags set bits 2 and 1.
    EXPECT_EQ(edid::DetailedTimingFlags(true, 6, 2, true, true), 0x96);

    // With bytes 0-2 zero, a nonzero byte 3 still reads as a descriptor, while a nonzero byte 4
    // makes the slot a detailed timing.
    std::array<uint8_t, 18> probe{};
    EXPECT_FALSE(edid::HoldsDetailedTiming(probe));
    probe[3] = 0x05;
    EXPECT_FALSE(edid::HoldsDetailedTiming(probe));
    probe[4] = 0x01;
    EXPECT_TRUE(edid::HoldsDetailedTiming(probe));
}

TEST(EdidFields, MonitorDescriptorBodies) {
    std::array<uint8_t, 18> slot{};
    // Text fills bytes 5-17: the string, one 0x0A, then 0x20 padding. Twenty letters are cut to 13
    // with no 0x0A, and reading stops at a 0 byte before it reaches any 0x0A.
    edid::WriteDescriptorText(slot, "ABC");
    EXPECT_EQ(Bytes(slot.begin() + 5, slot.end()),
              (Bytes{0x41, 0x42, 0x43, 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}));
    EXPECT_EQ(edid::ReadDescriptorText(slot), "ABC");
    edid::WriteDescriptorText(slot, "");
    EXPECT_EQ(slot[5], 0x0A);
    EXPECT_EQ(slot[17], 0x20);
    edid::WriteDescriptorText(slot, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(std::string(slot.begin() + 5, slot.end()), "ABCDEFGHIJKLM");
    EXPECT_EQ(edid::ReadDescriptorText(slot), "ABCDEFGHIJKLM");
    slot[6] = 0;
    slot[7] = 0x0A;
    EXPECT_EQ(edid::ReadDescriptorText(slot), "A");

    // Entry 0 takes bytes 5-9: index, low-bits byte, x >> 2, y >> 2, gamma. The low-bits byte
    // holds x's two low bits at bits 3-2 and y's at 1-0, so 307 and 1023 give 0x0F. Entry 1
    // follows at bytes 10-14.
    edid::WriteWhitePoint(slot, 0, 307, 1023, 0x01, 120);
    edid::WriteWhitePoint(slot, 1, 0, 1, 0x02, 121);
    EXPECT_EQ(Bytes(slot.begin() + 5, slot.begin() + 15), (Bytes{0x01, 0x0F, 76, 0xFF, 120, 0x02, 0x01, 0, 0, 121}));
    const auto w = edid::ReadWhitePoint(slot, 0);
    EXPECT_EQ(w.x, 307u);
    EXPECT_EQ(w.y, 1023u);
    EXPECT_EQ(w.gamma, 120);
    EXPECT_EQ(edid::ReadWhitePoint(slot, 1).y, 1u);
    EXPECT_EQ(edid::PairOffset(9), 5);
    EXPECT_EQ(edid::PairOffset(14), 15);
}

// An extension with d and a collection from byte 132; the rest 0xEE.
std::array<uint8_t, 256> Extension(int d, const Bytes& collection) {
    std::array<uint8_t, 256> image;
    // Filling with 0xEE leaves no zero bytes beyond the collection, so the walk is stopped by d
    // and not by zeros.
    image.fill(0xEE);
    image[130] = static_cast<uint8_t>(d);
    std::copy(collection.begin(), collection.end(), image.begin() + 132);
    return image;
}

TEST(EdidDataBlocks, WalkAndRelay) {
    struct Case {
        const char* name;
        int d;
        Bytes collection;
        Bytes relaid;  // bytes 132 onward after the re-lay
    };
    const Bytes video = {0x42, 0x10, 0x04};
    const Bytes audio = {0x23, 0x09, 0x07, 0x07};
    // A header byte is tag << 5 | length (0x42 = video of 2, 0x23 = audio of 3). Blocks lie in
    // bytes 132 up to 128 + d, so d 11 covers 132-138. The re-lay writes video first, then audio,
    // speaker and vendor.
    const Case cases[] = {
        {"d 0", 0, video, video},
        {"d 3", 3, video, video},
        {"d 4: empty collection", 4, video, video},
        {"audio before video", 11, {0x23, 0x09, 0x07, 0x07, 0x42, 0x10, 0x04}, {0x42, 0x10, 0x04, 0x23, 0x09, 0x07, 0x07}},
        {"tag 5 ends the walk", 11, {0x42, 0x10, 0x04, 0xA1, 0x00, 0x23, 0x09}, {0x42, 0x10, 0x04, 0xA1, 0x00, 0x23}},
        {"tag 7 ends the walk", 11, {0xE1, 0x00, 0x42, 0x10, 0x04}, {0xE1, 0x00, 0x42, 0x10, 0x04}},
        {"overlong last block ends in place", 9, {0x23, 0x09, 0x07, 0x07, 0x42, 0x10}, {0x23, 0x09, 0x07, 0x07, 0x42}},
        {"second vendor block kept", 16, {0x63, 0x03, 0x0C, 0x00, 0x42, 0x10, 0x04, 0x62, 0x01, 0x02, 0x03},
         {0x42, 0x10, 0x04, 0x63, 0x03, 0x0C, 0x00, 0x62, 0x01, 0x02}},
        {"speaker length 2", 11, {0x82, 0x01, 0x00, 0x42, 0x10, 0x04}, {0x42, 0x10, 0x04, 0x82, 0x01, 0x00}},
        {"d 127", 127, {0x42, 0x10, 0x04}, {0x42, 0x10, 0x04}},
    };
    for (const Case& c : cases) {
        auto image = Extension(c.d, c.collection);
        const edid::HeldBlocks held = edid::WalkDataBlocks(image);
        edid::RelayDataBlocks(image, held);
        EXPECT_EQ(Bytes(image.begin() + 132, image.begin() + 132 + static_cast<long>(c.relaid.size())), c.relaid)
            << c.name;
    }
    // d 200: the walk stops at byte 254 and never reads 255.
    auto image = Extension(200, {});
    image[132] = 0x5F;  // a 32-byte tag-2 block
    image[164] = 0x3F;  // a 32-byte tag-1 block
    // Each 0x?F header is length 31 plus its header, 32 bytes; 228 + 31 = 259 passes 254, so the
    // vendor block is not held.
    image[196] = 0x9F;  // a 32-byte tag-4 block: 196 + 31 = 227
    image[228] = 0x7F;  // tag 3 would end at 259: past 254
    const edid::HeldBlocks held = edid::WalkDataBlocks(image);
    EXPECT_TRUE(held.Held(edid::kVideoBlock) && held.Held(edid::kAudioBlock) && held.Held(edid::kSpeakerBlock));
    EXPECT_FALSE(held.Held(edid::kVendorBlock));
    EXPECT_EQ(held.Size(edid::kSpeakerBlock), 32);
}

TEST(EdidDataBlocks, LayoutFromTheCounts) {
    edid::DataBlockCounts c;
    c.svds = 3;
    c.sads = 2;
    c.audioOn = true;
    // Video is 1 + 3 bytes, so audio starts at 4; audio is 1 + 2 * 3 = 7, ending at 11. Speaker 1
    // + 3 and vendor 1 + 5 end at 21, and 4 more gives the offset 25.
    auto l = edid::LayOutDataBlocks(c);
    EXPECT_EQ(l.audio, 4);  // image byte 136; SAD 2 at 140
    EXPECT_EQ(l.end, 11);
    c.speakerBytes = 3;
    c.speakerOn = true;
    c.vendorBytes = 5;
    c.vendorOn = true;
    l = edid::LayOutDataBlocks(c);
    EXPECT_EQ(l.speaker, 11);
    EXPECT_EQ(l.vendor, 15);
    EXPECT_EQ(edid::NeededOffset(l), 4 + 21);
    c.speakerBytes = 2;  // no speaker block: the vendor block takes its place
    EXPECT_EQ(edid::LayOutDataBlocks(c).vendor, 11);

    // Byte 0 is format << 3 | second argument (2, 5 gives 0x15). For format 2 byte 2 is rate / 8,
    // floored (643 gives 80) and capped by 2040 giving 255. Format 1 uses the fourth argument,
    // format 0 gives 0, and format 10 uses the last argument only when the flag is true.
    EXPECT_EQ(edid::EncodeSad(2, 5, 0x07, 0, 640, false, 0), (std::array<uint8_t, 3>{0x15, 0x07, 80}));
    EXPECT_EQ(edid::EncodeSad(2, 5, 0x07, 0, 643, false, 0)[2], 80);
    EXPECT_EQ(edid::EncodeSad(3, 0, 0, 0, 2040, false, 0)[2], 255);
    EXPECT_EQ(edid::EncodeSad(1, 1, 0x7F, 0x05, 640, false, 0), (std::array<uint8_t, 3>{0x09, 0x7F, 0x05}));
    EXPECT_EQ(edid::EncodeSad(0, 0, 0, 7, 640, false, 0)[2], 0);
    EXPECT_EQ(edid::EncodeSad(10, 7, 0, 0, 0, true, 0x33)[2], 0x33);
    EXPECT_EQ(edid::EncodeSad(10, 7, 0, 0, 0, false, 0x33)[2], 0);
}

}  // namespace
