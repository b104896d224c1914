/*
 * Builds the Control Register tab's timing panel and drives it. The constructor moves the page's
 * input list, builds a scrolled group box with one label and read-only edit per TimingField, and
 * wires the handlers. ShowTimingInfo gathers the page shadow, the fields' current texts and the
 * extra reads into TimingInputs, then writes back only the fields DecodeTiming returns.
 * MeasureClick, sourceClick and ComboBox4Select each start a bus action and run one register
 * operation. They show the outcome in the fields and the page's register grid, with the status
 * label reporting failures. TiminginfoClick enables or disables the three controls, and Measure
 * and the source button also check the box before touching the bus.
 */
#include "bench/TimingInformationPanel.h"

#include <QPalette>
#include "ui/ScrollArea.h"
#include <QStyle>
#include <algorithm>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchState.h"
#include "bench/ControlRegisterPage.h"
#include "context/BoardAccess.h"
#include "device/TimingRegisters.h"
#include "link/HexText.h"
#include "link/ScalerModels.h"
#include "ui/ControlBuilders.h"
#include "ui/GeneralNumber.h"
#include "ui/Label.h"
#include "ui/LongestTexts.h"

namespace vex {

namespace {

// Indexed by TimingField, so the order must follow the enum's.
constexpr const char* kFieldLabels[kTimingFieldCount] = {
    "IH. Capture Start:",    "IH. Capture Width",     "IV. Capture Start:",  "IV. Capture Lines:",
    "DH. Total Pixels:",     "DH. Active Start:",     "DH. Active End:",     "DH. BK Start:",
    "DH. BK End:",           "DV. Total Lines:",      "DV. Active Start:",   "DV. Active End:",
    "DV. BK Start:",         "DV. BK End:",           "D Clock (MHz):",      "ADC PLL Status:",
    "Frame Sync Status:",    "Input Format:",         "IH Sync Source:",     "Sync Proc. Result:",
    "Measure Result:",       "VGA Hsync Polarity:",   "Input Hsync Polarity:", "Input Vsync Polarity:",
    "Input Hsync Period:",   "Input Vsync Period:",   "IHsync High Period:", "IVsync High Period:",
    "Input H. Freq. (KHz):", "Input V. Freq. (Hz):",  "Input Hsync Count:",  "Input Vsync Count:"};

using namespace timing_registers;
// Left as the status when a measurement never ends.
constexpr const char* kMeasuring = "Measure";
constexpr const char* kMeasureError = "Error";

// The longest texts the decoding writes into any field: its words and the
// widest numbers of its counts and periods, and a frequency of fifteen
// significant digits.
const std::vector<std::string> kLongestFieldTexts = {"Input Clock", "Not Support", "Underflow", "Hsync only",
                                                     "Video8/16",   "Non-lock",    "Positive",  "From SOG",
                                                     "65535",       "31.4547837483617"};

// The status a failed read-modify-write of the panel leaves.
const char* ChangeFailureStatus(RegisterChange::Failure failure) {
    // A failed read maps to the page's read-failure status; any other failure maps to its
    // write-failure status.
    return failure == RegisterChange::Failure::Read ? ControlRegisterPage::kStatusFailed
                                                    : ControlRegisterPage::kStatusWriteFailed;
}

// Row pitch; the edits are 22 tall, leaving a 2-pixel gap.
constexpr int kRowHeight = 24;
constexpr int kEditWidth = 100;

}  // namespace

TimingInformationPanel::TimingInformationPanel(BoardAccess& board, BenchState& bench, ControlRegisterPage& page,
                                               ui::TabSheet& sheet)
    : board_(board), bench_(bench), page_(page) {
    // "Measure Source:" goes before the input list, which moves right of it.
    auto* sourceLabel = ui::NewLabel(&sheet, "Measure Source:", page.Timinginfo->x(), page.ComboBox4->y() + 3);
    // The list goes 6 pixels right of the label, at its own y; the label sits 3 lower so the texts
    // line up.
    page.ComboBox4->move(sourceLabel->x() + sourceLabel->width() + 6, page.ComboBox4->y());
    sourceLabel->setBuddy(page.ComboBox4);
    // Index 2 is also the highest item ComboBox4Select writes.
    page.ComboBox4->SetItemIndex(2);  // "VGA"

    // The panel takes the room below the check boxes on the right; its
    // fields scroll inside it.
    const int left = page.Timinginfo->x();
    // Starts 6 pixels under PortWindow at 280 x 176; the width may grow below, never shrink.
    const int top = page.PortWindow->y() + page.PortWindow->height() + 6;
    GroupBox7 = ui::NewGroupBox(&sheet, "", left, top, 280, 176);
    auto* scroll = new ui::ScrollArea(GroupBox7);
    scroll->setGeometry(4, 6, GroupBox7->width() - 8, GroupBox7->height() - 10);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    // The fields in a column right of the longest label.
    std::array<ui::Label*, kTimingFieldCount> labels{};
    // The column is the widest label's right edge plus 6, so all edits line up.
    int column = 0;
    for (int field = 0; field < kTimingFieldCount; ++field) {
        // Labels sit 3 pixels below their row to centre on the 22-pixel edits.
        labels[static_cast<size_t>(field)] = ui::NewLabel(content, kFieldLabels[field], 4, 4 + field * kRowHeight + 3);
        column = std::max(column, labels[static_cast<size_t>(field)]->geometry().right() + 6);
    }
    for (int field = 0; field < kTimingFieldCount; ++field) {
        const int rowTop = 4 + field * kRowHeight;
        auto* edit = new ui::Edit(content);
        edit->SetReadOnly(true);
        edit->SetBounds(column, rowTop, kEditWidth, 22);
        // Each edit gets the longest texts the decoding can write into any field.
        ui::SetLongestTexts(*edit, kLongestFieldTexts);
        labels[static_cast<size_t>(field)]->setBuddy(edit);
        fields_[static_cast<size_t>(field)] = edit;
    }
    // With 32 fields this is 4 + 768 + 4 = 776.
    const int buttonsTop = 4 + kTimingFieldCount * kRowHeight + 4;
    Measure = ui::NewButton(content, "Measure", 4, buttonsTop, 75);
    source = ui::NewButton(content, "Analog", 84, buttonsTop, 75);
    PhaseAdjust = ui::NewCheckBox(content, "Phase Adjust", 164, buttonsTop + 2, 90);
    // Stays hidden; the scroll bar becomes enabled only while PhaseAdjust is checked.
    PhaseAdjust->SetVisible(false);
    slPhase = new ui::ScrollBar(content);
    slPhase->setOrientation(Qt::Horizontal);
    slPhase->setRange(0, 63);
    slPhase->SetBounds(4, buttonsTop + 30, 230, 16);
    slPhase->SetVisible(false);
    slPhase->SetEnabled(false);
    int contentWidth = 0;
    // Every edit shares one column, so this is that column's right edge plus 8.
    for (const ui::Edit* edit : fields_) contentWidth = std::max(contentWidth, edit->geometry().right() + 8);
    content->resize(contentWidth, buttonsTop + 34);
    // The panel is as wide as the fields and the scroll bar beside them.
    const int scrollBar = scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll);
    // Widened to fit the content and the scroll bar; the scroll area follows.
    GroupBox7->resize(std::max(GroupBox7->width(), contentWidth + scrollBar + 8), GroupBox7->height());
    scroll->resize(GroupBox7->width() - 8, scroll->height());
    scroll->setWidget(content);

    // Named aliases of the entries in fields_.
    edIHCS = Field(kFieldIHCS);
    edIHCW = Field(kFieldIHCW);
    edIVCS = Field(kFieldIVCS);
    edIVCL = Field(kFieldIVCL);
    edDHTP = Field(kFieldDHTP);
    edDHAS = Field(kFieldDHAS);
    edDHAE = Field(kFieldDHAE);
    edDHBS = Field(kFieldDHBS);
    edDHBE = Field(kFieldDHBE);
    edDVTL = Field(kFieldDVTL);
    edDVAS = Field(kFieldDVAS);
    edDVAE = Field(kFieldDVAE);
    edDVBS = Field(kFieldDVBS);
    edDVBE = Field(kFieldDVBE);
    edDCLK = Field(kFieldDCLK);
    Edit17 = Field(kFieldAdcPll);
    Edit18 = Field(kFieldFrameSync);
    Edit19 = Field(kFieldInputFormat);
    Edit20 = Field(kFieldSyncSource);
    Edit21 = Field(kFieldSyncResult);
    Edit22 = Field(kFieldMeasureResult);
    Edit23 = Field(kFieldVgaHPolarity);
    Edit24 = Field(kFieldHPolarity);
    Edit25 = Field(kFieldVPolarity);
    Edit26 = Field(kFieldHPeriod);
    Edit27 = Field(kFieldVPeriod);
    Edit28 = Field(kFieldHHighPeriod);
    Edit29 = Field(kFieldVHighPeriod);
    edHF = Field(kFieldHFreq);
    edVF = Field(kFieldVFreq);
    Edit31 = Field(kFieldHCount);
    Edit30 = Field(kFieldVCount);

    Measure->OnClick = [this] { MeasureClick(); };
    source->OnClick = [this] { sourceClick(); };
    PhaseAdjust->OnClick = [this] { PhaseAdjustClick(); };
    page.ComboBox4->OnChange = [this] { ComboBox4Select(); };
    page.Timinginfo->OnClick = [this] { TiminginfoClick(); };
    // Applies the box's current state to the controls before it is checked.
    TiminginfoClick();
    // On at start: its handler enables the panel's controls.
    page.Timinginfo->SetChecked(true);
}

bool TimingInformationPanel::FieldIsRed(int field) const {
    // Compares the palette's Text colour with the red SetFieldRed sets.
    return Field(field)->palette().color(QPalette::Text) == ui::ToQColor(ui::color::Red);
}

void TimingInformationPanel::SetField(int field, const std::string& text) { Field(field)->SetText(text); }

// Only the Text role changes; the other roles stay as they are.
void TimingInformationPanel::SetFieldRed(int field, bool red) {
    ui::Edit& edit = *Field(field);
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Text, ui::ToQColor(red ? ui::color::Red : ui::color::Black));
    edit.setPalette(palette);
}

// Fields left empty by the decoding are skipped, and a red left unset keeps the colour.
void TimingInformationPanel::Show(const TimingTexts& texts) {
    for (int field = 0; field < kTimingFieldCount; ++field) {
        const auto& shown = texts.fields[static_cast<size_t>(field)];
        if (!shown) continue;
        SetField(field, shown->text);
        if (shown->red) SetFieldRed(field, *shown->red);
    }
    if (texts.sourceCaption) source->SetCaption(*texts.sourceCaption);
}

// Texts only; a red result stays red until a later write sets its colour.
void TimingInformationPanel::Clear() {
    for (int field = 0; field < kTimingFieldCount; ++field) SetField(field, "");
}

void TimingInformationPanel::ShowGridCell(uint8_t reg, uint8_t value) {
    // Column is the low nibble plus 1, row the high nibble plus 1. Example: register 0x47 goes to
    // column 8, row 5.
    page_.sgCR->SetCells(reg % 16 + 1, reg / 16 + 1, HexByte(value));
}

// Read from the page's crystal list on every call.
float TimingInformationPanel::Crystal() const { return CrystalMHz(page_.BoxScalerCrystal->ItemIndex()); }

bool TimingInformationPanel::ShowTimingInfo() {
    TimingInputs in;
    in.page = bench_.PageShadow;
    in.scalerType = board_.bus.ScalerType();
    in.crystalMHz = Crystal();
    in.decimalSeparator = ui::UserDecimalSeparator();
    // Captured before decoding: the vertical total and every field the decoding skips use these
    // texts.
    for (int field = 0; field < kTimingFieldCount; ++field) in.shown[static_cast<size_t>(field)] = Field(field)->Text();
    const TimingGroup group = TimingGroupOf(in.scalerType);
    const bool throughPort = group == TimingGroup::C || group == TimingGroup::D;
    // The extra reads use the page copy's kHighSelect byte.
    const std::optional<TimingPanelReads> reads =
        ReadTimingPanel(board_.bus, in.scalerType, throughPort, in.page[kHighSelect]);
    // A read that failed leaves no timing to decode: the fields show none.
    if (!reads) {
        Clear();
        return false;
    }
    in.port = reads->port;
    in.horizontalHigh = reads->highPeriods.horizontal;
    in.verticalHigh = reads->highPeriods.vertical;
    in.clockRegisters = reads->clockRegisters;
    Show(DecodeTiming(in));
    return true;
}

void TimingInformationPanel::TiminginfoClick() {
    // Turning the box off empties the fields; turning it on refills nothing until the next page
    // read or measurement.
    const bool on = page_.Timinginfo->Checked();
    if (!on) Clear();
    source->SetEnabled(on);
    Measure->SetEnabled(on);
    page_.ComboBox4->SetEnabled(on);
}

void TimingInformationPanel::PhaseAdjustClick() { slPhase->SetEnabled(PhaseAdjust->Checked()); }

void TimingInformationPanel::EmptyMeasureFields(bool withResult) {
    for (const int field : {kFieldVgaHPolarity, kFieldHPolarity, kFieldVPolarity, kFieldHPeriod, kFieldVPeriod,
                            kFieldHHighPeriod, kFieldVHighPeriod, kFieldVCount, kFieldHCount, kFieldHFreq,
                            kFieldVFreq}) {
        SetField(field, "");
    }
    if (withResult) SetField(kFieldMeasureResult, "");
}

void TimingInformationPanel::MeasureClick() {
    // The Timinginfo check comes after the bus action has started.
    if (!board_.StartBusAction()) return;
    if (!page_.Timinginfo->Checked()) return;
    page_.lbStatus->SetCaption(kMeasuring);
    // Lets the "Measure" caption paint before the measurement runs.
    board_.ProcessMessages();
    // Clears old values first, so an early return shows no stale ones.
    EmptyMeasureFields(true);

    const auto showError = [this] {
        SetField(kFieldMeasureResult, kMeasureError);
        SetFieldRed(kFieldMeasureResult, true);
        EmptyMeasureFields(false);
    };
    const TimingGroup group = TimingGroupOf(board_.bus.ScalerType());
    const bool bySelect = group == TimingGroup::C || group == TimingGroup::D;
    // Groups C and D read their high periods by select.
    const TimingMeasurement measured = MeasureTiming(board_.bus, board_.clock, bySelect);
    using Outcome = TimingMeasurement::Outcome;
    // A transfer the link reports as failed ends the measurement: nothing it
    // read is a result, and the status says what failed.
    switch (measured.outcome) {
        // A link failure returns with the fields still empty and the input list unchanged.
        case Outcome::ReadFailed: return page_.lbStatus->SetCaption(ControlRegisterPage::kStatusFailed);
        case Outcome::WriteFailed: return page_.lbStatus->SetCaption(ControlRegisterPage::kStatusWriteFailed);
        // The status stays "Measure": the measurement never ended.
        case Outcome::NeverEnded: return showError();
        // These three go on to use the registers read.
        case Outcome::Failed:
        case Outcome::HighPeriodsFailed:
        case Outcome::Measured: break;
    }
    const std::array<uint8_t, 256>& m = measured.registers;
    // The input is the low two bits of kInput; value 3 has no list item, so the list stays.
    const int input = m[kInput] & 0x03;
    if (input != 3) page_.ComboBox4->SetItemIndex(input);
    // The measurement ended but failed, so the error is shown and the status reads "Done".
    if (measured.outcome == Outcome::Failed) {
        showError();
        page_.lbStatus->SetCaption(ControlRegisterPage::kStatusDone);
        return;
    }
    SetField(kFieldMeasureResult, "Normal");
    SetFieldRed(kFieldMeasureResult, false);
    SetField(kFieldHPolarity, PolarityText((m[0x54] & 0x40) != 0));
    SetField(kFieldVPolarity, PolarityText((m[0x54] & 0x80) != 0));
    // The same helpers DecodeTiming uses, so equal bytes give equal texts on both paths.
    const uint32_t hPeriod = HsyncPeriod(m[kMeasureControl], m[0x53]);
    const uint32_t vPeriod = VsyncPeriod(m[0x54], m[0x55]);
    SetField(kFieldHPeriod, std::to_string(hPeriod));
    SetField(kFieldVPeriod, std::to_string(vPeriod));
    SetField(kFieldHCount, HsyncCountText(m[kSource]));
    SetField(kFieldVCount, VsyncCountText(m[kSource]));
    source->SetCaption(SourceCaption(m[kSource]));

    // With no model row, the VGA polarity field stays empty.
    if (group == TimingGroup::A) {
        SetField(kFieldVgaHPolarity, "N/A");
    } else if (group != TimingGroup::None) {
        SetField(kFieldVgaHPolarity, (m[0x50] & 0x40) != 0 ? "Negative" : "Positive");
    }
    if (group == TimingGroup::A || group == TimingGroup::B) {
        // The same value DecodeTiming gets from Pair with mask 0x0F.
        SetField(kFieldHHighPeriod, std::to_string((m[kHighPeriod] & 0x0F) * 256 + m[kHighPeriod + 1]));
        SetField(kFieldVHighPeriod, std::to_string(HighPeriod(m[kHighPeriod], m[kHighSelect])));
    } else if (bySelect) {
        // For groups C and D this stops with the read-failure status once polarity, periods and
        // counts are shown. The high periods and frequencies stay empty and the grid is not
        // updated.
        if (measured.outcome == Outcome::HighPeriodsFailed) {
            return page_.lbStatus->SetCaption(ControlRegisterPage::kStatusFailed);
        }
        const HighPeriods& periods = measured.highPeriods;
        SetField(kFieldHHighPeriod, std::to_string(HighPeriod(periods.horizontal[0], periods.horizontal[1])));
        SetField(kFieldVHighPeriod, std::to_string(HighPeriod(periods.vertical[0], periods.vertical[1])));
    }
    const char separator = ui::UserDecimalSeparator();
    SetField(kFieldHFreq, HorizontalFrequency(Crystal(), hPeriod, separator));
    SetField(kFieldVFreq, VerticalFrequency(Crystal(), hPeriod, vPeriod, separator));

    // If the measure control byte was not written back, the status reports a write failure and the
    // grid cell is left. Otherwise the grid shows the saved value.
    if (!measured.restored) return page_.lbStatus->SetCaption(ControlRegisterPage::kStatusWriteFailed);
    ShowGridCell(kMeasureControl, measured.savedControl);
    page_.lbStatus->SetCaption(ControlRegisterPage::kStatusDone);
}

// Once the toggle succeeds, its returned value drives the count texts, the button caption and the
// grid cell.
void TimingInformationPanel::sourceClick() {
    if (!board_.StartBusAction()) return;
    if (!page_.Timinginfo->Checked()) return;
    // A value that did not come through is neither toggled nor shown.
    const RegisterChange change = ToggleMeasureSource(board_.bus);
    if (change.failure != RegisterChange::Failure::None) {
        page_.lbStatus->SetCaption(ChangeFailureStatus(change.failure));
        return;
    }
    SetField(kFieldHCount, HsyncCountText(change.value));
    SetField(kFieldVCount, VsyncCountText(change.value));
    source->SetCaption(SourceCaption(change.value));
    ShowGridCell(kSource, change.value);
}

// If no bus action can start, the list returns to its previous item.
void TimingInformationPanel::ComboBox4Select() {
    ui::ComboBox& input = *page_.ComboBox4;
    // The list shows only an input the board took: a choice that wrote
    // nothing or whose write failed goes back to the one before.
    const auto takeBack = [&input] { input.SetItemIndex(input.PreviousItemIndex()); };
    if (!board_.StartBusAction()) return takeBack();
    const int index = input.ItemIndex();
    // Only items 0-2 are written; any other index returns and leaves the list as it is.
    if (index < 0 || index > 2) return;
    const RegisterChange change = SelectMeasureInput(board_.bus, index);
    if (change.failure != RegisterChange::Failure::None) {
        takeBack();
        page_.lbStatus->SetCaption(ChangeFailureStatus(change.failure));
        return;
    }
    // The grid shows the value the change returned for kInput.
    ShowGridCell(kInput, change.value);
}

}  // namespace vex
