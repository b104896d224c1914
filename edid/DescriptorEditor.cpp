/*
 * Builds the controls that edit one EDID descriptor slot and moves values between those controls
 * and the slot's bytes. The constructor lays out two editors at the same place: a detailed-timing
 * editor (thirteen numeric fields, sync type, stereo mode) and a monitor-descriptor editor (header
 * bytes plus one data panel per data type). ShowKind, ShowSync and ShowDataType decide which of
 * them are visible from the radio selections. Store reads the controls and encodes them into a
 * slot. Load decodes a slot, selects the matching kind and data type, and fills the fields. Both
 * rely on the fixed order of the edit vectors and panels set up in BuildMonitor.
 */
#include "edid/DescriptorEditor.h"

#include <QFont>
#include <algorithm>

#include "edid/FieldControls.h"
#include "edid/FieldText.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/ControlBuilders.h"
#include "ui/Conversions.h"
#include "ui/Edit.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/RadioButton.h"
#include "ui/RadioGroup.h"
#include "ui/UpDown.h"
#include "platform/AsciiText.h"

namespace vex {

namespace {


// Thin local alias, so every visibility change in this file goes through ShowField.
void Show(QWidget* w, bool show) { ShowField(w, show); }

// Indexed by the rgDTS item number; its order must match the captions given to rgDTS and the order
// of DataPanels. For example, item 2 ("Monitor Range Limits") puts "FD" into the tag edit.
const char* const kDataTypeTags[8] = {"FF", "FE", "FD", "FC", "FB", "FA", "00", "10"};

// Inverse of kDataTypeTags when a slot is loaded. A tag that matches none of the named tags is
// treated as manufacturer-specified when it is 0x0F or below, and as unused otherwise.
int DataTypeItem(uint8_t tag) {
    switch (tag) {
        case edid::kTagSerialNumber: return DescriptorEditor::kSerialNumberItem;
        case edid::kTagDataString: return DescriptorEditor::kDataStringItem;
        case edid::kTagRangeLimits: return DescriptorEditor::kRangeLimitsItem;
        case edid::kTagName: return DescriptorEditor::kNameItem;
        case edid::kTagColorPoint: return DescriptorEditor::kColorPointItem;
        case edid::kTagStandardTimings: return DescriptorEditor::kStandardTimingsItem;
        default: return tag <= 0x0F ? DescriptorEditor::kManufacturerItem : DescriptorEditor::kUnusedItem;
    }
}

// Reinterprets the bits instead of clamping, so a typed -1 becomes 4294967295 before it is
// encoded.
uint32_t Unsigned(int32_t v) { return static_cast<uint32_t>(v); }

}  // namespace

// Controls are created in this order because ShowKind and ShowSync read the radio groups and touch
// widgets that BuildTiming and BuildMonitor must already have made.
DescriptorEditor::DescriptorEditor(QWidget* parent, const std::vector<std::string>& slotItems) {
    ui::Label* select = ui::NewLabel(parent, " Descriptor  Address  Select ", 8, 8);
    cbDesAdd = ui::NewComboBox(parent, slotItems, 8, 26, 220);
    select->setBuddy(cbDesAdd);
    cbDesAdd->SetItemIndex(0);

    rgDES1 = new ui::RadioGroup(parent);
    rgDES1->SetCaption("Descriptor Type");
    rgDES1->SetItems({"Detailed Timing Descriptor", "Monitor Descriptor"});
    rgDES1->SetBounds(8, 54, 220, 74);
    rgDES1->SetItemIndex(0);

    BuildTiming(parent);
    BuildMonitor(parent);
    ShowKind();
    ShowSync();
    // All five sync boxes show until a sync radio is clicked or a slot loads.
    for (ui::CheckBox* box : {CheckBox18, CheckBox19, CheckBox20, CheckBox21, CheckBox22}) Show(box, true);
}

// Fills Panel26 with the thirteen timing edits, then builds the sync group and the stereo group
// beside it.
void DescriptorEditor::BuildTiming(QWidget* parent) {
    Panel26 = CaptionedPanel(parent, "", 236, 8, 214, 330);
    // Holds a reference to the member pointer, so assigning f.edit in the loop below sets
    // Edit1..Edit13 themselves.
    struct Field {
        ui::Edit*& edit;
        const char* label;
        const char* text;
    };
    Field fields[] = {
        {Edit1, "Pixel clock(Mhz) ", "87.5"},   {Edit2, "Horizontal Active", "256"},
        {Edit3, "Horizontal Blanking", "256"},  {Edit4, "Vertical Active", "256"},
        {Edit5, "Vertical Blanking", "256"},    {Edit6, "H Sync. Offset", "256"},
        {Edit7, "H Sync. Pulse Width", "256"},  {Edit8, "V Sync. Offset", "256"},
        {Edit9, "V Sync. Pulse Width", "256"},  {Edit10, "H Image Size", "256"},
        {Edit11, "V Image Size", "256"},        {Edit12, "Horizontal Border", "256"},
        {Edit13, "Vertical Border", "256"},
    };
    int top = 6;
    for (Field& f : fields) {
        f.edit = LabelledEdit(Panel26, f.label, 6, top, 136, 64, f.text);
        top += kRow;
    }
    // Placed one row below the last edit, because top has already been advanced past it.
    cbInt = ui::NewCheckBox(Panel26, "Interlaced", 6, top + 2, 120);

    GroupBox2 = ui::NewGroupBox(parent, "Sync Signal", 8, 132, 220, 206);
    int y = 18;
    // Four radios stacked 19 pixels apart; their order (AC, BAC, DC, DS) is the sync-type number
    // 0-3 used by StoreTiming and LoadTiming.
    for (auto [radio, caption] : {std::pair{&rbAC, "Analog Composite"}, {&rbBAC, "Bipolar Analog Composite"},
                                  {&rbDC, "Digital Composite"}, {&rbDS, "Digital Separate"}}) {
        *radio = new ui::RadioButton(GroupBox2);
        (*radio)->SetCaption(caption);
        (*radio)->SetBounds(8, y, 200, 19);
        y += 19;
    }
    // Digital Separate is the default, which matches the sync value 3 that StoreTiming falls back
    // to.
    rbDS->SetChecked(true);
    y += 3;
    for (auto [box, caption] : {std::pair{&CheckBox18, "Serrate"}, {&CheckBox19, "On RGB"},
                                {&CheckBox20, "Positive Composite Polarity"}, {&CheckBox21, "Positive V Polarity"},
                                {&CheckBox22, "Positive H Polarity"}}) {
        *box = ui::NewCheckBox(GroupBox2, caption, 8, y, 200);
        y += 19;
    }

    rgStereo = new ui::RadioGroup(parent);
    rgStereo->SetCaption("Stereo Mode");
    rgStereo->SetItems({"Field sequential stereo, right image when stereo sync. = 1",
                        "Field sequential stereo, left image when stereo sync. = 1",
                        "2-way interleaved stereo, right image on even lines",
                        "2-way interleaved stereo, left image on even lines", "4-way interleaved stereo",
                        "side-by-side interleaved stereo", "no stereo"});
    rgStereo->SetBounds(456, 8, 338, 330);
    // The seven long stereo captions are drawn at 80% of the group's font size.
    QFont small = rgStereo->font();
    small.setPointSizeF(small.pointSizeF() * 0.8);
    rgStereo->setFont(small);
    rgStereo->SetItemIndex(edid::kNoStereo);
}

// Panel23 sits at the same origin as Panel26, so ShowKind keeps only one of the two visible. All
// seven data panels below share one rectangle, and ShowDataPanel shows at most one of them.
void DescriptorEditor::BuildMonitor(QWidget* parent) {
    Panel23 = CaptionedPanel(parent, "", 236, 8, 518, 330);
    Edit14 = HexEdit(Panel23, "Flag(2 bytes)", 6, 6, 90, 44, "0000");
    Edit15 = HexEdit(Panel23, "Flag(1 byte)", 160, 6, 80, 28, "00");
    Edit16 = HexEdit(Panel23, "Data Type Tag(1 byte)", 6, 32, 140, 28, "00");
    Edit17 = HexEdit(Panel23, "Flag(1 byte)", 200, 32, 80, 28, "00");
    // The two one-byte flags share a caption; their names say which byte.
    Edit15->setAccessibleName("Flag(1 byte) at byte 2");
    Edit17->setAccessibleName("Flag(1 byte) at byte 4");

    rgDTS = new ui::RadioGroup(Panel23);
    rgDTS->SetCaption("Data Type Select");
    rgDTS->SetItems({"Monitor S/N", "ASCII Data String", "Monitor Range Limits", "Monitor Name", "Color Point",
                     "Standard Timing Identifier", "Manufacturer Specified", "Unused"});
    rgDTS->SetColumns(2);
    rgDTS->SetBounds(6, 60, 504, 96);
    // Starting on the manufacturer item makes the closing ShowDataType put "00" into the tag edit.
    rgDTS->SetItemIndex(kManufacturerItem);

    constexpr int kTop = 162, kWidth = 504, kHeight = 162;
    Panel27 = CaptionedPanel(Panel23, "Monitor S/N(ASCII)", 6, kTop, kWidth, kHeight);
    Edit18 = LabelledEdit(Panel27, "", 6, 26, 0, 200, "00");
    Edit18->setAccessibleName("Monitor S/N(ASCII)");
    Panel28 = CaptionedPanel(Panel23, "ASCII Data String", 6, kTop, kWidth, kHeight);
    Edit19 = LabelledEdit(Panel28, "", 6, 26, 0, 200, "00");
    Edit19->setAccessibleName("ASCII Data String");
    Panel29 = CaptionedPanel(Panel23, "Monitor Name(ASCII)", 6, kTop, kWidth, kHeight);
    Edit20 = LabelledEdit(Panel29, "", 6, 26, 0, 200, "00");
    Edit20->setAccessibleName("Monitor Name(ASCII)");

    GroupBox3 = ui::NewGroupBox(Panel23, "Monitor Range Limit", 6, kTop, kWidth, kHeight);
    const char* const rangeLabels[5] = {"Min. Vertical Rate(Hz)", "Max. Vertical Rate(Hz)", "Min. H Freq.(KHz)",
                                        "Max. H Freq.(KHz)", "Max. Pixel clock(MHz)"};
    // RangeEdits keeps a fixed order: indices 0-4 are the decimal limit fields, and 5-12 are the
    // eight GTF hex bytes. StoreMonitor and LoadMonitor index it by that layout.
    for (int i = 0; i < 5; ++i)
        RangeEdits.push_back(LabelledEdit(GroupBox3, rangeLabels[i], 8, 20 + i * kRow, 150, 60, i == 4 ? "2550" : "00"));
    auto* gtf = ui::NewGroupBox(GroupBox3, "GTF Standard", 240, 16, 250, 124);
    // Two columns of four. The column is i / 4 and the row is i % 4, so byte 5 lands in column 1,
    // row 0.
    for (int i = 0; i < 8; ++i) {
        RangeEdits.push_back(HexEdit(gtf, std::to_string(i + 1), 8 + (i / 4) * 120, 20 + (i % 4) * kRow, 20, 30,
                                     i == 0 ? "00" : i == 1 ? "0A" : "20"));
        RangeEdits.back()->setAccessibleName(QString("GTF Standard byte %1").arg(i + 1));
    }

    GroupBox4 = ui::NewGroupBox(Panel23, "Color Point", 6, kTop, kWidth, kHeight);
    // ColorEdits holds four edits per point in the order index, x, y, gamma, so point p starts at
    // index p * 4.
    for (int point = 0; point < 2; ++point) {
        const int left = 8 + point * 240;
        ColorEdits.push_back(HexEdit(GroupBox4, "Index Number", left, 20, 100, 30, "00"));
        ColorEdits.push_back(LabelledEdit(GroupBox4, "White_x", left, 20 + kRow, 100, 100, "0.3"));
        ColorEdits.push_back(LabelledEdit(GroupBox4, "White_y", left, 20 + 2 * kRow, 100, 100, "0.3"));
        ColorEdits.push_back(LabelledEdit(GroupBox4, "White_Gamma", left, 20 + 3 * kRow, 100, 100, "2.2"));
        // The two points' fields carry the point's number.
        const char* const fields[4] = {"Index Number", "White_x", "White_y", "White_Gamma"};
        for (int k = 0; k < 4; ++k) {
            ColorEdits[ColorEdits.size() - 4 + static_cast<size_t>(k)]->setAccessibleName(
                QString("Color Point %1 %2").arg(point + 1).arg(fields[k]));
        }
    }

    Panel22 = CaptionedPanel(Panel23, "Standard Timing Identification", 6, kTop, kWidth, kHeight);
    ui::NewLabel(Panel22, "Standard Timing Identification", 6, 28);
    ui::NewLabel(Panel22, "#", 200, 28);
    num_st = LabelledEdit(Panel22, "", 212, 25, 0, 30, "9");
    num_st->setAccessibleName("Standard Timing Identification #");
    UpDown3 = new ui::UpDown(Panel22);
    UpDown3->NameArrows("Standard Timing Identification #");
    UpDown3->SetBounds(244, 24, 17, 24);
    ui::NewLabel(Panel22, "(9~14)", 266, 28);
    STH = LabelledEdit(Panel22, "H active pixels", 6, 60, 110, 60, "256");
    STR = LabelledEdit(Panel22, "Refresh Rate(Hz)", 6, 60 + kRow, 110, 60, "61");
    rgAR = new ui::RadioGroup(Panel22);
    rgAR->SetCaption("Aspect Ratio");
    rgAR->SetItems({" 1 : 1", " 4 : 3", " 5 : 4", "16 : 9"});
    rgAR->SetBounds(200, 52, 120, 104);
    rgAR->SetItemIndex(0);

    Panel30 = CaptionedPanel(Panel23, "Manufacturer Specified", 6, kTop, kWidth, kHeight);
    // One hex edit per byte for slot bytes 5 through 17, laid out 38 pixels apart.
    for (int i = 0; i < 13; ++i) {
        ManufacturerEdits.push_back(LabelledEdit(Panel30, "", 6 + i * 38, 30, 0, 34, "00"));
        ManufacturerEdits.back()->setAccessibleName(QString("Manufacturer Specified byte %1").arg(i + 1));
    }
    // Syncs the tag edit and the visible data panel with the default rgDTS item.
    ShowDataType();
}

// The position in this list equals the rgDTS item number. "Unused" (item 7) has no panel, so
// selecting it hides all of them.
std::vector<QWidget*> DescriptorEditor::DataPanels() const {
    return {Panel27, Panel28, GroupBox3, Panel29, GroupBox4, Panel22, Panel30};
}

// Clamps "no selection" (-1) to the first slot.
int DescriptorEditor::ChosenSlot() const { return std::max(cbDesAdd->ItemIndex(), 0); }

void DescriptorEditor::ShowTimingGroups(bool show) {
    for (QWidget* w : {static_cast<QWidget*>(rgStereo), static_cast<QWidget*>(Panel26), static_cast<QWidget*>(GroupBox2)})
        Show(w, show);
}

// An item of -1, or one past the end, hides every data panel.
void DescriptorEditor::ShowDataPanel(int item) {
    const std::vector<QWidget*> panels = DataPanels();
    for (size_t i = 0; i < panels.size(); ++i) Show(panels[i], static_cast<int>(i) == item);
}

// Hides both editors and every data panel.
void DescriptorEditor::HideAll() {
    ShowTimingGroups(false);
    Show(Panel23, false);
    ShowDataPanel(-1);
}

// Item 1 is the monitor descriptor. Any other index, including -1, shows the timing editor.
void DescriptorEditor::ShowKind() {
    if (rgDES1->ItemIndex() == 1) {
        ShowTimingGroups(false);
        Show(Panel23, true);
        ShowDataType();
        return;
    }
    ShowTimingGroups(true);
    Show(Panel23, false);
    ShowDataPanel(-1);
}

// Separate sync is also assumed when no radio is checked. Analog types show Serrate and On RGB;
// Digital Composite shows Serrate and composite polarity; Digital Separate shows the V and H
// polarity boxes. StoreTiming reads exactly these boxes.
void DescriptorEditor::ShowSync() {
    const bool separate = rbDS->Checked() || (!rbAC->Checked() && !rbBAC->Checked() && !rbDC->Checked());
    const bool digitalComposite = rbDC->Checked();
    Show(CheckBox18, !separate);
    Show(CheckBox19, !separate && !digitalComposite);
    Show(CheckBox20, digitalComposite);
    Show(CheckBox21, separate);
    Show(CheckBox22, separate);
}

// With no selection (-1) the tag edit is left unchanged and all data panels are hidden.
void DescriptorEditor::ShowDataType() {
    const int item = rgDTS->ItemIndex();
    if (item >= 0) Edit16->SetText(kDataTypeTags[item]);
    ShowDataPanel(item);
}

// ---- Store ----

void DescriptorEditor::Store(edid::Slot slot) const {
    // An index of 0 or -1 writes a detailed timing; otherwise the monitor-descriptor layout is
    // written.
    if (rgDES1->ItemIndex() <= 0) {
        StoreTiming(slot);
    } else {
        StoreMonitor(slot);
    }
}

void DescriptorEditor::StoreTiming(edid::Slot slot) const {
    // Every field is read before the first byte is written, so a field that
    // is not a number leaves the slot as it was.
    edid::DetailedTiming t;
    // The text is stored scaled by 100, and LoadTiming divides by 100 to show it again. For
    // example, 8750 in the slot shows as 87.5.
    t.pixelClock = static_cast<uint32_t>(ui::ReadScaledDecimal(Edit1->Text(), 100).value);
    uint32_t* fields[] = {&t.hActive,    &t.hBlanking,   &t.vActive,    &t.vBlanking,  &t.hSyncOffset, &t.hSyncWidth,
                          &t.vSyncOffset, &t.vSyncWidth, &t.hImageSize, &t.vImageSize, &t.hBorder,     &t.vBorder};
    const ui::Edit* edits[] = {Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12, Edit13};
    for (size_t i = 0; i < 12; ++i) *fields[i] = Unsigned(IntField(*edits[i]));
    // Defaults to 3 (digital separate) with the V and H polarity boxes as the two flag bits. The
    // branches below override both the sync value and the boxes that supply bit 2 and bit 1.
    int sync = 3;
    bool bit2 = CheckBox21->Checked(), bit1 = CheckBox22->Checked();
    if (rbAC->Checked() || rbBAC->Checked()) {
        sync = rbAC->Checked() ? 0 : 1;
        bit2 = CheckBox18->Checked();
        bit1 = CheckBox19->Checked();
    } else if (rbDC->Checked()) {
        sync = 2;
        bit2 = CheckBox18->Checked();
        bit1 = CheckBox20->Checked();
    }
    t.flags = edid::DetailedTimingFlags(cbInt->Checked(), rgStereo->ItemIndex(), sync, bit2, bit1);
    edid::EncodeDetailedTiming(t, slot);
}

void DescriptorEditor::StoreMonitor(edid::Slot slot) const {
    // A four-digit hex flag is split into high and low bytes. For example, 0x1234 gives slot[0] =
    // 0x12 and slot[1] = 0x34.
    const uint32_t flag = HexField(*Edit14, 4);
    slot[0] = static_cast<uint8_t>((flag / 256) & 0xFF);
    slot[1] = static_cast<uint8_t>(flag % 256);
    slot[2] = static_cast<uint8_t>(HexField(*Edit15, 2));
    slot[3] = static_cast<uint8_t>(HexField(*Edit16, 2));
    slot[4] = static_cast<uint8_t>(HexField(*Edit17, 2));
    // Text payloads follow the literal tag text, not the rgDTS item, so a typed tag decides which
    // ASCII edit is written. Only the exact text "FF", "FE" or "FC" selects one.
    const std::string tag = Edit16->Text();
    if (tag == "FF") edid::WriteDescriptorText(slot, Latin1Bytes(Edit18->Text()));
    if (tag == "FE") edid::WriteDescriptorText(slot, Latin1Bytes(Edit19->Text()));
    if (tag == "FC") edid::WriteDescriptorText(slot, Latin1Bytes(Edit20->Text()));

    // Payload bytes 5-17 are written only for these data types. The text types were handled above,
    // and "Unused" leaves the payload as it was.
    switch (rgDTS->ItemIndex()) {
        case kManufacturerItem:
            for (size_t i = 0; i < 13; ++i) slot[5 + i] = static_cast<uint8_t>(HexField(*ManufacturerEdits[i], 2));
            break;
        case kRangeLimitsItem: {
            // All thirteen bytes are gathered first and copied together, so a field that fails to
            // convert leaves bytes 5-17 untouched.
            uint8_t bytes[13];
            for (size_t i = 0; i < 4; ++i) bytes[i] = Low8(IntField(*RangeEdits[i]));
            // The maximum pixel clock is stored in tens. For example, 2550 becomes 255, and
            // LoadMonitor multiplies by 10 again.
            bytes[4] = Low8(IntField(*RangeEdits[4]) / 10);
            for (size_t i = 5; i < 13; ++i) bytes[i] = static_cast<uint8_t>(HexField(*RangeEdits[i], 2));
            std::copy(std::begin(bytes), std::end(bytes), slot.begin() + 5);
            break;
        }
        case kColorPointItem: {
            struct Point {
                int64_t x, y;
                uint8_t index, gamma;
            } points[2];
            for (int p = 0; p < 2; ++p) {
                const size_t e = static_cast<size_t>(p) * 4;
                // Coordinates are scaled by 1024. LoadMonitor divides by 1024, so the value 307
                // shows as about 0.2998.
                points[p].x = ui::ReadScaledDecimal(ColorEdits[e + 1]->Text(), 1024).value;
                points[p].y = ui::ReadScaledDecimal(ColorEdits[e + 2]->Text(), 1024).value;
                points[p].index = static_cast<uint8_t>(HexField(*ColorEdits[e], 2));
                const ui::ScaledDecimal gamma = ui::ReadScaledDecimal(ColorEdits[e + 3]->Text(), 100);
                // Gamma is stored as (gamma × 100) − 100. For example, "2.2" gives 220 − 100 =
                // 120, and LoadMonitor turns 120 back into (120 + 100) / 100 = 2.2.
                int64_t g = gamma.value - 100;
                // The second point rounds a cut-off fraction above one half up.
                if (p == 1 && gamma.fractionAboveHalf && g >= 0) ++g;
                points[p].gamma = Low8(g);
            }
            for (int p = 0; p < 2; ++p) edid::WriteWhitePoint(slot, p, points[p].x, points[p].y, points[p].index, points[p].gamma);
            edid::WriteColorPointTrailer(slot);
            break;
        }
        case kStandardTimingsItem:
            // Writes only the two bytes of the pair chosen by num_st. Unlike in LoadMonitor, a
            // conversion error from PairNumber is not caught here, so it reaches the caller.
            StorePair(slot, PairNumber());
            break;
        default:
            break;
    }
}

// The range bounds come from edid::kFirstPair and edid::kLastPair, which match the "(9~14)" hint
// in the panel.
int DescriptorEditor::PairNumber() const { return IntFieldIn(*num_st, edid::kFirstPair, edid::kLastPair); }

void DescriptorEditor::StorePair(edid::Slot slot, int pair) const {
    const auto bytes =
        edid::EncodeStandardTiming(IntField(*STH), IntField(*STR), std::max(rgAR->ItemIndex(), 0), edid::HDivision::Divide);
    const auto at = static_cast<size_t>(edid::PairOffset(pair));
    slot[at] = bytes[0];
    slot[at + 1] = bytes[1];
}

// ---- Load ----

void DescriptorEditor::Load(edid::ConstSlot slot) {
    // HoldsDetailedTiming alone picks the layout; the current kind selection is overwritten by the
    // branch taken.
    if (edid::HoldsDetailedTiming(slot)) {
        LoadTiming(slot);
    } else {
        LoadMonitor(slot);
    }
}

// Switches the view to the timing editor before filling it, just as ShowKind does for item 0.
void DescriptorEditor::LoadTiming(edid::ConstSlot slot) {
    rgDES1->SetItemIndex(0);
    ShowTimingGroups(true);
    Show(Panel23, false);
    ShowDataPanel(-1);
    const edid::DetailedTiming t = edid::DecodeDetailedTiming(slot);
    Edit1->SetText(DecimalText(static_cast<long double>(t.pixelClock) / 100));
    const uint32_t fields[] = {t.hActive,    t.hBlanking,   t.vActive,    t.vBlanking,  t.hSyncOffset, t.hSyncWidth,
                               t.vSyncOffset, t.vSyncWidth, t.hImageSize, t.vImageSize, t.hBorder,     t.vBorder};
    ui::Edit* edits[] = {Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9, Edit10, Edit11, Edit12, Edit13};
    for (size_t i = 0; i < 12; ++i) edits[i]->SetText(std::to_string(fields[i]));
    // Bit 7 of the flags is interlace, and bits 2 and 1 are the two sync-dependent bits read
    // below.
    cbInt->SetChecked(t.flags & 0x80);
    rgStereo->SetItemIndex(edid::StereoItemOf(t.flags));
    ui::RadioButton* radios[] = {rbAC, rbBAC, rbDC, rbDS};
    // The radios array uses the same 0-3 sync numbering that StoreTiming produces.
    radios[edid::SyncTypeOf(t.flags)]->SetChecked(true);
    // Called after the radio changes so that the boxes set below are the visible ones. Boxes for
    // other sync types keep their earlier checked state.
    ShowSync();
    const bool bit2 = t.flags & 4, bit1 = t.flags & 2;
    switch (edid::SyncTypeOf(t.flags)) {
        case 0:
        case 1:
            CheckBox18->SetChecked(bit2);
            CheckBox19->SetChecked(bit1);
            break;
        case 2:
            CheckBox18->SetChecked(bit2);
            CheckBox20->SetChecked(bit1);
            break;
        default:
            CheckBox21->SetChecked(bit2);
            CheckBox22->SetChecked(bit1);
            break;
    }
}

// Header bytes 0, 1, 2 and 4 are not read from the slot; their edits are reset to zeros, so a
// later Store writes zeros there.
void DescriptorEditor::LoadMonitor(edid::ConstSlot slot) {
    rgDES1->SetItemIndex(1);
    ShowTimingGroups(false);
    Show(Panel23, true);
    Edit14->SetText("0000");
    Edit15->SetText("00");
    Edit17->SetText("00");
    // Byte 3 is the data-type tag that selects the radio item and the payload layout.
    const int item = DataTypeItem(slot[3]);
    rgDTS->SetItemIndex(item);
    switch (item) {
        case kSerialNumberItem: Edit18->SetText(FromLatin1(edid::ReadDescriptorText(slot))); break;
        case kDataStringItem: Edit19->SetText(FromLatin1(edid::ReadDescriptorText(slot))); break;
        case kNameItem: Edit20->SetText(FromLatin1(edid::ReadDescriptorText(slot))); break;
        case kRangeLimitsItem:
            for (size_t i = 0; i < 4; ++i) RangeEdits[i]->SetText(std::to_string(slot[5 + i]));
            // Byte 9 is the maximum pixel clock in tens. For example, 255 shows as 2550.
            RangeEdits[4]->SetText(std::to_string(slot[9] * 10));
            for (size_t i = 5; i < 13; ++i) RangeEdits[i]->SetText(platform::HexText(slot[5 + i], 2));
            break;
        case kColorPointItem:
            for (int p = 0; p < 2; ++p) {
                const edid::WhitePoint w = edid::ReadWhitePoint(slot, p);
                const size_t e = static_cast<size_t>(p) * 4;
                ColorEdits[e]->SetText(platform::HexText(w.index, 2));
                ColorEdits[e + 1]->SetText(DecimalText(static_cast<long double>(w.x) / 1024));
                ColorEdits[e + 2]->SetText(DecimalText(static_cast<long double>(w.y) / 1024));
                // Undoes StoreMonitor's gamma offset.
                ColorEdits[e + 3]->SetText(DecimalText(static_cast<long double>(w.gamma + 100) / 100));
            }
            break;
        case kStandardTimingsItem:
            // A pair number that is not 9-14 loads no pair.
            try {
                LoadPair(slot, PairNumber());
            } catch (const ui::ConversionError&) {
            }
            break;
        case kManufacturerItem:
            for (size_t i = 0; i < 13; ++i) ManufacturerEdits[i]->SetText(platform::HexText(slot[5 + i], 2));
            break;
        default:
            break;
    }
    // Set after the radio change so that the tag edit shows the slot's actual byte, for example 05
    // for a manufacturer-range tag instead of the table's "00".
    Edit16->SetText(platform::HexText(slot[3], 2));
    ShowDataPanel(item);
}

// Decodes the two bytes at the pair's offset into the H active, refresh and aspect controls. The
// aspect value is used directly as the rgAR item index.
void DescriptorEditor::LoadPair(edid::ConstSlot slot, int pair) {
    const auto at = static_cast<size_t>(edid::PairOffset(pair));
    const edid::StandardTiming t = edid::DecodeStandardTiming(slot[at], slot[at + 1]);
    STH->SetText(std::to_string(t.hActive));
    STR->SetText(std::to_string(t.refresh));
    rgAR->SetItemIndex(t.aspect);
}

}  // namespace vex
