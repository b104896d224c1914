// The EDID window's field editors: both converters over whole images, the
// field encodings both ways, the descriptor slot editors, the extension's
// lists and data blocks, and every refusal.

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <string>
#include <vector>

#include "edid/DescriptorEditor.h"
#include "edid/codec/EdidChecksum.h"
#include "tests/edid/EdidBench.h"
#include "ui/Panel.h"
#include "ui/RadioButton.h"
#include "ui/UpDown.h"

namespace {

using testing_support::EdidBench;
using testing_support::LoadEdidFixture;
using Bytes = std::vector<uint8_t>;
using ui::UpDownButton;

// Test fixture over the EDID bench: E, Base and Ext reach the EDID window and its base and
// extension descriptor editors, and Slot and Put read and overwrite the bench image in place, so
// each test can poke bytes and then press a converter.
struct Fields : EdidBench {
    vex::TfEDID& E() { return Edid(); }
    vex::DescriptorEditor& Base() { return *Edid().Descriptor; }
    vex::DescriptorEditor& Ext() { return *Edid().Descriptor_e; }
    // Copies the 18 bytes of one descriptor slot starting at the given image offset; the caller
    // must keep start + 18 within the image.
    Bytes Slot(int start) { return Bytes(Image().begin() + start, Image().begin() + start + 18); }
    // Overwrites the image from offset at without bounds checks or checksum update, so a later BIN
    // to GUI sees exactly these bytes.
    void Put(int at, const Bytes& bytes) { std::copy(bytes.begin(), bytes.end(), Image().begin() + at); }
    std::vector<std::string> Messages() { return dialogs.Messages(); }
};

// Zero-fills to 256 bytes, so a 128-byte fixture gains an all-zero second block and the round-trip
// compare always covers both blocks.
Bytes Padded(Bytes bytes) {
    bytes.resize(256, 0);
    return bytes;
}

// A 256-byte image with everything the lists keep: two vendor-specific
// blocks, VICs above 59, a format-10 SAD, a standard timings descriptor.
Bytes RichImage() {
    Bytes image = Padded(LoadEdidFixture("digital256.hex"));
    // Clears the fixture's own extension before the hand-built one is laid over bytes 128 onward.
    std::fill(image.begin() + 128, image.end(), 0);
    const Bytes extension = {
        0x02, 0x03, 30,   0xF1,                                      // header, d = 30
        0x44, 0x90, 0x3C, 0xFF, 0x04,                                // video: 16 native, 60, 127 native, 4
        0x26, 0x51, 0x07, 0x33, 0x15, 0x07, 0x50,                    // audio: format 10, AC-3 at 640 kHz
        0x83, 0x4F, 0x00, 0x00,                                      // speaker allocation
        0x65, 0x03, 0x0C, 0x00, 0x10, 0x00,                          // vendor-specific
        0x63, 0x11, 0x22, 0x33,                                      // a second one
        0x00, 0x00, 0x00, 0xFA, 0x00, 0xD1, 0xC0, 0x81, 0x80, 0x01,  // slot 0: standard timings
        0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x0A,              //
        0x01, 0x1D, 0x00, 0x72, 0x51, 0xD0, 0x1E, 0x20, 0x6E, 0x28,  // slot 1: 1280x720
        0x55, 0x00, 0xFD, 0x1E, 0x11, 0x00, 0x00, 0x1E,
    };
    // The data blocks fill extension bytes 4 to 29 (4 + 5 + 7 + 4 + 6 + 4 = 30), which matches d =
    // 30, so descriptor slot 0 starts at image byte 158.
    std::copy(extension.begin(), extension.end(), image.begin() + 128);
    // Only the extension's checksum is recomputed; the base block keeps the fixture's checksum
    // because its bytes are unchanged.
    edid::SetEdidBlockChecksum(std::span<uint8_t, 128>(image.data() + 128, 128));
    return image;
}

// Clicks the same arrow the given number of times, each click being a separate store and step.
void Arrow(ui::UpDown& control, UpDownButton button, int times) {
    for (int i = 0; i < times; ++i) control.Click(button);
}

// Every slot, SVD, SAD and standard timing pair stepped through and back.
void StepEverything(Fields& f) {
    // Each list ends on slot 0, so the slot in view at the end is the one shown after BIN to GUI.
    for (int slot : {1, 2, 3, 0}) Fields::Pick(*f.Base().cbDesAdd, slot);
    for (int slot : {1, 2, 3, 4, 5, 0}) Fields::Pick(*f.Ext().cbDesAdd, slot);
    // 31 and 10 are the upper limits of the SVD and SAD counts, as the refusal table shows, so
    // every entry is visited before the same number of Down clicks walks back.
    Arrow(*f.E().UpDown1, UpDownButton::Up, 31);
    Arrow(*f.E().UpDown1, UpDownButton::Down, 31);
    Arrow(*f.E().UpDown2, UpDownButton::Up, 10);
    Arrow(*f.E().UpDown2, UpDownButton::Down, 10);
    // Six Up clicks then six Down clicks cover standard timing pairs 9 to 14 in both descriptor
    // editors.
    for (vex::DescriptorEditor* e : {&f.Base(), &f.Ext()}) {
        Arrow(*e->UpDown3, UpDownButton::Up, 6);
        Arrow(*e->UpDown3, UpDownButton::Down, 6);
    }
}

TEST(EdidConverters, EveryImageComesBackByteForByte) {
    // Each image must survive BIN to GUI then GUI to BIN unchanged, then again after every editor
    // has been stepped, then be written unchanged to the EEPROM.
    for (const auto& [name, image] : {std::pair{"analog128", Padded(LoadEdidFixture("analog128.hex"))},
                                      {"digital128", Padded(LoadEdidFixture("digital128.hex"))},
                                      {"digital256", Padded(LoadEdidFixture("digital256.hex"))},
                                      {"rich", RichImage()}}) {
        Fields f;
        // The 256-byte mode is switched on so that the extension block is also converted and
        // written.
        f.Use256(true);
        f.LoadImage(image);
        f.E().BtoGClick();
        f.E().GtoBClick();
        EXPECT_EQ(Bytes(f.Image().begin(), f.Image().end()), image) << name;
        // Stepping stores each entry it leaves, so any encoding that does not reproduce its own
        // decoding shows up as a changed byte at the next compare.
        StepEverything(f);
        f.E().GtoBClick();
        EXPECT_EQ(Bytes(f.Image().begin(), f.Image().end()), image) << name << " after stepping";
        EXPECT_EQ(f.Messages(), std::vector<std::string>{}) << name;
        // Cell 0xFF is the last grid cell; it must show the image's final byte, the extension
        // checksum, after the converters ran.
        EXPECT_EQ(f.Cell(0xFF), vex::HexByte(image[255])) << name;

        // The write takes the whole 256 bytes, so the EEPROM must hold the image byte for byte.
        f.E().WriteEEClick();
        EXPECT_EQ(f.Result(), "Write EDID OK!") << name;
        EXPECT_TRUE(std::equal(image.begin(), image.end(), f.board.edidEeprom.Data().begin())) << name;
    }
}

TEST(EdidConverters, TheRichImageSteppedShowsWhatItHolds) {
    Fields f;
    f.LoadImage(RichImage());
    f.E().BtoGClick();
    // Four SVDs from the video header 0x44; two SADs from the audio header's length of 6; five
    // vendor payload bytes from 0x65.
    EXPECT_EQ(f.E().TN_SVD->Text(), "4");
    EXPECT_EQ(f.E().TN_SAD->Text(), "2");
    EXPECT_EQ(f.E().TN_VSDB->Text(), "5");
    // The vendor block's three identifier bytes 03 0C 00 are shown in reverse order, most
    // significant first.
    EXPECT_EQ(f.E().reg_id->Text(), "000C03");
    // The first SAD byte 0x51 shifted right by three gives format 10.
    EXPECT_EQ(f.E().cbAFC->ItemIndex(), 10);
    // One Up click moves to the second SVD, 0x3C, which is VIC 60 with no native bit.
    f.E().UpDown1->Click(UpDownButton::Up);
    EXPECT_EQ(f.E().VIDC->ItemIndex(), -1);  // VIC 60: no item
    // The second SAD is 15 07 50: 0x15 >> 3 gives format 2, and 0x50 = 80 in units of 8 gives the
    // 640 shown.
    f.E().UpDown2->Click(UpDownButton::Up);
    EXPECT_EQ(f.E().cbAFC->ItemIndex(), 2);
    EXPECT_EQ(f.E().max_br->Text(), "640");
    // Extension slot 0 carries tag 0xFA; its first pair D1 C0 decodes as (0xD1 + 31) * 8 = 1920 at
    // aspect item 3.
    EXPECT_EQ(f.Ext().rgDTS->ItemIndex(), vex::DescriptorEditor::kStandardTimingsItem);
    EXPECT_EQ(f.Ext().STH->Text(), "1920");
    EXPECT_EQ(f.Ext().rgAR->ItemIndex(), 3);
}

// One field set from its default, GUI to BIN, the bytes it gives.
TEST(EdidBaseFields, EncodeTable) {
    // Each case sets one or more fields on a fresh window, runs GUI to BIN and names the bytes
    // expected at offset at.
    struct Case {
        const char* name;
        std::function<void(vex::TfEDID&)> set;
        int at;
        Bytes bytes;
    };
    // Worked encodings: letters A, B, C go in five-bit fields as 1, 2, 3, so lower case packs like
    // upper case into 04 43; week 300 keeps its low byte 0x2C; years store year − 1990, so 1989
    // wraps to 0xFF; gamma stores gamma × 100 − 100 (2.35 gives 135); chromaticity 0.3 × 1024 =
    // 307 puts 0x4C in the high byte and 11 in the shared low-bits byte, and 0.5 clears red_x's
    // two low bits to give 0x3F; 1920 stores 1920 / 8 − 31 = 0xD1.
    const Case cases[] = {
        {"letters", [](auto& e) { e.ID_name1->SetText("a"), e.ID_name2->SetText("b"), e.ID_name3->SetText("c"); }, 8, {0x04, 0x43}},
        {"product code", [](auto&) {}, 10, {0xAA, 0x55}},
        {"week 300", [](auto& e) { e.week->SetText("300"); }, 16, {0x2C}},
        {"year 2006", [](auto&) {}, 17, {0x10}},
        {"year 1989", [](auto& e) { e.year->SetText("1989"); }, 17, {0xFF}},
        {"gamma 2.2", [](auto&) {}, 23, {0x78}},
        {"gamma 2.35", [](auto& e) { e.gamma->SetText("2.35"); }, 23, {0x87}},
        {"gamma 2.3", [](auto& e) { e.gamma->SetText("2.3"); }, 23, {0x82}},
        {"chromaticity 0.3", [](auto&) {}, 25, {0xFF, 0xFF, 0x4C, 0x4C}},
        {"red_x 0.5", [](auto& e) { e.Rxhex->SetText("0.5"); }, 25, {0x3F, 0xFF, 0x80, 0x4C}},
        {"1920 60 16:9", [](auto& e) { e.STHn[0]->SetText("1920"), e.STRn[0]->SetText("60"), e.rgARn[0]->SetItemIndex(3); }, 38, {0xD1, 0xC0}},
        {"1280 60 5:4", [](auto& e) { e.STHn[7]->SetText("1280"), e.STRn[7]->SetText("60"), e.rgARn[7]->SetItemIndex(2); }, 52, {0x81, 0x80}},
        {"59 Hz 1:1", [](auto& e) { e.STRn[2]->SetText("59"); }, 42, {0x01, 0xFF}},
        {"digital, levels, boxes", [](auto& e) { e.cbSignal->SetItemIndex(1), e.rgSig_Lel->SetItemIndex(2), e.cbSOG->SetChecked(true); }, 20, {0xC2}},
        {"DPMS and display type", [](auto& e) { e.cbStandby->SetChecked(true), e.rgDis_Typ->SetItemIndex(1), e.cbGTF->SetChecked(true); }, 24, {0x89}},
        {"established", [](auto& e) { e.EstablishedTimings[0]->SetChecked(true), e.EstablishedTimings[16]->SetChecked(true); }, 35, {0x80, 0x00, 0x85}},
        {"checksum typed", [](auto& e) { e.cbCKSUM->SetChecked(false), e.checksum->SetText(" 7"); }, 127, {0x07}},
    };
    // Each case gets its own Fields, so no field set by one case leaks into the next.
    for (const Case& c : cases) {
        Fields f;
        f.Image()[37] = 0x05;  // manufacturer's timings: kept
        c.set(f.E());
        f.E().GtoBClick();
        // Only the case's own bytes are compared; the rest of the image holds whatever the
        // defaults encode to.
        EXPECT_EQ(Bytes(f.Image().begin() + c.at, f.Image().begin() + c.at + static_cast<long>(c.bytes.size())), c.bytes)
            << c.name;
        // The eight header bytes stay zero, so GUI to BIN does not write the header here.
        EXPECT_EQ(Bytes(f.Image().begin(), f.Image().begin() + 8), Bytes(8, 0)) << c.name;
        EXPECT_EQ(f.Messages(), std::vector<std::string>{}) << c.name;
    }
    // With all fields at their defaults, both blocks must still sum to zero modulo 256 after GUI
    // to BIN.
    Fields f;
    f.E().GtoBClick();
    EXPECT_EQ(std::accumulate(f.Image().begin(), f.Image().begin() + 128, 0) % 256, 0);
    EXPECT_EQ(std::accumulate(f.Image().begin() + 128, f.Image().end(), 0) % 256, 0);
    // The default extension header is tag 02, revision 03, offset 0 and flags byte 0.
    EXPECT_EQ(Bytes(f.Image().begin() + 128, f.Image().begin() + 132), (Bytes{0x02, 0x03, 0x00, 0x00}));
}

TEST(EdidBaseFields, DecodeTable) {
    Fields f;
    f.Put(8, {0x00, 0x00});
    // Year byte 0xFF decodes as 1990 + 255 = 2245.
    f.Image()[17] = 0xFF;
    // 0x86 = 134 decodes as (134 + 100) / 100 = 2.34.
    f.Image()[23] = 0x86;
    // Byte 25 = 0xC0 gives red_x low bits 11 and red_y low bits 00, so red_x = (0x4C << 2 | 3) /
    // 1024 = 307 / 1024.
    f.Put(25, {0xC0, 0x00, 0x4C});
    // Pair bytes 01 FF: (1 + 31) * 8 = 256, the low six bits give 63 + 60 = 123 Hz, and the top
    // two bits give aspect item 3.
    f.Put(38, {0x01, 0xFF});
    f.E().BtoGClick();
    // Five-bit letter codes of zero each show as '@'.
    EXPECT_EQ(f.E().ID_name1->Text() + f.E().ID_name2->Text() + f.E().ID_name3->Text(), "@@@");
    EXPECT_EQ(f.E().year->Text(), "2245");
    EXPECT_EQ(f.E().gamma->Text(), "2.34");
    EXPECT_EQ(f.E().Rxhex->Text(), "0.2998046875");
    EXPECT_EQ(f.E().Ryhex->Text(), "0");
    EXPECT_EQ(f.E().STHn[0]->Text(), "256");
    EXPECT_EQ(f.E().STRn[0]->Text(), "123");
    EXPECT_EQ(f.E().rgARn[0]->ItemIndex(), 3);
    EXPECT_EQ(f.E().ext_flag->Text(), "0");
    EXPECT_EQ(f.E().checksum->Text(), "00");
}

TEST(DescriptorSlots, DetailedTimingFieldsStereoAndSync) {
    Fields f;
    vex::DescriptorEditor& e = f.Base();
    // Pixel clock in MHz is stored in units of 10 kHz: 25.175 gives 2517 = 0x09D5, written low
    // byte first as D5 09.
    e.Edit1->SetText("25.175");
    e.Edit8->SetText("20");  // 6 bits: 0x14
    e.cbInt->SetChecked(true);
    e.rgStereo->SetItemIndex(3);
    e.rbDC->SetChecked(true);
    // Digital composite sync shows only CheckBox18 and CheckBox20; the other sync boxes stay
    // hidden.
    EXPECT_TRUE(e.CheckBox18->Visible() && e.CheckBox20->Visible());
    EXPECT_FALSE(e.CheckBox19->Visible() || e.CheckBox21->Visible() || e.CheckBox22->Visible());
    e.CheckBox18->SetChecked(true);
    e.CheckBox20->SetChecked(true);
    e.CheckBox21->SetChecked(true);  // hidden: not read
    f.E().GtoBClick();
    // Flags byte 0xD7 = 0x80 interlace, plus stereo item 3's bits 6 and 0, plus 0x10 for digital
    // composite, plus 0x04 and 0x02 from the two visible boxes; CheckBox21's bit is absent.
    EXPECT_EQ(f.Slot(0x36), (Bytes{0xD5, 0x09, 0x00, 0x00, 0x11, 0x00, 0x00, 0x11, 0x00, 0x00, 0x40, 0x54, 0x00, 0x00,
                                   0x11, 0x00, 0x00, 0xD7}));
    e.Edit1->SetText("33.3");
    f.E().GtoBClick();
    // 33.3 MHz becomes 3330 units of 10 kHz, read little-endian from the slot's first two bytes.
    EXPECT_EQ(f.Image()[0x36] | f.Image()[0x37] << 8, 3330);

    // A flags byte of no stereo with bit 0 set loads as "no stereo".
    f.Image()[0x36 + 17] = 0x19;
    // Flags 0x19 holds stereo bits 6 and 5 clear with bit 0 set and sync bits 4 and 3 set, so it
    // loads as stereo item 6 with digital separate sync.
    f.E().BtoGClick();
    EXPECT_EQ(e.rgStereo->ItemIndex(), 6);
    EXPECT_TRUE(e.rbDS->Checked());
    EXPECT_TRUE(e.CheckBox21->Visible() && !e.CheckBox18->Visible());
    EXPECT_EQ(e.Edit1->Text(), "33.3");
    f.E().GtoBClick();
    // Writing back drops bit 0, so 0x19 becomes 0x18.
    EXPECT_EQ(f.Image()[0x36 + 17], 0x18);
}

TEST(DescriptorSlots, MonitorDescriptorKinds) {
    Fields f;
    vex::DescriptorEditor& e = f.Base();
    f.E().BtoGClick();  // zeros: monitor descriptors with tag 00
    // An all-zero slot loads as a monitor descriptor, item 1, whose tag 00 selects the
    // manufacturer kind, so the timing panel is hidden.
    EXPECT_EQ(e.rgDES1->ItemIndex(), 1);
    EXPECT_EQ(e.rgDTS->ItemIndex(), vex::DescriptorEditor::kManufacturerItem);
    EXPECT_FALSE(e.Panel26->Visible());

    struct Case {
        const char* name;
        std::function<void(vex::DescriptorEditor&)> set;
        Bytes slot;  // bytes 0 to 17 after GUI to BIN, from a slot of 0xEE
    };
    // Each case starts from a slot of 0xEE, so bytes the kind does not write stay 0xEE and show
    // through.
    const Bytes ee(18, 0xEE);
    // Text kinds write up to 13 characters, then 0x0A and 0x20 padding, with no terminator when
    // all 13 are used; a character outside Latin-1 becomes '?'; range limits store 165 MHz in
    // units of 10 MHz as 16; standard timing pair n is written at slot bytes 5 + 2(n − 9).
    const Case cases[] = {
        {"name ABC", [](auto& d) { d.rgDTS->SetItemIndex(3), d.Edit20->SetText("ABC"); },
         {0, 0, 0, 0xFC, 0, 0x41, 0x42, 0x43, 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}},
        {"13 characters", [](auto& d) { d.rgDTS->SetItemIndex(0), d.Edit18->SetText("ABCDEFGHIJKLMNOPQRST"); },
         {0, 0, 0, 0xFF, 0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M'}},
        {"latin-1 and others", [](auto& d) { d.rgDTS->SetItemIndex(1), d.Edit19->SetText("\xC3\xA9\xE2\x82\xAC"); },
         {0, 0, 0, 0xFE, 0, 0xE9, '?', 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}},
        {"tag in lower case", [](auto& d) { d.rgDTS->SetItemIndex(3), d.Edit16->SetText("fc"); },
         {0, 0, 0, 0xFC, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"range limits", [](auto& d) { d.rgDTS->SetItemIndex(2), d.RangeEdits[0]->SetText("56"), d.RangeEdits[4]->SetText("165"); },
         {0, 0, 0, 0xFD, 0, 56, 0, 0, 0, 16, 0x00, 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20}},
        {"colour point", [](auto& d) { d.rgDTS->SetItemIndex(4), d.ColorEdits[3]->SetText("2.206"), d.ColorEdits[7]->SetText("2.206"); },
         {0, 0, 0, 0xFB, 0, 0, 0x0F, 76, 76, 120, 0, 0x0F, 76, 76, 121, 0x0A, 0x20, 0x20}},
        {"pair 11", [](auto& d) { d.rgDTS->SetItemIndex(5), d.num_st->SetText("11"), d.STH->SetText("1920"), d.STR->SetText("60"), d.rgAR->SetItemIndex(3); },
         {0, 0, 0, 0xFA, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xD1, 0xC0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"unused keeps its data", [](auto& d) { d.rgDTS->SetItemIndex(7), d.Edit16->SetText("10"); }, {0, 0, 0, 0x10, 0, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}},
        {"flag makes it a timing", [](auto& d) { d.rgDTS->SetItemIndex(6), d.Edit14->SetText("0001"); }, {0, 1, 0, 0x00, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    // BIN to GUI before each case resets the editor from the image, so earlier cases' field text
    // does not carry over.
    for (const Case& c : cases) {
        f.E().BtoGClick();
        // The 0xEE slot is put in after BIN to GUI, so the fields still show the old slot while
        // the store overwrites it.
        f.Put(0x36, ee);
        c.set(e);
        f.E().GtoBClick();
        EXPECT_EQ(f.Slot(0x36), c.slot) << c.name;
    }
    // Loaded back: range limit 160, colour point 0.2998046875, tag 07 kept.
    f.Put(0x36, {0, 0, 0, 0xFD, 0, 56, 0, 0, 0, 16, 0x00, 0x0A, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20});
    f.E().BtoGClick();
    // 16 units of 10 MHz read back as 160, so the 165 typed earlier is not restored.
    EXPECT_EQ(e.RangeEdits[4]->Text(), "160");
    EXPECT_TRUE(e.GroupBox3->Visible() && !e.Panel30->Visible());
    f.Put(0x36, {0, 0, 0, 0xFB, 0, 0, 0x0F, 76, 76, 120, 0, 0x0F, 76, 76, 121, 0x0A, 0x20, 0x20});
    f.E().BtoGClick();
    // Bytes 6 and 7 (0x0F, 76) give (76 << 2 | 3) / 1024, the same 307 / 1024 as in the base
    // fields.
    EXPECT_EQ(e.ColorEdits[1]->Text(), "0.2998046875");
    // Gamma byte 121 reads as 2.21.
    EXPECT_EQ(e.ColorEdits[7]->Text(), "2.21");
    f.Put(0x36, {0, 0, 0, 0x07, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13});
    f.E().BtoGClick();
    EXPECT_EQ(e.Edit16->Text(), "07");
    EXPECT_EQ(e.ManufacturerEdits[12]->Text(), "0D");
    f.E().GtoBClick();
    // An unknown tag such as 07 keeps all 13 data bytes through a decode and encode.
    EXPECT_EQ(f.Slot(0x36), (Bytes{0, 0, 0, 0x07, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
}

TEST(DescriptorSlots, StandardTimingArrows) {
    Fields f;
    vex::DescriptorEditor& e = f.Base();
    // Pairs 9 to 14 sit at slot bytes 5 to 16: pair 11 is 81 80 (1280) and pair 14 is D1 C0; byte
    // 17 starts as 0x00.
    f.Put(0x36, {0, 0, 0, 0xFA, 0, 1, 1, 1, 1, 0x81, 0x80, 1, 1, 1, 1, 0xD1, 0xC0, 0x00});
    e.num_st->SetText("11");
    f.E().BtoGClick();
    EXPECT_EQ(e.STH->Text(), "1280");
    e.num_st->SetText("14");
    e.STR->SetText("75");
    // At pair 14 the Up arrow cannot go higher but still stores the shown 1280 at 75 Hz into pair
    // 14: 0x8F is aspect bits 10 plus 75 − 60 = 15, and byte 17 becomes 0x0A.
    e.UpDown3->Click(UpDownButton::Up);
    EXPECT_EQ(e.num_st->Text(), "14");
    EXPECT_EQ(f.Slot(0x36)[15], 0x81);
    EXPECT_EQ(f.Slot(0x36)[16], 0x8F);
    EXPECT_EQ(f.Slot(0x36)[17], 0x0A);
    EXPECT_EQ(e.STR->Text(), "75");
    // Down loads pair 13, bytes 01 01, which shows 256.
    e.UpDown3->Click(UpDownButton::Down);
    EXPECT_EQ(e.num_st->Text(), "13");
    EXPECT_EQ(e.STH->Text(), "256");
    // Six more Down clicks stop at the lowest pair, 9.
    Arrow(*e.UpDown3, UpDownButton::Down, 6);
    EXPECT_EQ(e.num_st->Text(), "9");
}

TEST(DescriptorSlots, ExtensionSlotsExistByTheOffset) {
    struct Case {
        int d;
        int count;
    };
    // The counts match 18-byte slots laid from extension byte d that end by byte 127, with d below
    // 4 giving none: at d = 20 five slots end at 110 and a sixth would reach 128.
    for (const Case& c : {Case{0, 0}, {3, 0}, {4, 6}, {20, 5}, {32, 5}, {110, 0}}) {
        int n = 0;
        for (int slot = 0; slot < 6; ++slot) n += vex::TfEDID::ExtensionSlotStart(c.d, slot).has_value();
        EXPECT_EQ(n, c.count) << c.d;
    }
    Fields f;
    // An offset of 0 in the image leaves no extension slot, so all of the extension editor's
    // panels are hidden.
    f.Image()[130] = 0;
    f.E().BtoGClick();
    EXPECT_FALSE(f.Ext().Panel26->Visible() || f.Ext().Panel23->Visible() || f.Ext().Panel30->Visible());
    // Only the image changes here; the offset field still holds 0 from the last BIN to GUI.
    f.Image()[130] = 4;
    f.Put(132, Bytes(18, 0xEE));
    f.E().GtoBClick();  // d from the fields: 0, so no extension slot is written
    EXPECT_EQ(f.Slot(132), Bytes(18, 0xEE));
    // A changed offset moves the store.
    f.E().offset->SetText("20");
    // With offset 20, slot 0 starts at 128 + 20 = 148, and its flags byte from the default fields
    // is 0x18.
    f.E().GtoBClick();
    EXPECT_EQ(f.Slot(148)[17], 0x18);
}

TEST(DescriptorSlots, AFailedStoreKeepsTheOldSlotCurrent) {
    Fields f;
    // A non-number in a detailed timing field makes the store on leaving slot 0 fail.
    f.Base().Edit2->SetText("x");
    Fields::Pick(*f.Base().cbDesAdd, 2);
    EXPECT_EQ(f.Messages(), std::vector<std::string>{"'x' is not a valid integer value"});
    // The current slot, the combo and the image all stay at slot 0 after the refusal.
    EXPECT_EQ(f.E().EdidImage.BaseSlot, 0);
    EXPECT_EQ(f.Base().cbDesAdd->ItemIndex(), 0);
    EXPECT_EQ(f.Slot(0x36), Bytes(18, 0));
    f.Base().Edit2->SetText("1920");
    Fields::Pick(*f.Base().cbDesAdd, 2);
    EXPECT_EQ(f.E().EdidImage.BaseSlot, 2);
    // 1920 = 0x780, so the horizontal active low byte at slot byte 2 is 0x80.
    EXPECT_EQ(f.Image()[0x36 + 2], 0x80);
}

TEST(CeaLists, SvdStepChoicesAndNativeBit) {
    Fields f;
    vex::TfEDID& e = f.E();
    // With offset 30 the video block starts at image byte 132.
    e.offset->SetText("30");
    e.TN_SVD->SetText("2");
    Fields::Pick(*e.VIDC, 4);
    e.CheckBox25->SetChecked(true);
    e.UpDown1->Click(UpDownButton::Up);
    // Header 0x42 is tag 2 shifted up five bits plus length 2; 0x84 is the native bit 0x80 plus
    // VIC 4.
    EXPECT_EQ(f.Image()[132], 0x42);
    EXPECT_EQ(f.Image()[133], 0x84);
    EXPECT_EQ(e.N_SVD->Text(), "2");
    // N_SVD stops at TN_SVD, so a second Up stays on entry 2.
    e.UpDown1->Click(UpDownButton::Up);
    EXPECT_EQ(e.N_SVD->Text(), "2");
    // A user pick stores at once into the current SVD, byte 134, and the native box toggles 0x80
    // on and off.
    Fields::Pick(*e.VIDC, 16);
    EXPECT_EQ(f.Image()[134], 16);
    e.CheckBox25->SetChecked(true);
    EXPECT_EQ(f.Image()[134], 0x90);
    e.CheckBox25->SetChecked(false);
    EXPECT_EQ(f.Image()[134], 16);
    // Set from the code, the combo stores nothing.
    e.VIDC->SetItemIndex(5);
    // Only user picks store; SetItemIndex from code must leave byte 134 unchanged.
    EXPECT_EQ(f.Image()[134], 16);
    EXPECT_EQ(f.Messages(), std::vector<std::string>{});
}

TEST(CeaLists, SadStoreAndShowRules) {
    Fields f;
    vex::TfEDID& e = f.E();
    Fields::Pick(*e.cbAFC, 2);  // TN_SAD 0: nothing, not even the enables
    EXPECT_FALSE(e.max_br->Enabled());
    EXPECT_EQ(f.Image()[133], 0);
    // Three SVDs put the audio header at 136 and SAD 2 at 140 to 142.
    e.offset->SetText("30");
    e.TN_SVD->SetText("3");
    e.TN_SAD->SetText("2");
    e.N_SAD->SetText("2");
    e.max_br->SetText("643");
    Fields::Pick(*e.cbAFC, 2);
    // 0x10 is format 2 shifted left three with channel field 0; 643 / 8 truncates to 80, which
    // shows back as 640.
    EXPECT_EQ(Bytes(f.Image().begin() + 140, f.Image().begin() + 143), (Bytes{0x10, 0x00, 80}));
    EXPECT_EQ(e.max_br->Text(), "640");
    EXPECT_TRUE(e.max_br->Enabled());
    // Format 2 enables the bit-rate field and disables CheckBox35.
    EXPECT_FALSE(e.CheckBox35->Enabled());
    e.max_br->SetText("2040");
    // Channel item 5 gives 0x15, and 2040 / 8 = 255 fills the third byte.
    Fields::Pick(*e.cbMax_chn, 5);
    EXPECT_EQ(Bytes(f.Image().begin() + 140, f.Image().begin() + 143), (Bytes{0x15, 0x00, 0xFF}));
    Fields::Pick(*e.cbAFC, 10);
    EXPECT_FALSE(e.max_br->Enabled() || e.CheckBox35->Enabled());
    Fields::Pick(*e.cbAFC, 1);
    EXPECT_TRUE(e.CheckBox35->Enabled());
    e.RateBoxes[0]->SetChecked(true);
    e.CheckBox37->SetChecked(true);
    e.UpDown2->Click(UpDownButton::Down);
    // The Down click stores SAD 2 and rewrites the audio header as tag 1 with length 6.
    EXPECT_EQ(f.Image()[136], 0x26);
    EXPECT_EQ(Bytes(f.Image().begin() + 140, f.Image().begin() + 143), (Bytes{0x0D, 0x40, 0x01}));
    EXPECT_EQ(e.N_SAD->Text(), "1");
    // The VTC switch keeps the video block's room.
    e.VTC->SetText("0");
    // With VTC 0, GUI to BIN leaves bytes 132 to 135 as put, yet the audio header stays at 136.
    f.Put(132, {0xAB, 0xAB, 0xAB, 0xAB});
    e.GtoBClick();
    EXPECT_EQ(Bytes(f.Image().begin() + 132, f.Image().begin() + 137), (Bytes{0xAB, 0xAB, 0xAB, 0xAB, 0x26}));
    // Set from the code, the format combo stores nothing.
    const uint8_t sad = f.Image()[137];
    // Like the VIC combo, the format combo stores only on a user pick.
    e.cbAFC->SetItemIndex(7);
    EXPECT_EQ(f.Image()[137], sad);
    EXPECT_EQ(f.Messages(), std::vector<std::string>{});
}

TEST(CeaLists, BinToGuiReLaysAndCountsWhatItFinds) {
    Fields f;
    vex::TfEDID& e = f.E();
    e.TN_VSDB->SetText("9");  // no vendor block below: back to 0
    // The extension holds d = 19 with audio (0x23), video (0x42), speaker (0x82) and vendor (0x64)
    // blocks in that order.
    f.Put(128, {0x02, 0x03, 19, 0x00, 0x23, 0x09, 0x07, 0x07, 0x42, 0x10, 0x04, 0x82, 0x01, 0x00, 0x64, 0x03, 0x0C, 0x00, 0x20});
    e.BtoGClick();
    // BIN to GUI writes the blocks back as video, audio, speaker, vendor, with the bytes of each
    // unchanged.
    EXPECT_EQ(Bytes(f.Image().begin() + 132, f.Image().begin() + 146),
              (Bytes{0x42, 0x10, 0x04, 0x23, 0x09, 0x07, 0x07, 0x82, 0x01, 0x00, 0x64, 0x03, 0x0C, 0x00}));
    EXPECT_EQ(e.TN_SADB->Text(), "2");
    EXPECT_EQ(e.TN_VSDB->Text(), "4");
    // The vendor payload after the three identifier bytes 03 0C 00 begins with 0x20.
    EXPECT_EQ(e.VendorEdits[0]->Text(), "20");
    // SAD byte 0x09 >> 3 gives format 1.
    EXPECT_EQ(e.cbAFC->ItemIndex(), 1);
    EXPECT_TRUE(e.CheckBox35->Enabled() && e.CheckBox35->Checked());
    e.GtoBClick();  // no speaker block: the vendor block takes its place
    EXPECT_EQ(Bytes(f.Image().begin() + 139, f.Image().begin() + 144), (Bytes{0x64, 0x03, 0x0C, 0x00, 0x20}));
}

TEST(EdidRefusals, EachShowsItsMessageAndLeavesTheImageAlone) {
    struct Case {
        const char* name;
        std::function<void(Fields&)> act;
        std::string message;
    };
    // Builds an action that types text into the chosen field and then runs the store that reads
    // it.
    auto typeAnd = [](ui::Edit* (*field)(vex::TfEDID&), const char* text, std::function<void(vex::TfEDID&)> then) {
        return [=](Fields& f) {
            field(f.E())->SetText(text);
            then(f.E());
        };
    };
    auto gtob = [](vex::TfEDID& e) { e.GtoBClick(); };
    auto svdUp = [](vex::TfEDID& e) { e.UpDown1->Click(UpDownButton::Up); };
    auto sadUp = [](vex::TfEDID& e) { e.UpDown2->Click(UpDownButton::Up); };
    const Case cases[] = {
        {"week", typeAnd([](auto& e) { return e.week; }, "1x", gtob), "'1x' is not a valid integer value"},
        {"gamma", typeAnd([](auto& e) { return e.gamma; }, "2,2", gtob), "'2,2' is not a valid floating point value"},
        {"offset", typeAnd([](auto& e) { return e.offset; }, "256", gtob), "'256' is not a number from 0 to 255"},
        {"ext_tag", typeAnd([](auto& e) { return e.ext_tag; }, "-1", gtob), "'-1' is not a number from 0 to 255"},
        {"num_native", typeAnd([](auto& e) { return e.num_native; }, "16", gtob), "'16' is not a number from 0 to 15"},
        {"TN_SVD", typeAnd([](auto& e) { return e.TN_SVD; }, "32", svdUp), "'32' is not a number from 0 to 31"},
        {"N_SVD", typeAnd([](auto& e) { return e.N_SVD; }, "0", svdUp), "'0' is not a number from 1 to 31"},
        {"TN_SAD", typeAnd([](auto& e) { return e.TN_SAD; }, "11", sadUp), "'11' is not a number from 0 to 10"},
        {"N_SAD", typeAnd([](auto& e) { return e.N_SAD; }, "11", sadUp), "'11' is not a number from 1 to 10"},
        {"TN_VSDB", typeAnd([](auto& e) { return e.TN_VSDB; }, "32", gtob), "'32' is not a number from 0 to 31"},
        {"max_br", [](Fields& f) {
             // SetItemIndex from code does not store, so the refusal comes only from the Up click
             // reading max_br.
             f.E().TN_SAD->SetText("1");
             f.E().cbAFC->SetItemIndex(2);
             f.E().max_br->SetText("2041");
             f.E().UpDown2->Click(UpDownButton::Up);
         }, "'2041' is not a number from 0 to 2040"},
        {"num_st", [](Fields& f) {
             f.Base().rgDTS->SetItemIndex(5);
             f.Base().num_st->SetText("15");
             f.Base().UpDown3->Click(UpDownButton::Up);
         }, "'15' is not a number from 9 to 14"},
        {"blocks need room", [](Fields& f) {
             // Five SVDs need a 4-byte header plus 1 + 5 bytes, 10 in all, so offset 9 is refused.
             f.E().TN_SVD->SetText("5");
             f.E().offset->SetText("9");
             f.E().UpDown1->Click(UpDownButton::Up);
         }, "The data blocks need a Byte number offset of at least 10."},
        {"blocks need room at GUI to BIN", [](Fields& f) {
             // A three-byte vendor payload needs 4 + 1 + 3 = 8 bytes.
             f.E().TN_VSDB->SetText("3");
             f.E().offset->SetText("3");
             f.E().GtoBClick();
         }, "The data blocks need a Byte number offset of at least 8."},
        {"fields behind", [](Fields& f) {
             // The EEPROM gets the current image, so Read EEPROM leaves the image unchanged but
             // marks the fields as older than the image.
             std::copy(f.Image().begin(), f.Image().end(), f.board.edidEeprom.Data().begin());
             f.E().ReadEEClick();
             Fields::Pick(*f.Base().cbDesAdd, 1);
             EXPECT_EQ(f.Base().cbDesAdd->ItemIndex(), 0);
         }, "The fields show an earlier image: press BIN to GUI first."},
        {"fields behind, arrows", [](Fields& f) {
             std::copy(f.Image().begin(), f.Image().end(), f.board.edidEeprom.Data().begin());
             f.E().ReadEEClick();
             f.E().TN_SVD->SetText("1");
             f.E().UpDown1->Click(UpDownButton::Up);
         }, "The fields show an earlier image: press BIN to GUI first."},
    };
    // Each case starts with the fields and image in step at offset 30, so only the case's own
    // refusal can produce a message.
    for (const Case& c : cases) {
        Fields f;
        f.E().offset->SetText("30");
        f.E().GtoBClick();  // the image as these fields give it
        const auto before = f.Image();
        f.ClearLogs();
        c.act(f);
        EXPECT_EQ(f.Messages(), std::vector<std::string>{c.message}) << c.name;
        // A refusal must leave every byte of the image as it was.
        EXPECT_EQ(f.Image(), before) << c.name;
    }
}

}  // namespace
