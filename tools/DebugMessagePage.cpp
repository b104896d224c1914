#include "tools/DebugMessagePage.h"

#include <QFont>
#include <QMetaObject>
#include <QPalette>

#include <optional>

#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "context/SettingNames.h"
#include "context/SettingsStore.h"
#include "tools/SearchItemWindow.h"
#include "ui/Colors.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"

namespace vex {

namespace {

constexpr const char* kRunNotDelivered = "Run F/W: the run command was not delivered; the firmware may still be held.";
constexpr const char* kStartRunNotDelivered =
    "Start: the run command was not delivered; the firmware may still be held.";

template <typename Widget>
void Dress(Widget& widget, int pointSize, ui::BgrColor color) {
    QFont font = widget.font();
    if (pointSize > 0) font.setPointSize(pointSize);
    font.setBold(true);
    widget.setFont(font);
    // The colour of an enabled control: a disabled one keeps the style's
    // disabled colour, so it looks disabled.
    QPalette palette = widget.palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        for (QPalette::ColorRole role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
            palette.setColor(group, role, ui::ToQColor(color));
    }
    widget.setPalette(palette);
}

}  // namespace

DebugMessagePage::DebugMessagePage(BoardAccess& board, Notices& notices, SettingsStore& settings, ui::TabSheet& sheet)
    : board_(board),
      notices_(notices),
      settings_(settings),
      monitor_(std::make_unique<DebugMonitor>(board, [this](const DebugMonitor::Event& e) { Apply(e); })) {
    MonitorStart = ui::NewButton(&sheet, "Start", 8, 8, 75);
    pause = ui::NewButton(&sheet, "Pause", 88, 8, 75);
    pause->SetEnabled(false);
    RunFW = ui::NewButton(&sheet, "Run F/W", 168, 8, 75);
    MonitorStop = ui::NewButton(&sheet, "Stop", 248, 8, 75);
    MonitorStop->SetEnabled(false);  // enabled exactly while the monitor runs
    Clear = ui::NewButton(&sheet, "Clear", 328, 8, 75);
    Find = ui::NewButton(&sheet, "Find", 408, 8, 75);
    Save = ui::NewButton(&sheet, "Save", 488, 8, 75);
    for (ui::Button* button : {MonitorStart, RunFW, MonitorStop, Clear, Find, Save}) Dress(*button, 10, ui::color::Blue);

    CheckBox1 = ui::NewCheckBox(&sheet, "Auto clear items", 8, 42, 138);
    CheckBox1->SetChecked(true);
    ComboBox2 = ui::NewComboBox(&sheet, {"100", "200", "500", "1000", "10000", "100000"}, 148, 40, 80);
    ComboBox2->SetEditable(true);
    ComboBox2->SetItemIndex(1);
    ComboBox2->setAccessibleName("Auto clear items count");
    CheckBox2 = ui::NewCheckBox(&sheet, "Auto stop  minutes", 236, 42, 156);
    CheckBox2->SetChecked(true);
    ComboBox3 = ui::NewComboBox(&sheet, {"0.5", "1", "2", "5", "10", "20", "50", "100", "200"}, 394, 40, 70);
    ComboBox3->SetEditable(true);
    ComboBox3->SetItemIndex(0);
    ComboBox3->setAccessibleName("Auto stop minutes");
    unsignedcheck = ui::NewCheckBox(&sheet, "Unsigned data for value", 470, 42, 190);
    CheckGridLine = ui::NewCheckBox(&sheet, "Grid Line", 662, 42, 90);
    chkbAutoStart = ui::NewCheckBox(&sheet, "Auto Start After ISP", 576, 11, 170);
    chkbAutoStart->SetChecked(true);
    for (ui::CheckBox* box : {CheckBox1, CheckBox2, unsignedcheck, CheckGridLine, chkbAutoStart})
        Dress(*box, 0, ui::color::Fuchsia);
    for (ui::ComboBox* combo : {ComboBox2, ComboBox3}) Dress(*combo, 0, ui::color::Fuchsia);

    DebugGrid = new ui::StringGrid(&sheet);
    DebugGrid->setAccessibleName("Debug messages");
    // The grid scrolls: it ends above the bottom of the page.
    DebugGrid->setGeometry(8, 72, 790, 454);
    DebugGrid->SetColCount(5);
    DebugGrid->SetRowCount(5);
    DebugGrid->SetFixedCols(0);
    DebugGrid->SetFixedRows(1);
    DebugGrid->SetDefaultRowHeight(18);
    DebugGrid->SetEditing(true);
    DebugGrid->SetGridLineWidth(0);
    const int widths[] = {47, 155, 199, 78, 96};
    for (int col = 0; col < 5; ++col) DebugGrid->SetColWidth(col, widths[col]);
    DebugGrid->OnDrawCell = [this](int col, int row, const QRect& rect, ui::DrawState, QPainter& painter) {
        PaintCell(col, row, rect, painter);
    };

    MonitorStart->OnClick = [this] { MonitorStartClick(); };
    pause->OnClick = [this] { pauseClick(); };
    RunFW->OnClick = [this] { RunFWClick(); };
    MonitorStop->OnClick = [this] { MonitorStopClick(); };
    Clear->OnClick = [this] { ClearClick(); };
    Find->OnClick = [this] { FindClick(); };
    Save->OnClick = [this] { SaveClick(); };
    CheckGridLine->OnClick = [this] { CheckGridLineClick(); };
    CheckBox1->OnClick = [this] { CheckBox1Click(); };
    ComboBox2->OnChange = [this] { ComboBox2Change(); };
    CheckBox2->OnClick = [this] { CheckBox2Click(); };
    ComboBox3->OnChange = [this] { ComboBox3Change(); };
    unsignedcheck->OnClick = [this] { PublishOptions(); };
    chkbAutoStart->OnClick = [this] { chkbAutoStartClick(); };
    PublishOptions();
}

// The monitor goes first: its worker may still hand rows over.
DebugMessagePage::~DebugMessagePage() { monitor_.reset(); }

void DebugMessagePage::PublishOptions() {
    DebugMonitor::Options options;
    const auto minutes = ParseMinutes(ComboBox3->Text());
    // A text that is not a number leaves the auto stop off.
    options.autoStop = CheckBox2->Checked() && minutes.has_value();
    options.autoStopSeconds = minutes ? static_cast<int64_t>(*minutes * 60) : 0;
    options.unsignedValue = unsignedcheck->Checked();
    options.link = board_.LinkChoice();
    monitor_->PublishOptions(options);
}

void DebugMessagePage::SetRunningButtons() {
    MonitorStart->SetEnabled(false);
    MonitorStop->SetEnabled(true);
    pause->SetEnabled(true);
    Find->SetEnabled(false);
    Save->SetEnabled(false);
}

void DebugMessagePage::SetStoppedButtons() {
    MonitorStart->SetEnabled(true);
    Find->SetEnabled(true);
    Save->SetEnabled(true);
    MonitorStop->SetEnabled(false);
    pause->SetEnabled(false);
}

void DebugMessagePage::Apply(const DebugMonitor::Event& event) {
    switch (event.kind) {
        case DebugMonitor::Event::Row: DebugAddRow(event.content, event.value, event.hexText); break;
        case DebugMonitor::Event::Stopped: SetStoppedButtons(); break;
        case DebugMonitor::Event::PauseHeld:
            Find->SetEnabled(true);
            Save->SetEnabled(true);
            break;
        case DebugMonitor::Event::RunNotDelivered:
            // Told once the events are delivered: a message box never opens
            // while Start or Stop hands them over.
            QMetaObject::invokeMethod(
                DebugGrid, [this] { notices_.dialogs.ShowMessage(kRunNotDelivered); }, Qt::QueuedConnection);
            break;
    }
}

void DebugMessagePage::MonitorStartClick() {
    // Also reached from an ISP run's end, so it starts whatever the answer.
    board_.StartBusAction();
    // Never two workers: a monitor that still runs is left to run.
    if (!monitor_->ReadyToStart()) return;
    SetRunningButtons();
    const char* headers[] = {"Index", "Time", "Content", "Value", "Hex Data"};
    for (int col = 0; col < 5; ++col) DebugGrid->SetCells(col, 0, headers[col]);
    PublishOptions();
    // The monitor polls on either way: a firmware still held may be let run
    // with "Run F/W".
    const std::optional<DebugMonitor::Started> started = monitor_->Start();
    // A printer port another program holds was told in its own box.
    if (started && !started->runDelivered && !board_.bus.PortRefusedInAction()) {
        notices_.dialogs.ShowMessage(kStartRunNotDelivered);
    }
}

void DebugMessagePage::MonitorStopClick() {
    // Stop sets the notice itself, after clearing the flags.
    monitor_->Stop();
}

void DebugMessagePage::pauseClick() {
    board_.bus.ArmNotice();
    monitor_->Pause();
}

void DebugMessagePage::RunFWClick() {
    // The worker may be the one to send the run: it goes out either way.
    board_.StartBusAction();
    PublishOptions();
    const bool delivered = monitor_->RunFirmware();
    Find->SetEnabled(false);
    Save->SetEnabled(false);
    if (!delivered && !board_.bus.PortRefusedInAction()) notices_.dialogs.ShowMessage(kRunNotDelivered);
}

void DebugMessagePage::StopMonitorIfRunning() {
    if (MonitorStop->Enabled()) MonitorStopClick();
}

void DebugMessagePage::ClearClick() {
    for (int row = 1; row < DebugGrid->RowCount(); ++row)
        for (int col = 0; col < 5; ++col) DebugGrid->SetCells(col, row, "");
    DebugGrid->SetRowCount(1 + kSpareRows);
    DebugSearchRow = 0;
}

void DebugMessagePage::FindClick() {
    if (searchWindow != nullptr) searchWindow->Show();
}

void DebugMessagePage::CheckGridLineClick() { DebugGrid->SetGridLineWidth(CheckGridLine->Checked() ? 1 : 0); }

namespace {

// A typed text that is none of the items has no index to store.
void StoreSelection(SettingsStore& settings, const char* name, const ui::ComboBox& combo) {
    if (combo.ItemIndex() >= 0) settings.Store(name, static_cast<uint32_t>(combo.ItemIndex()));
}

}  // namespace

void DebugMessagePage::CheckBox1Click() {
    settings_.Store(setting::kAutoClearEnable, CheckBox1->Checked() ? 1 : 0);
    StoreSelection(settings_, setting::kAutoClearSelection, *ComboBox2);
}

void DebugMessagePage::ComboBox2Change() { CheckBox1Click(); }

void DebugMessagePage::CheckBox2Click() {
    settings_.Store(setting::kAutoStopEnable, CheckBox2->Checked() ? 1 : 0);
    StoreSelection(settings_, setting::kAutoStopSelection, *ComboBox3);
    PublishOptions();
}

void DebugMessagePage::ComboBox3Change() { CheckBox2Click(); }

void DebugMessagePage::chkbAutoStartClick() {
    settings_.Store(setting::kAutoStartAfterIsp, chkbAutoStart->Checked() ? 1 : 0);
}

void DebugMessagePage::LoadOptions() {
    // All four values are read before any control changes: a box's click
    // stores its combo's index too, which must already be the loaded one.
    // A value that cannot be read (-2) is not 0, so it checks the box.
    const bool clearOn = settings_.Load(setting::kAutoClearEnable) != 0;
    const bool stopOn = settings_.Load(setting::kAutoStopEnable) != 0;
    uint32_t rows = kMissingSetting;
    settings_.LoadParam(&rows, setting::kAutoClearSelection);
    uint32_t minutes = kMissingSetting;
    settings_.LoadParam(&minutes, setting::kAutoStopSelection);
    ComboBox2->SetItemIndex(rows == kMissingSetting ? 1 : static_cast<int32_t>(rows));
    ComboBox3->SetItemIndex(minutes == kMissingSetting ? 0 : static_cast<int32_t>(minutes));
    CheckBox1->SetChecked(clearOn);
    CheckBox2->SetChecked(stopOn);
    PublishOptions();
}

}  // namespace vex
