#include "bench/TimingInformationPanel.h"

#include <QPalette>
#include <QScrollArea>
#include <algorithm>
#include <mutex>

#include "bench/ControlRegisterPage.h"
#include "bench/StatusTexts.h"
#include "context/VexContext.h"
#include "link/HexText.h"
#include "link/ScalerModels.h"
#include "ui/ControlBuilders.h"
#include "ui/GeneralNumber.h"
#include "ui/Label.h"

namespace vex {

namespace {

constexpr const char* kFieldLabels[kTimingFieldCount] = {
    "IH. Capture Start:",    "IH. Capture Width",     "IV. Capture Start:",  "IV. Capture Lines:",
    "DH. Total Pixels:",     "DH. Active Start:",     "DH. Active End:",     "DH. BK Start:",
    "DH. BK End:",           "DV. Total Lines:",      "DV. Active Start:",   "DV. Active End:",
    "DV. BK Start:",         "DV. BK End:",           "D Clock (MHz):",      "ADC PLL Status:",
    "Frame Sync Status:",    "Input Format:",         "IH Sync Source:",     "Sync Proc. Result:",
    "Measure Result:",       "VGA Hsync Polarity:",   "Input Hsync Polarity:", "Input Vsync Polarity:",
    "Input Hsync Period:",   "Input Vsync Period:",   "IHsync High Period:", "IVsync High Period:",
    "Input H. Freq. (KHz):", "Input V. Freq. (Hz):",  "Input Hsync Count:",  "Input Vsync Count:"};

constexpr uint8_t kMeasureControl = 0x52;
constexpr uint8_t kMeasureStart = 0x20;
constexpr uint8_t kMeasureReadBit = 0x40;
constexpr uint8_t kSourceRegister = 0x47;
constexpr uint8_t kInputRegister = 0x49;
constexpr uint8_t kHighSelect = 0x58;
constexpr uint8_t kDisplayIndex = 0x2A;
constexpr uint8_t kDisplayData = 0x2B;
constexpr int kDisplayValues = 22;
constexpr int kStartWaitMs = 50;
constexpr int kPollWaitMs = 10;
constexpr int kSettleMs = 25;
constexpr const char* kMeasuring = "Measure";
constexpr const char* kMeasureError = "Error";

constexpr int kRowHeight = 24;
constexpr int kLabelWidth = 140;
constexpr int kEditWidth = 100;

}  // namespace

TimingInformationPanel::TimingInformationPanel(VexContext& app, ControlRegisterPage& page, ui::TabSheet& sheet)
    : app_(app), page_(page) {
    // "Measure Source:" goes before the input list, which moves right of it.
    auto* sourceLabel = ui::NewLabel(&sheet, "Measure Source:", page.Timinginfo->x(), page.ComboBox4->y() + 3);
    page.ComboBox4->move(sourceLabel->x() + sourceLabel->width() + 6, page.ComboBox4->y());
    page.ComboBox4->SetItemIndex(2);  // "VGA"

    // The panel takes the room below the check boxes on the right; its
    // fields scroll inside it.
    const int left = page.Timinginfo->x();
    const int top = page.PortWindow->y() + page.PortWindow->height() + 6;
    GroupBox7 = ui::NewGroupBox(&sheet, "", left, top, 280, 176);
    auto* scroll = new QScrollArea(GroupBox7);
    scroll->setGeometry(4, 6, GroupBox7->width() - 8, GroupBox7->height() - 10);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    for (int field = 0; field < kTimingFieldCount; ++field) {
        const int rowTop = 4 + field * kRowHeight;
        ui::NewLabel(content, kFieldLabels[field], 4, rowTop + 3);
        auto* edit = new ui::Edit(content);
        edit->SetReadOnly(true);
        edit->SetBounds(kLabelWidth, rowTop, kEditWidth, 22);
        fields_[static_cast<size_t>(field)] = edit;
    }
    const int buttonsTop = 4 + kTimingFieldCount * kRowHeight + 4;
    Measure = ui::NewButton(content, "Measure", 4, buttonsTop, 75);
    source = ui::NewButton(content, "Analog", 84, buttonsTop, 75);
    PhaseAdjust = ui::NewCheckBox(content, "Phase Adjust", 164, buttonsTop + 2, 90);
    PhaseAdjust->SetVisible(false);
    slPhase = new ui::ScrollBar(content);
    slPhase->setOrientation(Qt::Horizontal);
    slPhase->setRange(0, 63);
    slPhase->SetBounds(4, buttonsTop + 30, 230, 16);
    slPhase->SetVisible(false);
    slPhase->SetEnabled(false);
    content->resize(kLabelWidth + kEditWidth + 8, buttonsTop + 34);
    scroll->setWidget(content);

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
    TiminginfoClick();
    // On at start: its handler enables the panel's controls.
    page.Timinginfo->SetChecked(true);
}

bool TimingInformationPanel::FieldIsRed(int field) const {
    return Field(field)->palette().color(QPalette::Text) == ui::ToQColor(ui::color::Red);
}

void TimingInformationPanel::SetField(int field, const std::string& text) { Field(field)->SetText(text); }

void TimingInformationPanel::SetFieldRed(int field, bool red) {
    ui::Edit& edit = *Field(field);
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Text, ui::ToQColor(red ? ui::color::Red : ui::color::Black));
    edit.setPalette(palette);
}

void TimingInformationPanel::Show(const TimingTexts& texts) {
    for (int field = 0; field < kTimingFieldCount; ++field) {
        const auto& shown = texts.fields[static_cast<size_t>(field)];
        if (!shown) continue;
        SetField(field, shown->text);
        if (shown->red) SetFieldRed(field, *shown->red);
    }
    if (texts.sourceCaption) source->SetCaption(*texts.sourceCaption);
}

void TimingInformationPanel::Clear() {
    for (int field = 0; field < kTimingFieldCount; ++field) SetField(field, "");
}

void TimingInformationPanel::ShowGridCell(uint8_t reg, uint8_t value) {
    page_.sgCR->SetCells(reg % 16 + 1, reg / 16 + 1, HexByte(value));
}

float TimingInformationPanel::Crystal() const { return CrystalMHz(page_.BoxScalerCrystal->ItemIndex()); }

std::array<uint8_t, 32> TimingInformationPanel::ReadDisplayPort() {
    BoardLink& link = app_.link;
    std::array<uint8_t, 32> values{};
    const int commType = link.CommType();
    if (commType == kCommUsb) {
        link.RegWrite(kDisplayIndex, 0);
        // Two fixed-register reads of 16 fetches each.
        link.RegRead(kDisplayData, 32, false, values);
    } else if (commType == kCommIic) {
        link.RegWrite(kDisplayIndex, 0);
        // Each fetch's write is left without a STOP and read at sub-address 0x01.
        const auto slave = static_cast<uint8_t>(link.SlaveAddress() & 0xFF);
        const uint8_t fetch[3] = {slave, 0x41, kDisplayData};
        for (int i = 0; i < kDisplayValues; ++i) {
            link.lpt.LptWriteBytes(3, kIicStart, fetch);
            link.lpt.LptReadBytes(slave, 0x01, 1, &values[static_cast<size_t>(i)]);
        }
    }
    return values;
}

void TimingInformationPanel::ReadHighPeriods(uint8_t r58, std::array<uint8_t, 2>& horizontal,
                                             std::array<uint8_t, 2>& vertical) {
    BoardLink& link = app_.link;
    const int commType = link.CommType();
    if (commType == kCommUsb || commType == kCommIic) {
        link.RegWrite(kHighSelect, static_cast<uint8_t>(r58 & 0xFE));
        link.RegRead(0x56, 2, true, horizontal);
        link.RegWrite(kHighSelect, static_cast<uint8_t>(r58 | 0x01));
        link.RegRead(0x56, 2, true, vertical);
    }
    link.RegWrite(kHighSelect, r58);
}

std::array<uint8_t, 16> TimingInformationPanel::ReadClockRegisters(int scalerType) {
    BoardLink& link = app_.link;
    std::array<uint8_t, 16> bytes{};
    const int commType = link.CommType();
    if (commType != kCommUsb && commType != kCommIic) return bytes;
    // Page 1; the page reader selects its page again afterwards. The clock
    // registers follow the page register's family: 0xAF.. behind 0xA0,
    // 0xBF.. behind 0x9F.
    const uint8_t pageRegister = PageSelectRegisterFor(static_cast<uint8_t>(scalerType));
    if (pageRegister == 0) return bytes;
    link.RegWrite(pageRegister, 1);
    link.RegRead(pageRegister == 0xA0 ? 0xAF : 0xBF, 16, true, bytes);
    return bytes;
}

void TimingInformationPanel::ShowTimingInfo() {
    TimingInputs in;
    in.page = app_.bench.PageShadow;
    in.scalerType = app_.link.ScalerType();
    in.crystalMHz = Crystal();
    in.decimalSeparator = ui::UserDecimalSeparator();
    for (int field = 0; field < kTimingFieldCount; ++field) in.shown[static_cast<size_t>(field)] = Field(field)->Text();
    const TimingGroup group = TimingGroupOf(in.scalerType);
    {
        std::lock_guard lock(app_.link.BusMutex());
        if (group == TimingGroup::C || group == TimingGroup::D) {
            in.port = ReadDisplayPort();
            ReadHighPeriods(in.page[kHighSelect], in.horizontalHigh, in.verticalHigh);
        }
        if (in.scalerType >= 5 && in.scalerType <= 10) in.clockRegisters = ReadClockRegisters(in.scalerType);
    }
    Show(DecodeTiming(in));
}

void TimingInformationPanel::TiminginfoClick() {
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
    if (app_.Yielding()) return;
    BoardLink& link = app_.link;
    link.usb.ArmNotice();
    if (!page_.Timinginfo->Checked()) return;
    page_.lbStatus->SetCaption(kMeasuring);
    app_.ProcessMessages();
    EmptyMeasureFields(true);

    const auto showError = [this] {
        SetField(kFieldMeasureResult, kMeasureError);
        SetFieldRed(kFieldMeasureResult, true);
        EmptyMeasureFields(false);
    };
    platform::Clock& clock = app_.services.clock;
    std::lock_guard lock(link.BusMutex());
    std::array<uint8_t, 1> saved{};
    link.RegRead(kMeasureControl, 1, true, saved);
    link.RegWrite(kMeasureControl, 0x00);
    link.RegWrite(kMeasureControl, kMeasureStart);
    clock.Sleep(kStartWaitMs);
    std::array<uint8_t, 1> status{};
    bool done = false;
    for (int poll = 0; poll < kMeasurePolls && !done; ++poll) {
        clock.Sleep(kPollWaitMs);
        link.RegRead(kMeasureControl, 1, true, status);
        done = (status[0] & kMeasureStart) == 0;
    }
    if (!done) {
        // The status stays "Measure": the measurement never ended.
        showError();
        return;
    }
    clock.Sleep(kSettleMs);
    link.RegWrite(kMeasureControl, static_cast<uint8_t>(status[0] | kMeasureReadBit));
    clock.Sleep(kSettleMs);

    std::array<uint8_t, 256> m{};
    std::array<uint8_t, 20> result{};
    link.RegRead(0x47, 20, true, result);
    std::copy(result.begin(), result.end(), m.begin() + 0x47);
    const int input = m[kInputRegister] & 0x03;
    if (input != 3) page_.ComboBox4->SetItemIndex(input);
    if (MeasureFailed(m[0x52], m[0x54])) {
        showError();
        page_.lbStatus->SetCaption(kDoneText);
        return;
    }
    SetField(kFieldMeasureResult, "Normal");
    SetFieldRed(kFieldMeasureResult, false);
    SetField(kFieldHPolarity, PolarityText((m[0x54] & 0x40) != 0));
    SetField(kFieldVPolarity, PolarityText((m[0x54] & 0x80) != 0));
    const uint32_t hPeriod = HsyncPeriod(m[0x52], m[0x53]);
    const uint32_t vPeriod = VsyncPeriod(m[0x54], m[0x55]);
    SetField(kFieldHPeriod, std::to_string(hPeriod));
    SetField(kFieldVPeriod, std::to_string(vPeriod));
    SetField(kFieldHCount, HsyncCountText(m[kSourceRegister]));
    SetField(kFieldVCount, VsyncCountText(m[kSourceRegister]));
    source->SetCaption(SourceCaption(m[kSourceRegister]));

    const TimingGroup group = TimingGroupOf(link.ScalerType());
    if (group == TimingGroup::A) {
        SetField(kFieldVgaHPolarity, "N/A");
    } else if (group != TimingGroup::None) {
        SetField(kFieldVgaHPolarity, (m[0x50] & 0x40) != 0 ? "Negative" : "Positive");
    }
    if (group == TimingGroup::A || group == TimingGroup::B) {
        SetField(kFieldHHighPeriod, std::to_string((m[0x56] & 0x0F) * 256 + m[0x57]));
        SetField(kFieldVHighPeriod, std::to_string(HighPeriod(m[0x56], m[0x58])));
    } else if (group == TimingGroup::C || group == TimingGroup::D) {
        std::array<uint8_t, 2> horizontal{};
        std::array<uint8_t, 2> vertical{};
        ReadHighPeriods(m[kHighSelect], horizontal, vertical);
        SetField(kFieldHHighPeriod, std::to_string(HighPeriod(horizontal[0], horizontal[1])));
        SetField(kFieldVHighPeriod, std::to_string(HighPeriod(vertical[0], vertical[1])));
    }
    const char separator = ui::UserDecimalSeparator();
    SetField(kFieldHFreq, HorizontalFrequency(Crystal(), hPeriod, separator));
    SetField(kFieldVFreq, VerticalFrequency(Crystal(), hPeriod, vPeriod, separator));

    link.RegWrite(kMeasureControl, saved[0]);
    ShowGridCell(kMeasureControl, saved[0]);
    page_.lbStatus->SetCaption(kDoneText);
}

void TimingInformationPanel::sourceClick() {
    if (app_.Yielding()) return;
    BoardLink& link = app_.link;
    link.usb.ArmNotice();
    if (!page_.Timinginfo->Checked()) return;
    std::array<uint8_t, 1> value{};
    {
        std::lock_guard lock(link.BusMutex());
        link.RegRead(kSourceRegister, 1, true, value);
        link.RegWrite(kSourceRegister, static_cast<uint8_t>(value[0] ^ 0x01));
        link.RegRead(kSourceRegister, 1, true, value);
    }
    SetField(kFieldHCount, HsyncCountText(value[0]));
    SetField(kFieldVCount, VsyncCountText(value[0]));
    source->SetCaption(SourceCaption(value[0]));
    ShowGridCell(kSourceRegister, value[0]);
}

void TimingInformationPanel::ComboBox4Select() {
    if (app_.Yielding()) return;
    BoardLink& link = app_.link;
    link.usb.ArmNotice();
    const int index = page_.ComboBox4->ItemIndex();
    if (index < 0 || index > 2) return;
    std::array<uint8_t, 1> value{};
    uint8_t written = 0;
    {
        std::lock_guard lock(link.BusMutex());
        link.RegRead(kInputRegister, 1, true, value);
        written = static_cast<uint8_t>((value[0] & 0xFC) | index);
        link.RegWrite(kInputRegister, written);
    }
    ShowGridCell(kInputRegister, written);
}

}  // namespace vex
