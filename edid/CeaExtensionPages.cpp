// "EDID": the CEA-861 extension's pages ("(EXT)Tag/SVD/SAD", "(EXT)SADB/VSDB"
// and the checksum of "(EXT)Descriptor/Checksum"), its CEA steps of the two
// converters, and the SVD and SAD editors.

#include <algorithm>

#include "edid/DescriptorEditor.h"
#include "edid/EdidWindow.h"
#include "edid/FieldControls.h"
#include "edid/FieldText.h"
#include "edid/codec/EdidChecksum.h"
#include "edid/codec/EdidDataBlocks.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/ControlBuilders.h"
#include "ui/Conversions.h"
#include "ui/Edit.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/ScopedFlag.h"
#include "ui/UpDown.h"
#include "platform/AsciiText.h"

namespace vex {

// The extension's numbers, read and range-checked together, and the layout
// they give.
struct TfEDID::ListCounts {
    // d is the Byte number offset (0-255), written to byte 130 and checked against the layout's
    // needs.
    int d = 0;
    // Tag codes as typed. A block type is laid only when its code equals the fixed code: 2, 1, 4
    // or 3.
    int videoTag = 0, audioTag = 0, speakerTag = 0, vendorTag = 0;
    // Counts from the Total fields: SVDs 0-31, SADs 0-10 and vendor bytes 0-31. Speaker bytes are
    // unranged.
    int svds = 0, sads = 0, speakerBytes = 0, vendorBytes = 0;
    // The numbers of the SVD and SAD shown, 1-31 and 1-10.
    int nSvd = 1, nSad = 1;
    // Block offsets from kCollectionStart, as LayOutDataBlocks gives them.
    edid::DataBlockLayout layout;
};

namespace {

// With "None" as item 0, VIC n sits at VIDC index n for n up to 59.
constexpr int kListedVics = 59;
// cbAFC's items are format codes 0-12 at their own indexes.
constexpr int kListedFormats = 12;
constexpr int kVideoTag = 2, kAudioTag = 1, kSpeakerTag = 4, kVendorTag = 3;

const char* const kVics[kListedVics] = {
    "[01]640x480p@59.9/60     4:3",       "[02]720x480p@59.9/60     4:3",       "[03]720x480p@59.9/60     16:9",
    "[04]1280x720p@59.9/60   16:9",       "[05]1920x1080i@59.9/60  16:9",       "[06]720(1440)x480i@59.9/60  4:3",
    "[07]720(1440)x480i@59.9/60  16:9",   "[08]720(1440)x240p@59.9/60  4:3",    "[09]720(1440)x240p@59.9/60  16:9",
    "[10]2880x480i@59.9/60  4:3",         "[11]2880x480i@59.9/60  16:9",        "[12]2880x240p@59.9/60  4:3",
    "[13]2880x240p@59.9/60  16:9",        "[14]1440x480p@59.9/60  4:3",         "[15]1440x480p@59.9/60  16:9",
    "[16]1920x1080p@59.9/60  16:9",       "[17]720x576p@50     4:3",            "[18]720x576p@50     16:9",
    "[19]1280x720p@50   16:9",            "[20]1920x1080i@50  16:9",            "[21]720(1440)x576i@50  4:3",
    "[22]720(1440)x576i@50  16:9",        "[23]720(1440)x288p@50  4:3",         "[24]720(1440)x288p@50  16:9",
    "[25]2880x576i@50  4:3",              "[26]2880x576i@50  16:9",             "[27]2880x288p@50  4:3",
    "[28]2880x288p@50  16:9",             "[29]1440x576p@50  4:3",              "[30]1440x576p@50  16:9",
    "[31]1920x1080p@50  16:9",            "[32]1920x1080p@23.9/24  16:9",       "[33]1920x1080p@25  16:9",
    "[34]1920x1080p@29.9/30  16:9",       "[35]2880x480p@59.9/60  4:3",         "[36]2880x480p@59.9/60 16:9",
    "[37]2880x576p@50  4:3",              "[38]2880x576p@50  16:9",             "[39]1920x1080i@50  16:9",
    "[40]1920x1080i@100  16:9",           "[41]1280x720p@100   16:9",           "[42]720x576p@100     4:3",
    "[43]720x576p@100     16:9",          "[44]720(1440)x576i@100  4:3",        "[45]720(1440)x576i@100  16:9",
    "[46]1920x1080i@119.9/120  16:9",     "[47]1280x720p@119.9/120   16:9",     "[48]720x480p@119.9/120     4:3",
    "[49]720x480p@119.9/120     16:9",    "[50]720(1440)x480i@119.9/120  4:3",  "[51]720(1440)x480i@119.9/120  16:9",
    "[52]720x576p@200     4:3",           "[53]720x576p@200     16:9",          "[54]720(1440)x576i@200  4:3",
    "[55]720(1440)x576i@200  16:9",       "[56]720x480p@239.8/240     4:3",     "[57]720x480p@239.8/240    16:9",
    "[58]720(1440)x480i@239.8/240   4:3", "[59]720(1440)x480i@239.8/240  16:9",
};


// A combo that starts with no item selected, showing its first item.
ui::ComboBox* ListCombo(QWidget* parent, const std::vector<std::string>& items, int left, int top, int width) {
    ui::ComboBox* combo = ui::NewComboBox(parent, items, left, top, width);
    // The placeholder shows while ItemIndex is -1. That is how a code with no item is shown.
    combo->setPlaceholderText(QString::fromStdString(items.front()));
    return combo;
}

uint8_t BoxBits(const std::array<ui::CheckBox*, 7>& boxes) {
    uint8_t bits = 0;
    for (size_t k = 0; k < boxes.size(); ++k)
        if (boxes[k]->Checked()) bits = static_cast<uint8_t>(bits | 1 << (6 - k));
    return bits;
}

void ShowBoxBits(const std::array<ui::CheckBox*, 7>& boxes, uint8_t bits) {
    // The inverse of BoxBits; bit 7 of bits is ignored.
    for (size_t k = 0; k < boxes.size(); ++k) boxes[k]->SetChecked(bits & (1 << (6 - k)));
}

// The head of a descriptor list's group: its tag code, how many it holds,
// the number of the one shown and that number's arrows.
struct ListHead {
    ui::Edit* tag;
    ui::Edit* total;
    ui::Edit* number;
    ui::UpDown* arrows;
};

ListHead BuildListHead(QWidget* box, int row, const std::string& kind, const std::string& tagCaption, const char* tag,
                       const std::string& range) {
    ListHead head{};
    // Rows sit row pixels apart from y 20: first the tag, then the total, then the uncaptioned
    // number, which shares its row with the arrows.
    head.tag = LabelledEdit(box, tagCaption, 8, 20, 250, 40, tag);
    head.total = LabelledEdit(box, "Total Number of " + kind, 8, 20 + row, 250, 40, "0");
    head.total->setToolTip(QString::fromStdString("(" + range + ")"));
    head.number = LabelledEdit(box, "", 8, 20 + 2 * row, 0, 40, "1");
    head.number->setToolTip(QString::fromStdString("#(" + range + ")"));
    head.number->setAccessibleName(QString::fromStdString(kind + " #"));
    head.arrows = new ui::UpDown(box);
    head.arrows->NameArrows(QString::fromStdString(kind + " #"));
    head.arrows->SetBounds(50, 19 + 2 * row, 17, 24);
    return head;
}

// The number shown after an arrow: one up or down, within 1 .. the list's
// total and its largest number.
int SteppedNumber(int n, ui::UpDownButton button, int total, int largest) {
    // Up stops at both the total and largest, so n 3 with total 3 stays 3. A total of 0 leaves 1.
    // Down stops at 1.
    if (button == ui::UpDownButton::Up && n < largest && n < total) return n + 1;
    if (button == ui::UpDownButton::Down && n > 1) return n - 1;
    return n;
}

// Audio formats 2 to 8 carry a maximum bit rate in their third byte.
bool HasBitRate(int format) { return format >= 2 && format <= 8; }

}  // namespace

// ---- The pages ----

void TfEDID::BuildTagPage(ui::TabSheet& page) {
    ext_tag = LabelledEdit(&page, "Extension Tag", 8, 8, 130, 50, "2");
    rev_n = LabelledEdit(&page, "Revision Number", 8, 8 + kRow, 130, 50, "3");
    offset = LabelledEdit(&page, "Byte number offset", 8, 8 + 2 * kRow, 130, 50, "0");
    cbUnderscan = ui::NewCheckBox(&page, "Support Underscan", 210, 8, 180);
    cbBasic_audio = ui::NewCheckBox(&page, "Support Basic Audio ", 210, 28, 180);
    cb444 = ui::NewCheckBox(&page, "Support YCbCr 4:4:4", 210, 48, 180);
    cb422 = ui::NewCheckBox(&page, "Support YCbCr 4:2:2", 210, 68, 180);
    ui::NewLabel(&page, "Total number of native ", 420, 8);
    ui::NewLabel(&page, "formats described using ", 420, 24);
    ui::NewLabel(&page, "Detailed Timing Descriptor", 420, 40);
    num_native = LabelledEdit(&page, "", 600, 22, 0, 40, "0");
    num_native->setAccessibleName("Total number of native formats described using Detailed Timing Descriptor");

    auto* video = ui::NewGroupBox(&page, "Short Vedio Descriptor", 8, 90, 370, 200);
    // The default tag 2 equals kVideoTag, so the block is laid as soon as SVDs are counted.
    const ListHead svds = BuildListHead(video, kRow, "Short Vedio Descriptor", "Video Tag Code", "2", "1~31");
    VTC = svds.tag;
    TN_SVD = svds.total;
    N_SVD = svds.number;
    UpDown1 = svds.arrows;
    ui::Label* vicLabel = ui::NewLabel(video, "Video Idetification Code", 8, 24 + 3 * kRow);
    // "None" takes index 0, so each listed VIC's index is its own code.
    std::vector<std::string> vics = {"None"};
    vics.insert(vics.end(), std::begin(kVics), std::end(kVics));
    VIDC = ListCombo(video, vics, 8, 20 + 4 * kRow, 300);
    vicLabel->setBuddy(VIDC);
    CheckBox25 = ui::NewCheckBox(video, "Native Format", 8, 24 + 5 * kRow, 200);

    auto* audio = ui::NewGroupBox(&page, "Short Audio Descriptor", 384, 90, 370, 300);
    const ListHead sads = BuildListHead(audio, kRow, "Short Audio Descriptor", "Audio Tag Code", "1", "1~10");
    ATC = sads.tag;
    TN_SAD = sads.total;
    N_SAD = sads.number;
    UpDown2 = sads.arrows;
    ui::Label* formatLabel = ui::NewLabel(audio, "Audio Format Code", 8, 24 + 3 * kRow);
    // The item index is the format code written by StoreSad: Reserved is 0, Linear PCM 1, and so
    // on up to MLP at 12.
    cbAFC = ListCombo(audio,
                      {"Reserved", "Linear PCM", "AC-3", "MPEG1", "MP3", "MPEG2", "AAC", "DTS", "ATRAC",
                       "One Bit Audio", "Dolby Digital+", "DTS-HD", "MLP"},
                      140, 20 + 3 * kRow, 150);
    ui::PutAfterLabel(*formatLabel, *cbAFC);
    ui::Label* channelsLabel = ui::NewLabel(audio, "Max Number of Channels", 8, 24 + 4 * kRow);
    // Index k means k+1 channels; the index itself is the stored 3-bit field.
    cbMax_chn = ListCombo(audio, {"1", "2", "3", "4", "5", "6", "7", "8"}, 160, 20 + 4 * kRow, 60);
    ui::PutAfterLabel(*channelsLabel, *cbMax_chn);
    auto* frequency = ui::NewGroupBox(audio, "Frequency", 8, 20 + 5 * kRow + 4, 170, 150);
    const char* const rates[7] = {"192KHz", "176.4KHz", "96KHz", "88.2KHz", "48KHz", "44.1KHz", "32KHz"};
    // Rate boxes in BoxBits order: 192KHz is bit 6 down to 32KHz at bit 0.
    for (size_t k = 0; k < 7; ++k) RateBoxes[k] = ui::NewCheckBox(frequency, rates[k], 8, 20 + static_cast<int>(k) * 18, 150);
    auto* width = ui::NewGroupBox(audio, "Width", 186, 20 + 5 * kRow + 4, 170, 90);
    // The width boxes are byte 2's bits 2 (24 bit), 1 (20 bit) and 0 (16 bit) of a Linear PCM SAD.
    CheckBox35 = ui::NewCheckBox(width, "24 bit", 8, 18, 150);
    CheckBox36 = ui::NewCheckBox(width, "20 bit", 8, 40, 150);
    CheckBox37 = ui::NewCheckBox(width, "16 bit", 8, 62, 150);
    // Shows byte 2 × 8. The range 0-2040 is 255 × 8.
    max_br = LabelledEdit(audio, "Max bit rate(KHz)", 186, 20 + 9 * kRow, 110, 50, "0");

    UpDown1->OnClick = [this](ui::UpDownButton b) { UpDown1Click(b); };
    VIDC->OnChange = [this] {
        unlistedVic_ = 0;  // the user picked an item
        VIDCChange();
    };
    CheckBox25->OnClick = [this] { CheckBox25Click(); };
    UpDown2->OnClick = [this](ui::UpDownButton b) { UpDown2Click(b); };
    cbAFC->OnChange = [this] {
        // A pick from the list replaces any code above 12 that ShowSad kept.
        unlistedFormat_ = 0;
        cbAFCChange();
    };
    // A channel change goes through the same store as a format change.
    cbMax_chn->OnChange = [this] { cbAFCChange(); };
    // No SAD shown yet: the format-dependent fields wait for a format.
    ApplySadShowRules(0, false);
}

void TfEDID::BuildSpeakerVendorPage(ui::TabSheet& page) {
    auto* speaker = ui::NewGroupBox(&page, "Speaker Allocation", 8, 8, 300, 260);
    SATC = LabelledEdit(speaker, "Speaker Allocation Tag Code", 8, 20, 200, 40, "4");
    TN_SADB = LabelledEdit(speaker, "Total number of bytes(3)", 8, 20 + kRow, 200, 40, "0");
    // Speaker boxes in BoxBits order: RLC/RRC is bit 6 down to FL/FR at bit 0.
    const char* const speakers[7] = {"RLC/RRC", "FLC/FRC", "RC", "RL/RR", "FC", "LFE", "FL/FR"};
    for (size_t k = 0; k < 7; ++k)
        SpeakerBoxes[k] = ui::NewCheckBox(speaker, speakers[k], 8, 74 + static_cast<int>(k) * 22, 150);

    auto* vendor = ui::NewGroupBox(&page, "Vendor Specific", 316, 8, 438, 300);
    VSTC = LabelledEdit(vendor, "Vendor Specific Tag Code", 8, 20, 240, 40, "3");
    TN_VSDB = LabelledEdit(vendor, "Total Number of Vendor Specific Byte", 8, 20 + kRow, 240, 40, "0");
    // Typed most significant byte first; EncodeExtension stores it low byte first.
    reg_id = LabelledEdit(vendor, "IEEE Registration Identifier", 8, 20 + 2 * kRow, 240, 70, "000C03");
    for (size_t k = 0; k < VendorEdits.size(); ++k) {
        // Seven edits per column, 106 pixels apart. Edit j goes to the block's byte 4 + j, after
        // the header and the identifier.
        const int column = static_cast<int>(k / 7), row = static_cast<int>(k % 7);
        VendorEdits[k] = HexEdit(vendor, std::to_string(k + 1), 8 + column * 106, 100 + row * kRow, 24, 30, "00");
        VendorEdits[k]->setAccessibleName(QString("Vendor Specific byte %1").arg(k + 1));
    }
}

void TfEDID::BuildExtDescriptorPage(ui::TabSheet& page) {
    Descriptor_e = std::make_unique<DescriptorEditor>(&page, std::vector<std::string>{"Descriptor 1", "Descriptor 2", "Descriptor 3", "Descriptor 4",
                                                "Descriptor 5", "Descriptor 6"});
    WireDescriptorEditor(*Descriptor_e, true);
    auto* box = ui::NewGroupBox(&page, "Checksum(80h~FFh)", 8, 342, 300, 48);
    checksum1 = HexEdit(box, "Checksum", 8, 18, 66, 40, "00");
    cbCKSUM1 = ui::NewCheckBox(box, "Auto-generate Enable", 130, 20, 165);
    // Checked by default, so EncodeExtension computes byte 255 instead of taking the typed value.
    cbCKSUM1->SetChecked(true);
}

// ---- Reading the lists' numbers ----

int TfEDID::OffsetField() const { return IntFieldIn(*offset, 0, 255); }

// Every field is converted before the layout. The field converters throw ConversionError on a bad
// field, as DecodeExtension's catch shows, so a bad field ends the caller's step before anything
// is written.
TfEDID::ListCounts TfEDID::ReadListCounts() {
    ListCounts c;
    c.d = OffsetField();
    c.videoTag = IntField(*VTC);
    c.audioTag = IntField(*ATC);
    c.speakerTag = IntField(*SATC);
    c.vendorTag = IntField(*VSTC);
    c.svds = IntFieldIn(*TN_SVD, 0, 31);
    c.sads = IntFieldIn(*TN_SAD, 0, 10);
    c.speakerBytes = IntField(*TN_SADB);
    c.vendorBytes = IntFieldIn(*TN_VSDB, 0, 31);
    c.nSvd = IntFieldIn(*N_SVD, 1, 31);
    c.nSad = IntFieldIn(*N_SAD, 1, 10);
    edid::DataBlockCounts counts;
    counts.svds = c.svds;
    counts.sads = c.sads;
    counts.speakerBytes = c.speakerBytes;
    counts.vendorBytes = c.vendorBytes;
    // A block whose tag field differs from its fixed code counts as absent from the layout.
    counts.videoOn = c.videoTag == kVideoTag;
    counts.audioOn = c.audioTag == kAudioTag;
    counts.speakerOn = c.speakerTag == kSpeakerTag;
    counts.vendorOn = c.vendorTag == kVendorTag;
    c.layout = edid::LayOutDataBlocks(counts);
    return c;
}

void TfEDID::CheckBlockRoom(const ListCounts& c) {
    // Blocks laid past the collection would overwrite the descriptor slots.
    if (c.layout.end > 0 && edid::NeededOffset(c.layout) > c.d) {
        throw ui::ConversionError("The data blocks need a Byte number offset of at least " +
                                  std::to_string(edid::NeededOffset(c.layout)) + ".");
    }
}

// ---- SVDs and SADs ----

namespace {

// SAD n (from 1) is three bytes. SAD 1 starts at 133 + audioStart and SAD 2 at 136 + audioStart.
int SadByte(int audioStart, int n) { return 130 + audioStart + 3 * n; }

}  // namespace

void TfEDID::StoreSad(const ListCounts& c) {
    // A shown number beyond the list's count stores nothing.
    if (c.nSad < 1 || c.nSad > c.sads) return;
    auto& data = EdidImage.Data;
    const auto b = static_cast<size_t>(SadByte(c.layout.audio, c.nSad));
    // With no item selected, an unlisted code kept by ShowSad is written back unchanged.
    const int format = cbAFC->ItemIndex() >= 0 ? cbAFC->ItemIndex() : unlistedFormat_;
    // Formats without a bit rate store 0, and their edit is not converted.
    const int rate = HasBitRate(format) ? IntFieldIn(*max_br, 0, 2040) : 0;
    const uint8_t sizes = static_cast<uint8_t>((CheckBox35->Checked() ? 4 : 0) | (CheckBox36->Checked() ? 2 : 0) |
                                               (CheckBox37->Checked() ? 1 : 0));
    // No channel item counts as index 0. EncodeSad also gets whether the format equals the stored
    // one (data[b] >> 3) and the stored byte 2.
    const auto sad = edid::EncodeSad(format, std::max(cbMax_chn->ItemIndex(), 0), BoxBits(RateBoxes), sizes, rate,
                                     format == data[b] >> 3, data[b + 2]);
    std::copy(sad.begin(), sad.end(), data.begin() + static_cast<long>(b));
}

// SVD n is byte n after the video header: bit 7 is native and bits 6-0 are the VIC. For example,
// 0x90 is VIC 16, native.
void TfEDID::ShowSvd(int n) {
    const uint8_t svd = EdidImage.Data[static_cast<size_t>(edid::kCollectionStart + n)];
    const int vic = svd & 0x7F;
    // A VIC above 59 shows no item and is kept, so SvdFromFields writes it back.
    unlistedVic_ = vic > kListedVics ? vic : 0;
    VIDC->SetItemIndex(vic > kListedVics ? -1 : vic);
    // While showing_ is held, CheckBox25Click ignores the click that SetChecked raises.
    ui::ScopedFlag showing(showing_);
    CheckBox25->SetChecked(svd & 0x80);
    FieldsShown(edid::kCollectionStart + n, 1);
}

void TfEDID::ShowSad(int audioStart, int n, bool afterCombo) {
    const auto b = static_cast<size_t>(SadByte(audioStart, n));
    const auto& data = EdidImage.Data;
    // Bits 7-3 are the format and bits 2-0 the channel index. For example, 0x09 is Linear PCM,
    // showing "2" channels.
    const int format = data[b] >> 3;
    unlistedFormat_ = format > kListedFormats ? format : 0;
    cbAFC->SetItemIndex(format > kListedFormats ? -1 : format);
    cbMax_chn->SetItemIndex(data[b] & 7);
    ShowBoxBits(RateBoxes, data[b + 1]);
    ApplySadShowRules(data[b + 2], afterCombo);
    FieldsShown(static_cast<int>(b), 3);
}

void TfEDID::ApplySadShowRules(uint8_t byte2, bool afterCombo) {
    // Keyed on the item index, so an unlisted format (-1) is treated like none: sizes and bit rate
    // are disabled.
    const int format = cbAFC->ItemIndex();
    ui::CheckBox* sizes[3] = {CheckBox35, CheckBox36, CheckBox37};
    auto enableSizes = [&](bool on) {
        for (ui::CheckBox* box : sizes) box->SetEnabled(on);
    };
    if (format <= 0) {
        enableSizes(false);
        max_br->SetEnabled(false);
    } else if (format == 1) {
        enableSizes(true);
        // 4 >> k maps the boxes to bits 2, 1 and 0.
        for (int k = 0; k < 3; ++k) sizes[k]->SetChecked(byte2 & (4 >> k));
        max_br->SetEnabled(false);
    } else if (format <= 8) {
        max_br->SetEnabled(true);
        // For example, byte 2 = 0x10 shows 128.
        max_br->SetText(std::to_string(byte2 * 8));
        enableSizes(false);
    } else {
        // Formats 9-12: after a combo change both are disabled; when shown from the image they are
        // enabled.
        enableSizes(!afterCombo);
        max_br->SetEnabled(!afterCombo);
    }
}

// Does nothing unless FieldsCurrent, the list's tag is its fixed code and the shown number is
// within the count. CheckBlockRoom runs before edit, so a refused offset writes nothing.
void TfEDID::EditList(bool audio, const std::function<void(const ListCounts&)>& edit) {
    Guarded([&] {
        if (!FieldsCurrent()) return;
        const ListCounts c = ReadListCounts();
        const bool listed = audio ? c.audioTag == kAudioTag && c.nSad <= c.sads
                                  : c.videoTag == kVideoTag && c.nSvd <= c.svds;
        if (!listed) return;
        CheckBlockRoom(c);
        edit(c);
    });
}

uint8_t TfEDID::SvdFromFields() const {
    // With no item selected and no kept code, VIC 0 is written.
    const int vic = VIDC->ItemIndex() >= 0 ? VIDC->ItemIndex() : unlistedVic_;
    return static_cast<uint8_t>((vic & 0x7F) | (CheckBox25->Checked() ? 0x80 : 0));
}

// A bit rate that is no number in range refuses the step before anything
// is written.
void TfEDID::CheckBitRate() const {
    // The converted value is discarded; the call is there only so a bad rate is refused.
    if (HasBitRate(cbAFC->ItemIndex())) IntFieldIn(*max_br, 0, 2040);
}

// The shown SVD and the header are stored first, then the number steps and the new SVD is shown
// from the image.
void TfEDID::UpDown1Click(ui::UpDownButton button) {
    EditList(false, [&](const ListCounts& c) {
        StoreFields([&] {
            auto& data = EdidImage.Data;
            data[edid::kCollectionStart] = edid::BlockHeader(kVideoTag, c.svds);
            data[static_cast<size_t>(edid::kCollectionStart + c.nSvd)] = SvdFromFields();
        });
        const int n = SteppedNumber(c.nSvd, button, c.svds, 31);
        N_SVD->SetText(std::to_string(n));
        ShowSvd(n);
    });
}

void TfEDID::VIDCChange() {
    EditList(false, [&](const ListCounts& c) {
        StoreFields([&] {
            uint8_t& svd = EdidImage.Data[static_cast<size_t>(edid::kCollectionStart + c.nSvd)];
            // Keeps the native bit and writes the item index as the VIC. No item writes 0.
            svd = static_cast<uint8_t>((svd & 0x80) | (std::max(VIDC->ItemIndex(), 0) & 0x7F));
        });
    });
}

void TfEDID::CheckBox25Click() {
    if (showing_) return;
    EditList(false, [&](const ListCounts& c) {
        StoreFields([&] {
            uint8_t& svd = EdidImage.Data[static_cast<size_t>(edid::kCollectionStart + c.nSvd)];
            // Only bit 7 of the stored SVD changes.
            svd = static_cast<uint8_t>(CheckBox25->Checked() ? svd | 0x80 : svd & 0x7F);
        });
    });
}

void TfEDID::UpDown2Click(ui::UpDownButton button) {
    EditList(true, [&](const ListCounts& c) {
        // The bit rate is checked before the header is written.
        CheckBitRate();
        StoreFields([&] {
            EdidImage.Data[static_cast<size_t>(edid::kCollectionStart + c.layout.audio)] =
                edid::BlockHeader(kAudioTag, 3 * c.sads);
            StoreSad(c);
        });
        const int n = SteppedNumber(c.nSad, button, c.sads, 10);
        N_SAD->SetText(std::to_string(n));
        ShowSad(c.layout.audio, n, false);
    });
}

void TfEDID::cbAFCChange() {
    EditList(true, [&](const ListCounts& c) {
        StoreFields([&] { StoreSad(c); });
        // The rules read byte 2 back as StoreSad left it, with afterCombo set.
        ApplySadShowRules(EdidImage.Data[static_cast<size_t>(SadByte(c.layout.audio, c.nSad) + 2)], true);
    });
}

// ---- The CEA steps of the converters ----

void TfEDID::EncodeExtension() {
    // Every number is read and checked before the first byte is written.
    const uint8_t tag = Low8(IntFieldIn(*ext_tag, 0, 255));
    const uint8_t revision = Low8(IntFieldIn(*rev_n, 0, 255));
    const uint8_t d = Low8(OffsetField());
    // num_native fills bits 3-0 and the flags fill bits 7-4. For example, 2 native formats with
    // underscan and basic audio give 0xC2.
    const uint8_t support = static_cast<uint8_t>(
        IntFieldIn(*num_native, 0, 15) | (cbUnderscan->Checked() ? 0x80 : 0) | (cbBasic_audio->Checked() ? 0x40 : 0) |
        (cb444->Checked() ? 0x20 : 0) | (cb422->Checked() ? 0x10 : 0));
    const ListCounts c = ReadListCounts();
    CheckBlockRoom(c);
    // The rate is checked only when the audio block will be written.
    if (c.audioTag == kAudioTag && c.sads >= 1) CheckBitRate();

    auto& data = EdidImage.Data;
    data[128] = tag;
    data[129] = revision;
    data[130] = d;
    data[131] = support;
    const size_t at = edid::kCollectionStart;
    // Besides the header, only the shown SVD is written; the others keep what the image held.
    if (c.videoTag == kVideoTag && c.svds >= 1) {
        data[at] = edid::BlockHeader(kVideoTag, c.svds);
        if (c.nSvd <= c.svds) data[at + static_cast<size_t>(c.nSvd)] = SvdFromFields();
    }
    if (c.audioTag == kAudioTag && c.sads >= 1) {
        data[at + static_cast<size_t>(c.layout.audio)] = edid::BlockHeader(kAudioTag, 3 * c.sads);
        StoreSad(c);
    }
    // Laid only with exactly 3 bytes; the last two payload bytes are zeroed.
    if (c.speakerTag == kSpeakerTag && c.speakerBytes == 3) {
        const size_t s = at + static_cast<size_t>(c.layout.speaker);
        data[s] = edid::BlockHeader(kSpeakerTag, 3);
        data[s + 1] = BoxBits(SpeakerBoxes);
        data[s + 2] = 0;
        data[s + 3] = 0;
    }
    if (c.vendorTag == kVendorTag && c.vendorBytes >= 3) {
        const size_t v = at + static_cast<size_t>(c.layout.vendor);
        data[v] = edid::BlockHeader(kVendorTag, c.vendorBytes);
        const uint32_t id = HexField(*reg_id, 6);
        // Low byte first, so 000C03 is stored as 03 0C 00.
        for (size_t k = 0; k < 3; ++k) data[v + 1 + k] = Low8(id >> (8 * k));
        // Payload from byte 4 on: vendorBytes 5 writes edits 0 and 1 to v+4 and v+5.
        for (size_t k = 1; k + 3 <= static_cast<size_t>(c.vendorBytes); ++k)
            data[v + 3 + k] = static_cast<uint8_t>(HexField(*VendorEdits[k - 1], 2));
    }
    // With auto on, the checksum covers bytes 128-254; otherwise the typed byte is stored.
    data[255] = cbCKSUM1->Checked() ? edid::EdidBlockChecksum(std::span<const uint8_t>(data).subspan(128, 127))
                                    : static_cast<uint8_t>(HexField(*checksum1, 2));
}

void TfEDID::DecodeExtension() {
    auto& data = EdidImage.Data;
    ext_tag->SetText(std::to_string(data[128]));
    rev_n->SetText(std::to_string(data[129]));
    offset->SetText(std::to_string(data[130]));
    cbUnderscan->SetChecked(data[131] & 0x80);
    cbBasic_audio->SetChecked(data[131] & 0x40);
    cb444->SetChecked(data[131] & 0x20);
    cb422->SetChecked(data[131] & 0x10);
    num_native->SetText(std::to_string(data[131] & 15));

    const edid::HeldBlocks held = edid::WalkDataBlocks(data);
    // The offsets below are summed from held's sizes in video, audio, speaker, vendor order over
    // the image as RelayDataBlocks leaves it.
    edid::RelayDataBlocks(data, held);
    // A block's length is its header's low 5 bits, or 0 for a type not held.
    auto length = [&](edid::BlockType t) { return held.Held(t) ? held.blocks[t][0] & 31 : 0; };
    // A type the image lacks gets count 0, so no stale block is laid later.
    TN_SVD->SetText(std::to_string(length(edid::kVideoBlock)));
    // For example, an audio length of 7 shows 2 SADs.
    TN_SAD->SetText(std::to_string(length(edid::kAudioBlock) / 3));
    TN_SADB->SetText(std::to_string(length(edid::kSpeakerBlock)));
    TN_VSDB->SetText(std::to_string(length(edid::kVendorBlock)));

    // The current numbers are the user's; one that is no number shows nothing.
    auto current = [](const ui::Edit& edit, int hi) -> int {
        try {
            return IntFieldIn(edit, 1, hi);
        } catch (const ui::ConversionError&) {
            return 0;
        }
    };
    const int videoSize = held.Size(edid::kVideoBlock);
    if (held.Held(edid::kVideoBlock) && current(*N_SVD, 31) > 0) ShowSvd(current(*N_SVD, 31));
    // The audio block starts right after the video block's size.
    if (held.Held(edid::kAudioBlock) && current(*N_SAD, 10) > 0) ShowSad(videoSize, current(*N_SAD, 10), false);
    const int speakerStart = videoSize + held.Size(edid::kAudioBlock);
    if (held.Held(edid::kSpeakerBlock))
        ShowBoxBits(SpeakerBoxes, data[static_cast<size_t>(edid::kCollectionStart + speakerStart + 1)]);
    if (held.Held(edid::kVendorBlock)) {
        const auto v = static_cast<size_t>(edid::kCollectionStart + speakerStart + held.Size(edid::kSpeakerBlock));
        // A block shorter than its identifier may end at the image's end.
        auto byte = [&](size_t i) { return i < data.size() ? data[i] : uint8_t{0}; };
        // Shown most significant first, so bytes 03 0C 00 read 000C03.
        reg_id->SetText(platform::HexText(byte(v + 3), 2) + platform::HexText(byte(v + 2), 2) + platform::HexText(byte(v + 1), 2));
        const int l = length(edid::kVendorBlock);
        // Only edits up to length - 3 are set; the rest keep their text.
        for (int k = 1; k <= l - 3; ++k) VendorEdits[static_cast<size_t>(k - 1)]->SetText(platform::HexText(data[v + 3 + static_cast<size_t>(k)], 2));
    }
    // The stored byte is shown whatever the auto box says.
    checksum1->SetText(platform::HexText(data[255], 2));
}

}  // namespace vex
