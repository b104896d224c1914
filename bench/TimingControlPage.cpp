/*
 * Builds the timing-control tab and turns its clicks and key presses into timing-controller reads
 * and writes. The constructor lays out seven window panels, the control-byte row and six swap
 * switches, and each control's handler gets its panel, byte or switch number captured in a lambda.
 * Every handler first claims the board through StartBusAction or StartBusActionWithoutNotice and
 * does nothing more when that fails. Reads fill or empty edits and record which ones they emptied
 * in panelNoValue_ or controlNoValue_. Writes pass RefuseNoValue before the bus is touched, so one
 * blank or non-hex edit stops the whole write, and failures reach the user through ShowFailure.
 */
#include "bench/TimingControlPage.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchState.h"
#include "bench/ControlRegisterPage.h"
#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "device/McuHalt.h"
#include "device/RegisterRun.h"
#include "device/TimingController.h"
#include "link/HexText.h"
#include "link/ScalerModels.h"
#include "platform/AsciiText.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/LongestTexts.h"

namespace vex {

namespace {

// Panels sit kPanelWidth + 2 apart, so seven of them span 7 * 114 - 2 = 796 pixels, the width the
// control-byte box reuses.
constexpr int kPanelWidth = 112;
constexpr int kPanelHeight = 232;
// Shown by WriteTconPanel before any bus access, so a bad number leaves the board untouched.
constexpr const char* kBadWindow = "Window number must be a whole number from 0 to 13; nothing was written.";
// A window panel's five edits, in order.
constexpr int kWindowFields = 5;
// Same order as the edit pointers in BuildWindowPanel and the fields in WriteTconPanel, so row 4
// is always CR, the one two-digit edit.
constexpr const char* kWindowCaptions[kWindowFields] = {"VS", "VE", "HS", "HE", "CR"};

// The caption of control byte k's edit: "TC_CTRL3[0x03]".
std::string ControlCaption(int k) { return "TC_CTRL" + std::to_string(k) + "[0x0" + std::to_string(k) + "]"; }

// A switch names a register and bit for each of two cases; RadioGroupClick picks between them by
// whether the bus reports kNoScalerType.
struct SwapBit {
    const char* caption;
    uint8_t registerNoModel;
    uint8_t registerOther;
    uint8_t bitNoModel;
    uint8_t bitOther;
};

// Control byte 3 (port 0x96) without a model, control byte 2 (0x8C) otherwise.
constexpr SwapBit kSwaps[TimingControlPage::kSwapCount] = {
    {"Red/Blue Swap", 0x21, 0x29, 6, 5},   {"Even/Odd Swap", 0x21, 0x29, 7, 6},
    {"MSB/LSB Swap", 0x21, 0x29, 5, 4},    {"Green/Clock Swap", 0x96, 0x8C, 5, 5},
    {"High/Low Bit Swap", 0x96, 0x8C, 1, 1}, {"P/N Swap", 0x96, 0x8C, 0, 0},
};

std::string HexAtLeastTwo(unsigned value) { return platform::HexText(value, 2); }

// The text as a decimal window number 0-13.
std::optional<int> WindowNumber(const std::string& text) {
    int value = 0;
    const char* first = text.data();
    const char* last = first + text.size();
    // from_chars reads plain decimal only: "3a" or " 3" leaves ptr short of last and is refused,
    // while "-1" parses and is then refused by the range check.
    const auto result = std::from_chars(first, last, value);
    if (text.empty() || result.ec != std::errc() || result.ptr != last) return std::nullopt;
    // kWindowCount is 14, so "13" passes and "14" is refused.
    if (value < 0 || value >= TimingController::kWindowCount) return std::nullopt;
    return value;
}

// Every edit is 22 pixels high; maxLength caps the hex digits it takes, which EditValue and
// RefuseNoValue later read back as the edit's width.
ui::Edit* NewEdit(QWidget* parent, int left, int top, int width, int maxLength) {
    auto* edit = new ui::Edit(parent);
    edit->SetMaxLength(maxLength);
    edit->SetBounds(left, top, width, 22);
    return edit;
}

}  // namespace

TimingControlPage::TimingControlPage(BoardAccess& board, Notices& notices, BenchState& bench,
                                     const ControlRegisterPage& registers, ui::TabSheet& sheet)
    : board_(board),
      notices_(notices),
      bench_(bench),
      registers_(registers),
      tcon_(std::make_unique<TimingController>(board.bus)) {
    // Panels are built before the control row and the switches, whose tops are placed below
    // kPanelHeight.
    for (int p = 0; p < kPanelCount; ++p) BuildWindowPanel(sheet, p);
    BuildControlBytes(sheet);
    BuildSwaps(sheet);
}

TimingControlPage::~TimingControlPage() = default;

void TimingControlPage::BuildWindowPanel(ui::TabSheet& sheet, int p) {
    WindowPanel& panel = panels[static_cast<size_t>(p)];
    // Panel p starts at 8 + p * 114; for p = 6 that is 692.
    auto* box = ui::NewGroupBox(&sheet, "Window", 8 + p * (kPanelWidth + 2), 6, kPanelWidth, kPanelHeight);
    std::vector<std::string> items;
    for (int w = 0; w < TimingController::kWindowCount; ++w) items.push_back(std::to_string(w));
    // Items are "0" .. "13", so item index and window number are the same.
    panel.cbTCON = ui::NewComboBox(box, items, 8, 20, kPanelWidth - 16);
    // Editable, so a typed number can differ from the item index: Read goes by ItemIndex, Write
    // parses the text.
    panel.cbTCON->SetEditable(true);
    // Panel p starts on window p, so the seven panels open on windows 0-6.
    panel.cbTCON->SetItemIndex(p);
    panel.cbTCON->setObjectName(QString("cbTCON%1").arg(p));
    // Seven panels alike: each control carries its panel's number.
    const QString window = QString("Window %1").arg(p + 1);
    panel.cbTCON->setAccessibleName(window);
    // Pointers to the panel's members let the loop store each new edit straight into its field.
    ui::Edit** const edits[] = {&panel.edTCVS, &panel.edTCVE, &panel.edTCHS, &panel.edTCHE, &panel.edTCCR};
    for (int row = 0; row < kWindowFields; ++row) {
        // Rows are 28 pixels apart from 50: VS at 50, and CR at 162, above the buttons at 194.
        const int top = 50 + row * 28;
        *edits[row] = NewEdit(box, 40, top, kPanelWidth - 50, row == 4 ? 2 : 3);
        ui::PutAfterLabel(*ui::NewLabel(box, kWindowCaptions[row], 10, top + 3), **edits[row]);
        (*edits[row])->setAccessibleName(window + " " + kWindowCaptions[row]);
        // FF and FFF size each edit for its largest value, two digits for CR and three for the
        // positions.
        ui::SetLongestTexts(**edits[row], {row == 4 ? "FF" : "FFF"});
    }
    panel.bTCONRead = ui::NewButton(box, "Read", 8, 194, 46);
    panel.bTCONWirte = ui::NewButton(box, "Write", 58, 194, 46);
    panel.bTCONRead->setAccessibleName("Read " + window);
    panel.bTCONWirte->setAccessibleName("Write " + window);
    // p is captured by value so each button acts on its own panel, not on the loop's last value.
    panel.bTCONRead->OnClick = [this, p] { bTCONReadClick(p); };
    panel.bTCONWirte->OnClick = [this, p] { bTCONWirteClick(p); };
}

void TimingControlPage::BuildControlBytes(ui::TabSheet& sheet) {
    // The box starts 12 pixels below the panels, at 244, and is as wide as the seven panels
    // together.
    auto* box = ui::NewGroupBox(&sheet, "TCON Control", 8, kPanelHeight + 12, 7 * (kPanelWidth + 2) - 2, 78);
    std::array<ui::Edit*, kTconEditCount> edits{};
    for (int k = 0; k < kTconEditCount; ++k) {
        // Columns are 104 pixels apart, so byte 5 starts at 528, clear of the buttons at 640.
        const int left = 8 + k * 104;
        ui::Label* caption = ui::NewLabel(box, ControlCaption(k), left, 22);
        edits[static_cast<size_t>(k)] = ui::NewHexEdit(box, left, 42);
        caption->setBuddy(edits[static_cast<size_t>(k)]);
        // Enter in edit k writes byte k alone; the Write button writes all six.
        edits[static_cast<size_t>(k)]->OnKeyPress = [this, k](char& key) { edCRKeyPress(k, key); };
    }
    // The named members are filled from the local array; edCR(k) rebuilds the same order from
    // them.
    edCR00 = edits[0];
    edCR01 = edits[1];
    edCR02 = edits[2];
    edCR03 = edits[3];
    edCR04 = edits[4];
    edCR05 = edits[5];
    bbTCON = ui::NewButton(box, "Read", 640, 18, 70);
    BitBtn1 = ui::NewButton(box, "Write", 640, 46, 70);
    bbTCON->setAccessibleName("Read TCON Control");
    BitBtn1->setAccessibleName("Write TCON Control");
    bbTCON->OnClick = [this] { bbTCONClick(); };
    BitBtn1->OnClick = [this] { BitBtn1Click(); };
}

void TimingControlPage::BuildSwaps(ui::TabSheet& sheet) {
    // 328 puts the switches just under the control box, which ends at 244 + 78 = 322.
    const int top = kPanelHeight + 96;
    for (int s = 0; s < kSwapCount; ++s) {
        auto* group = new ui::RadioGroup(&sheet);
        group->SetCaption(kSwaps[s].caption);
        // Item 0 is Disable and item 1 Enable; RadioGroupClick shifts that index into place as the
        // bit's value.
        group->SetItems({"Disable", "Enable"});
        group->SetBounds(8 + s * 132, top, 126, 88);
        group->setObjectName(QString("RadioGroup%1").arg(s + 1));
        group->OnClick = [this, s] { RadioGroupClick(s); };
        swaps[static_cast<size_t>(s)] = group;
    }
}

ui::Edit* TimingControlPage::edCR(int k) const {
    const std::array<ui::Edit*, kTconEditCount> edits{edCR00, edCR01, edCR02, edCR03, edCR04, edCR05};
    // Out-of-range k gives nullptr, which WriteTconCtrl checks for.
    if (k < 0 || k >= kTconEditCount) return nullptr;
    return edits[static_cast<size_t>(k)];
}

void TimingControlPage::bTCONReadClick(int panel) {
    if (panel < 0 || panel >= kPanelCount) return;
    ReadTconPanel(panels[static_cast<size_t>(panel)].cbTCON->ItemIndex(), panel);
}

void TimingControlPage::bTCONWirteClick(int panel) { WriteTconPanel(panel); }

void TimingControlPage::ReadTconPanel(int w, int panel) {
    if (panel < 0 || panel >= kPanelCount || !board_.StartBusAction()) return;
    // The MCU is halted before the controller is read, as in every window and whole-row operation
    // here.
    HaltMcuAndCheck(board_.bus, board_.LinkChoice());
    const std::optional<TconWindow> read = tcon_->ReadWindow(w);
    WindowPanel& p = panels[static_cast<size_t>(panel)];
    if (!read) {
        // The edits would otherwise go on showing what an earlier read found;
        // a Write sends none of them.
        for (ui::Edit* edit : {p.edTCVS, p.edTCVE, p.edTCHS, p.edTCHE, p.edTCCR}) edit->SetText("");
        // All five are marked emptied so a later Write is refused until a read succeeds again.
        panelNoValue_[static_cast<size_t>(panel)].Emptied(0, kWindowFields - 1);
        ShowFailure("Reading window " + std::to_string(w));
        return;
    }
    // A good read clears the marks, letting the five values be written back.
    panelNoValue_[static_cast<size_t>(panel)].Filled(0, kWindowFields - 1);
    const TconWindow& window = *read;
    p.edTCVS->SetText(HexAtLeastTwo(window.vStart));
    p.edTCVE->SetText(HexAtLeastTwo(window.vEnd));
    p.edTCHS->SetText(HexAtLeastTwo(window.hStart));
    p.edTCHE->SetText(HexAtLeastTwo(window.hEnd));
    p.edTCCR->SetText(HexAtLeastTwo(window.control));
}

void TimingControlPage::WriteTconPanel(int panel) {
    // The window number and the edits are checked before the MCU is halted, so a refused write
    // leaves the board alone.
    if (panel < 0 || panel >= kPanelCount || !board_.StartBusActionWithoutNotice()) return;
    WindowPanel& p = panels[static_cast<size_t>(panel)];
    // The index is one byte: a window past 13 would land on other registers.
    const std::optional<int> w = WindowNumber(p.cbTCON->Text());
    if (!w) {
        notices_.dialogs.ShowMessage(kBadWindow);
        return;
    }
    const std::array<ui::Edit*, kWindowFields> fields{p.edTCVS, p.edTCVE, p.edTCHS, p.edTCHE, p.edTCCR};
    // The lambdas turn a field number 0-4 into its edit and its caption for the refusal message.
    if (RefuseNoValue(panelNoValue_[static_cast<size_t>(panel)], 0, kWindowFields - 1,
                      [&fields](int i) { return fields[static_cast<size_t>(i)]; },
                      [](int i) { return kWindowCaptions[i]; })) {
        return;
    }
    HaltMcuAndCheck(board_.bus, board_.LinkChoice());
    // Position edits take at most three hex digits (0xFFF), which fits uint16_t; CR takes two,
    // which fits uint8_t.
    const TconWindow window{static_cast<uint16_t>(EditValue(*p.edTCVS)), static_cast<uint16_t>(EditValue(*p.edTCVE)),
                            static_cast<uint16_t>(EditValue(*p.edTCHS)), static_cast<uint16_t>(EditValue(*p.edTCHE)),
                            static_cast<uint8_t>(EditValue(*p.edTCCR))};
    if (!tcon_->WriteWindow(*w, window)) ShowFailure("Writing window " + std::to_string(*w));
}

void TimingControlPage::bbTCONClick() {
    if (!board_.StartBusAction()) return;
    HaltMcuAndCheck(board_.bus, board_.LinkChoice());
    // Each byte comes back as an optional, so one missing byte does not hide the others.
    const auto bytes = tcon_->ReadControlBytes();
    bool all = true;
    for (int k = 0; k < kTconEditCount; ++k) {
        const auto value = bytes[static_cast<size_t>(k)];
        // A byte that was not read leaves its edit empty, not as it was, and
        // a Write sends nothing from it.
        edCR(k)->SetText(value ? HexByte(*value) : "");
        if (value) {
            controlNoValue_.Filled(k, k);
        } else {
            controlNoValue_.Emptied(k, k);
        }
        // Collects whether every byte came, so one failure message covers the whole row.
        all = all && value.has_value();
    }
    if (!all) ShowFailure("Reading the TCON control bytes");
}

void TimingControlPage::BitBtn1Click() {
    if (!board_.StartBusActionWithoutNotice()) return;
    const auto editOf = [this](int k) { return edCR(k); };
    // All six edits are checked together: any blank or non-hex one stops the write of the whole
    // row.
    if (RefuseNoValue(controlNoValue_, 0, kTconEditCount - 1, editOf, ControlCaption)) return;
    HaltMcuAndCheck(board_.bus, board_.LinkChoice());
    TconControlBytes bytes{};
    for (int k = 0; k < kTconEditCount; ++k) {
        bytes[static_cast<size_t>(k)] = static_cast<uint8_t>(EditValue(*edCR(k)));
    }
    if (!tcon_->WriteControlBytes(bytes)) ShowFailure("Writing the TCON control bytes");
}

void TimingControlPage::edCRKeyPress(int k, char& key) {
    // Any other key is left as it came, so normal typing goes on.
    if (key != ui::kEnterChar) return;
    WriteTconCtrl(k);
}

void TimingControlPage::WriteTconCtrl(int k) {
    // The edCR null check also rejects a k outside 0-5.
    if (edCR(k) == nullptr || !board_.StartBusAction()) return;
    // Only byte k is checked, so a blank neighbour does not block this one byte.
    if (RefuseNoValue(controlNoValue_, k, k, [this](int i) { return edCR(i); }, ControlCaption)) return;
    if (!tcon_->WriteControlByte(k, static_cast<uint8_t>(EditValue(*edCR(k))))) {
        ShowFailure("Writing TC_CTRL" + std::to_string(k));
    }
}

void TimingControlPage::RadioGroupClick(int swap) {
    if (swap < 0 || swap >= kSwapCount) return;
    ui::RadioGroup& group = *swaps[static_cast<size_t>(swap)];
    // A switch shows only a state the board took: a click that wrote
    // nothing (one that came while another handler yields) or whose write
    // failed puts the switch back as it was before the click.
    const auto takeBack = [&group] { group.RestoreItemIndex(group.PreviousItemIndex()); };
    // A switch that cannot reach the board goes back at once, with no message.
    if (!board_.StartBusActionWithoutNotice()) return takeBack();
    const int index = group.ItemIndex();
    // No item selected means there is nothing to write.
    if (index < 0) return;
    const SwapBit& bit = kSwaps[swap];
    const bool noModel = board_.bus.ScalerType() == kNoScalerType;
    const uint8_t reg = noModel ? bit.registerNoModel : bit.registerOther;
    const int shift = noModel ? bit.bitNoModel : bit.bitOther;
    // Example: Red/Blue Swap with no model is register 0x21, shift 6, mask 0x40; Enable (index 1)
    // gives value 0x40, and Disable gives 0.
    const auto mask = static_cast<uint8_t>(1 << shift);
    const auto value = static_cast<uint8_t>(index << shift);
    board_.bus.ArmNotice();
    // The register's value read goes into the page image only while that
    // holds the chip's page: not a device's bytes, nor a page the chip may
    // have left.
    std::array<uint8_t, 256> aside = bench_.PageImage;
    std::array<uint8_t, 256>& image = registers_.ImageIsChipPage() ? bench_.PageImage : aside;
    // On success the switch keeps its new position.
    if (tcon_->SetBits(reg, mask, value, image)) return;
    takeBack();
    ShowFailure(std::string("Setting ") + bit.caption);
}

void TimingControlPage::ShowFailure(const std::string& action) {
    // A printer port another program holds was told in its own box.
    if (board_.bus.PortRefusedInAction()) return;
    notices_.dialogs.ShowMessage(StoppedText(action, tcon_->Failure()));
}

// Two passes: blanks first, then text that is not hex. Only one kind is ever reported per write.
bool TimingControlPage::RefuseNoValue(const ui::NoValueCells& cells, int first, int last,
                                      const std::function<ui::Edit*(int)>& editOf,
                                      const std::function<std::string(int)>& captionOf) {
    const auto textOf = [&editOf](int i) { return editOf(i)->Text(); };
    const auto namesOf = [&captionOf](const std::vector<int>& edits) {
        std::string names;
        // Captions are joined with ", ", for example "VS, HE".
        for (const int i : edits) names += (names.empty() ? "" : ", ") + captionOf(i);
        return names;
    };
    // When any cell is blank, the message names only the blanks, and non-hex text is not checked.
    if (const std::vector<int> blank = cells.Without(first, last, textOf); !blank.empty()) {
        notices_.dialogs.ShowMessage(cells.RefusalText("Write", namesOf(blank), blank, "Read"));
        return true;
    }
    // Text that is no hex number as wide as its edit ("5G") goes neither.
    std::vector<int> notHex;
    bool allBytes = true;
    for (int i = first; i <= last; ++i) {
        const ui::Edit& edit = *editOf(i);
        // Each edit is checked alone at its own width, so "5G" fails and a two-digit CR is judged
        // as a byte.
        if (ui::NotHexCells(i, i, textOf, edit.MaxLength()).empty()) continue;
        notHex.push_back(i);
        // The message says "hex byte" only when every bad edit is two digits wide: a bad CR alone
        // gives "hex byte", a bad VS "hex number".
        allBytes = allBytes && edit.MaxLength() == 2;
    }
    if (notHex.empty()) return false;
    notices_.dialogs.ShowMessage(
        ui::NotANumberText("Write", namesOf(notHex), notHex, textOf, allBytes ? "hex byte" : "hex number"));
    return true;
}

uint32_t TimingControlPage::EditValue(const ui::Edit& edit) {
    // Text HexValueOf cannot read yields 0.
    return ui::HexValueOf(edit.Text(), edit.MaxLength()).value_or(0);
}

}  // namespace vex
