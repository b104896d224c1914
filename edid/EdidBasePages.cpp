// "EDID": the base block's field pages ("Vendor ID/Version", "Display
// Parameter/Color", "Standard Timing", "Descriptor/Checksum") and their
// fields both ways, bytes 8 to 53.

#include <QString>
#include <algorithm>

#include "edid/DescriptorEditor.h"
#include "edid/EdidWindow.h"
#include "edid/FieldControls.h"
#include "edid/FieldText.h"
#include "edid/codec/EdidFields.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/ControlBuilders.h"
#include "ui/Conversions.h"
#include "ui/Edit.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/Panel.h"
#include "ui/RadioGroup.h"
#include "platform/AsciiText.h"

namespace vex {

namespace {


// Captions for the 17 established timing check boxes, in bit order: entry i is bit 7 - i % 8 of
// byte 35 + i / 8, so entries 0-15 fill bytes 35 and 36 and entry 16 is bit 7 of byte 37.
const char* const kEstablishedTimings[17] = {
    "720 x 400 @ 70 Hz",  "720 x 400 @ 88 Hz",  "640 x 480 @ 60 Hz",   "640 x 480 @ 67 Hz",  "640 x 480 @ 72 Hz",
    "640 x 480 @ 75 Hz",  "800 x 600 @ 56 Hz",  "800 x 600 @ 60 Hz",   "800 x 600 @ 72 Hz",  "800 x 600 @ 75 Hz",
    "832 x 624 @ 75 Hz",  "1024 x 768 @ 87 Hz", "1024 x 768 @ 60 Hz",  "1024 x 768 @ 70 Hz", "1024 x 768 @ 75 Hz",
    "1280 x 1024 @ 75 Hz", "1152 x 870 @ 75 Hz",
};


// The low five bits of the edit's first character; 0 when it is empty.
uint32_t LetterCode(const ui::Edit& edit) {
    const QString text = QString::fromUtf8(edit.Text());
    // Only the first UTF-16 unit counts and case is lost: "A" (65) and "a" (97) both give 1, and
    // "AB" gives the same as "A".
    return text.isEmpty() ? 0 : text[0].unicode() & 31;
}

// A single-bit mask or nothing; for example Bit(true, 7) is 0x80 and Bit(false, 7) is 0.
uint8_t Bit(bool on, int bit) { return on ? static_cast<uint8_t>(1 << bit) : 0; }

}  // namespace

void TfEDID::BuildVendorPage(ui::TabSheet& page) {
    // The fields' column clears the longest label.
    ui::Label* nameLabel = ui::NewLabel(&page, "ID Manufacturer Name(3 Characters)", 8, 12);
    // With a short label the column stays at 230; with a longer one it moves to 6 px past the
    // label's right edge. labelWidth then makes the row labels starting at x 8 reach that column,
    // so every row's edit lines up under the letter fields.
    const int column = std::max(230, nameLabel->geometry().right() + 6);
    const int labelWidth = column - 8;
    // The three letter edits share the one label above, sit 28 px apart and start as "A", "B" and
    // "C".
    ID_name1 = LabelledEdit(&page, "", column, 8, 0, 24, "A");
    ID_name2 = LabelledEdit(&page, "", column + 28, 8, 0, 24, "B");
    ID_name3 = LabelledEdit(&page, "", column + 56, 8, 0, 24, "C");
    // Qt's buddy gives the shared label's keyboard focus to the first letter.
    nameLabel->setBuddy(ID_name1);
    int letter = 0;
    // The three edits share one visible label, so each gets its own numbered accessible name, 1 to
    // 3.
    for (ui::Edit* edit : {ID_name1, ID_name2, ID_name3})
        edit->setAccessibleName(QString("ID Manufacturer Name character %1").arg(++letter));
    ID_code1 = LabelledEdit(&page, "ID Product code(2 Bytes)", 8, 8 + kRow, labelWidth, 60, "55AA");
    ID_SN = LabelledEdit(&page, "ID Serial Number(4 Bytes)", 8, 8 + 2 * kRow, labelWidth, 80, "00000000");
    week = LabelledEdit(&page, "Week of Manufacture(1-53)", 8, 8 + 3 * kRow, labelWidth, 60, "1");
    year = LabelledEdit(&page, "Year of Manufacture", 8, 8 + 4 * kRow, labelWidth, 60, "2006");
    version = LabelledEdit(&page, "EDID Version", 8, 8 + 5 * kRow, labelWidth, 60, "1");
    revision = LabelledEdit(&page, "EDID Revision", 8, 8 + 6 * kRow, labelWidth, 60, "3");
    max_h = LabelledEdit(&page, "Max. H image size", 8, 8 + 7 * kRow, labelWidth, 60, "120");
    ui::NewLabel(&page, "cm", max_h->geometry().right() + 5, 11 + 7 * kRow);
    max_v = LabelledEdit(&page, "Max. V image size", 8, 8 + 8 * kRow, labelWidth, 60, "100");
    ui::NewLabel(&page, "cm", max_v->geometry().right() + 5, 11 + 8 * kRow);
    gamma = LabelledEdit(&page, "Gamma", 8, 8 + 9 * kRow, labelWidth, 60, "2.2");

    cbSignal = ui::NewComboBox(&page, {"Analog", "Digital"}, 400, 8, 100);
    ui::PutAfterLabel(*ui::NewLabel(&page, "Signal ", 340, 12), *cbSignal);
    // Encode sets bit 7 of byte 20 for any index of 1 or more, so Analog is the cleared bit.
    cbSignal->SetItemIndex(0);
    // Its item index goes to bits 6-5 of byte 20.
    rgSig_Lel = new ui::RadioGroup(&page);
    rgSig_Lel->SetCaption("Signal Level Standard");
    rgSig_Lel->SetItems({"0.700 , 0.300", "0.714 , 0.286", "1.000 , 0.400", "0.700 , 0.000"});
    rgSig_Lel->SetBounds(340, 36, 190, 100);
    // These five boxes are bits 4 to 0 of byte 20, in top-to-bottom order.
    cbSetup = ui::NewCheckBox(&page, "setup", 540, 36, 200);
    cbSS = ui::NewCheckBox(&page, "separate sync. supported", 540, 58, 210);
    cbCS = ui::NewCheckBox(&page, "composite sync. supported", 540, 80, 210);
    cbSOG = ui::NewCheckBox(&page, "SOG supported", 540, 102, 210);
    cbSerration = ui::NewCheckBox(&page, "serration of VS pulse reuired", 540, 124, 210);

    // Bits 7 to 5 of byte 24; rgDis_Typ is bits 4-3 and the three boxes below are bits 2 to 0.
    cbStandby = ui::NewCheckBox(&page, "Stand-by", 340, 150, 120);
    cbSuspend = ui::NewCheckBox(&page, "Suspend", 340, 172, 120);
    cbActive_off = ui::NewCheckBox(&page, "Active off", 340, 194, 120);
    rgDis_Typ = new ui::RadioGroup(&page);
    rgDis_Typ->SetCaption("Display Type");
    rgDis_Typ->SetItems({"Monochrome / grayscale display", "R/G/B color display", "Non R/G/B  multicolor display",
                         "Undefined"});
    rgDis_Typ->SetBounds(470, 150, 280, 110);
    cbColor_space = ui::NewCheckBox(&page, "Standard default color space", 340, 270, 250);
    cbPT = ui::NewCheckBox(&page, "Preferred timing mode", 340, 292, 250);
    cbGTF = ui::NewCheckBox(&page, "GTF supported", 340, 314, 250);
}

void TfEDID::BuildDisplayPage(ui::TabSheet& page) {
    auto* chroma = ui::NewGroupBox(&page, "Fractional Number", 8, 8, 250, 220);
    // Pointers to the members, so the loop assigns the member edits; the red, green, blue, white
    // order is the byte order encode and decode use.
    ui::Edit** coordinates[8] = {&Rxhex, &Ryhex, &Gxhex, &Gyhex, &Bxhex, &Byhex, &Wxhex, &Wyhex};
    const char* const captions[8] = {"Red_x", "Red_y", "Green_x", "Green_y", "Blue_x", "Blue_y", "White_x", "White_y"};
    for (int i = 0; i < 8; ++i) *coordinates[i] = LabelledEdit(chroma, captions[i], 8, 20 + i * kRow, 80, 120, "0.3");

    auto* established = ui::NewGroupBox(&page, "Established Timing", 266, 8, 486, 220);
    // Nine boxes per column: index i goes to column i / 9 and row i % 9, so entry 9, "800 x 600 @
    // 75 Hz", opens the second column at x 248, y 18.
    for (size_t i = 0; i < EstablishedTimings.size(); ++i) {
        EstablishedTimings[i] = ui::NewCheckBox(established, kEstablishedTimings[i], 8 + static_cast<int>(i / 9) * 240,
                                                18 + static_cast<int>(i % 9) * 22, 230);
    }
}

void TfEDID::BuildStandardTimingPage(ui::TabSheet& page) {
    // Panels 1 and 2 sit on "Display Parameter/Color", 3 to 8 here.
    for (int n = 0; n < 8; ++n) {
        QWidget* parent = n < 2 ? static_cast<QWidget*>(Pages[3]) : static_cast<QWidget*>(&page);
        // k is the panel's place on its own page. Panels 1 and 2 take k 0 and 1 in one row at y
        // 236, just below the display page's groups, which end at 228. Panels 3 to 8 take k 0 to 5
        // in three columns and two rows; for example n 5 gives k 3, at x 8, y 208.
        const int k = n < 2 ? n : n - 2;
        const int left = 8 + (k % 3) * 250, top = n < 2 ? 236 : 8 + (k / 3) * 200;
        ui::Panel* panel = CaptionedPanel(parent, "Standard Timing Identification " + std::to_string(n + 1), left, top,
                                          244, n < 2 ? 170 : 192);
        const size_t i = static_cast<size_t>(n);
        STHn[i] = LabelledEdit(panel, "H active pixels", 6, 26, 110, 60, "256");
        STRn[i] = LabelledEdit(panel, "Refresh Rate(Hz)", 6, 26 + kRow, 110, 60, "61");
        // Panels share a page: each field carries its panel's number.
        const QString number = QString::number(n + 1);
        STHn[i]->setAccessibleName("Standard Timing " + number + " H active pixels");
        STRn[i]->setAccessibleName("Standard Timing " + number + " Refresh Rate(Hz)");
        rgARn[i] = new ui::RadioGroup(panel);
        rgARn[i]->SetCaption("Image Aspect Ratio");
        rgARn[i]->SetItems({" 1 : 1", " 4 : 3", " 5 : 4", "16 : 9"});
        rgARn[i]->SetColumns(2);
        rgARn[i]->SetBounds(6, 78, 230, n < 2 ? 86 : 100);
        // No aspect ratio chosen would encode as item 0 anyway; this shows that choice.
        rgARn[i]->SetItemIndex(0);
    }
}

void TfEDID::BuildDescriptorPage(ui::TabSheet& page) {
    // The four items name the byte ranges of the base block's descriptor slots, each 18 bytes from
    // 0x36.
    Descriptor = std::make_unique<DescriptorEditor>(&page, std::vector<std::string>{"36~47(Hex) , first Descriptor", "48~59(Hex) , second Descriptor",
                                              "5A~6B(Hex) , third Descriptor", "6C~7D(Hex) , fourth Descriptor"});
    // false wires the base block's handlers, which act on this editor and EdidImage.BaseSlot.
    WireDescriptorEditor(*Descriptor, false);
    ext_flag = LabelledEdit(&page, "Extention Flag", 8, 350, 100, 40, "00");
    auto* box = ui::NewGroupBox(&page, "Checksum(00h~7Fh)", 236, 342, 300, 48);
    checksum = LabelledEdit(box, "Checksum", 8, 18, 66, 40, "00");
    cbCKSUM = ui::NewCheckBox(box, "Auto-generate Enable", 130, 20, 160);
    // While this is checked, GUI to BIN computes byte 127 and ignores the Checksum field.
    cbCKSUM->SetChecked(true);
}

// Writes bytes 8 to 53 of the image in byte order and leaves the header bytes and the descriptor
// slots alone. A field that throws stops it partway, so the bytes before that field already hold
// their new values.
void TfEDID::EncodeBaseFields() {
    auto& data = EdidImage.Data;
    const auto id = edid::EncodeManufacturerId(LetterCode(*ID_name1), LetterCode(*ID_name2), LetterCode(*ID_name3));
    data[8] = id[0];
    data[9] = id[1];
    // Little-endian: the default "55AA" is 0x55AA, so byte 10 gets 0xAA and byte 11 gets 0x55.
    // Decode puts the text back high byte first.
    const uint32_t product = HexField(*ID_code1, 4);
    data[10] = Low8(product);
    data[11] = Low8(product >> 8);
    // Low byte first: "12345678" fills bytes 12 to 15 with 78, 56, 34, 12.
    const uint32_t serial = HexField(*ID_SN, 8);
    for (int i = 0; i < 4; ++i) data[12 + static_cast<size_t>(i)] = Low8(serial >> (8 * i));
    data[16] = Low8(IntField(*week));
    // The year is stored as an offset from 1990: the default 2006 becomes 16.
    data[17] = Low8(static_cast<int64_t>(IntField(*year)) - 1990);
    data[18] = Low8(IntField(*version));
    data[19] = Low8(IntField(*revision));
    // An empty selection (-1) counts as item 0. For example, Digital with level item 2 and setup
    // checked gives 0x80 | 0x40 | 0x10 = 0xD0.
    data[20] = static_cast<uint8_t>(Bit(cbSignal->ItemIndex() >= 1, 7) | (std::max(rgSig_Lel->ItemIndex(), 0) & 3) << 5 |
                                    Bit(cbSetup->Checked(), 4) | Bit(cbSS->Checked(), 3) | Bit(cbCS->Checked(), 2) |
                                    Bit(cbSOG->Checked(), 1) | Bit(cbSerration->Checked(), 0));
    data[21] = Low8(IntField(*max_h));
    data[22] = Low8(IntField(*max_v));
    // Gamma is stored in hundredths minus 100: "2.2" reads as 220 and is stored as 120.
    data[23] = Low8(ui::ReadScaledDecimal(gamma->Text(), 100).value - 100);
    // For example, "R/G/B color display" (item 1) with only GTF checked gives 1 << 3 | 1 = 0x09.
    data[24] = static_cast<uint8_t>(Bit(cbStandby->Checked(), 7) | Bit(cbSuspend->Checked(), 6) |
                                    Bit(cbActive_off->Checked(), 5) | (std::max(rgDis_Typ->ItemIndex(), 0) & 3) << 3 |
                                    Bit(cbColor_space->Checked(), 2) | Bit(cbPT->Checked(), 1) | Bit(cbGTF->Checked(), 0));

    // Chromaticity: red and green into 27-30 and 25, blue and white into
    // 31-34 and 26.
    const ui::Edit* coordinates[8] = {Rxhex, Ryhex, Gxhex, Gyhex, Bxhex, Byhex, Wxhex, Wyhex};
    // Each coordinate is read in 1024ths and split. Its high part goes to bytes 27 to 34 in edit
    // order, and its two low bits are packed into byte 25 (red, green) or 26 (blue, white). Slot k
    // of a group takes bits 7-6 down to 1-0, so Red_x lands in bits 7-6 of byte 25 and White_y in
    // bits 1-0 of byte 26.
    for (size_t group = 0; group < 2; ++group) {
        uint8_t low = 0;
        for (size_t k = 0; k < 4; ++k) {
            const size_t i = group * 4 + k;
            const auto parts = edid::SplitTenBits(ui::ReadScaledDecimal(coordinates[i]->Text(), 1024).value);
            data[27 + i] = parts.high;
            low = static_cast<uint8_t>(low | parts.low2 << (6 - 2 * k));
        }
        data[25 + group] = low;
    }

    // Box byte * 8 + k goes to bit 7 - k, which matches the caption table's order.
    for (size_t byte = 0; byte < 2; ++byte) {
        uint8_t bits = 0;
        for (size_t k = 0; k < 8; ++k) bits = static_cast<uint8_t>(bits | Bit(EstablishedTimings[byte * 8 + k]->Checked(), 7 - static_cast<int>(k)));
        data[35 + byte] = bits;
    }
    // Bits 6-0 of byte 37, the manufacturer's timings, have no control: kept.
    data[37] = static_cast<uint8_t>((data[37] & 0x7F) | Bit(EstablishedTimings[16]->Checked(), 7));

    // Eight two-byte pairs from byte 38. An unselected aspect ratio counts as item 0.
    for (size_t n = 0; n < 8; ++n) {
        const auto pair = edid::EncodeStandardTiming(IntField(*STHn[n]), IntField(*STRn[n]),
                                                     std::max(rgARn[n]->ItemIndex(), 0), edid::HDivision::Shift);
        data[38 + 2 * n] = pair[0];
        data[39 + 2 * n] = pair[1];
    }
}

// The inverse of EncodeBaseFields for bytes 8 to 53. It only sets controls and never writes the
// image.
void TfEDID::DecodeBaseFields() {
    const auto& data = EdidImage.Data;
    const auto letters = edid::DecodeManufacturerId(data[8], data[9]);
    ID_name1->SetText(std::string(1, letters[0]));
    ID_name2->SetText(std::string(1, letters[1]));
    ID_name3->SetText(std::string(1, letters[2]));
    // Byte 11 is written first so the text reads as the value was typed, for example bytes AA 55
    // show "55AA".
    ID_code1->SetText(platform::HexText(data[11], 2) + platform::HexText(data[10], 2));
    ID_SN->SetText(platform::HexText(data[15], 2) + platform::HexText(data[14], 2) + platform::HexText(data[13], 2) + platform::HexText(data[12], 2));
    week->SetText(std::to_string(data[16]));
    year->SetText(std::to_string(data[17] + 1990));
    version->SetText(std::to_string(data[18]));
    revision->SetText(std::to_string(data[19]));
    // Bit 7 alone gives 0 or 1, choosing Analog or Digital.
    cbSignal->SetItemIndex(data[20] >> 7);
    rgSig_Lel->SetItemIndex((data[20] >> 5) & 3);
    cbSetup->SetChecked(data[20] & 0x10);
    cbSS->SetChecked(data[20] & 0x08);
    cbCS->SetChecked(data[20] & 0x04);
    cbSOG->SetChecked(data[20] & 0x02);
    cbSerration->SetChecked(data[20] & 0x01);
    max_h->SetText(std::to_string(data[21]));
    max_v->SetText(std::to_string(data[22]));
    // A stored 120 shows as (120 + 100) / 100 = 2.2.
    gamma->SetText(DecimalText(static_cast<long double>(data[23] + 100) / 100));
    cbStandby->SetChecked(data[24] & 0x80);
    cbSuspend->SetChecked(data[24] & 0x40);
    cbActive_off->SetChecked(data[24] & 0x20);
    rgDis_Typ->SetItemIndex((data[24] >> 3) & 3);
    cbColor_space->SetChecked(data[24] & 0x04);
    cbPT->SetChecked(data[24] & 0x02);
    cbGTF->SetChecked(data[24] & 0x01);

    ui::Edit* coordinates[8] = {Rxhex, Ryhex, Gxhex, Gyhex, Bxhex, Byhex, Wxhex, Wyhex};
    for (size_t i = 0; i < 8; ++i) {
        // Coordinate i takes its high part from byte 27 + i and its low bits from byte 25 + i / 4,
        // shifted down by 6 - 2 * (i % 4). For example, Blue_y (i 5) reads byte 26 shifted by 4,
        // so bits 5-4. The result shows as a fraction of 1024.
        const uint32_t v = edid::JoinTenBits(data[27 + i], data[25 + i / 4] >> (6 - 2 * (i % 4)));
        coordinates[i]->SetText(DecimalText(static_cast<long double>(v) / 1024));
    }
    // The same bit mapping as encode; entry 16 reads bit 7 of byte 37.
    for (size_t i = 0; i < 17; ++i) EstablishedTimings[i]->SetChecked(data[35 + i / 8] & (0x80 >> (i % 8)));
    for (size_t n = 0; n < 8; ++n) {
        const edid::StandardTiming t = edid::DecodeStandardTiming(data[38 + 2 * n], data[39 + 2 * n]);
        STHn[n]->SetText(std::to_string(t.hActive));
        STRn[n]->SetText(std::to_string(t.refresh));
        // The decoded aspect ratio index selects the radio item directly.
        rgARn[n]->SetItemIndex(t.aspect);
    }
}

}  // namespace vex
