#include "tools/DebugMessagePage.h"

#include "context/SettingNames.h"
#include "context/VexContext.h"
#include "ui/ControlBuilders.h"

namespace vex {

DebugMessagePage::DebugMessagePage(VexContext& app, ui::TabSheet& sheet) : app_(app) {
    MonitorStop = ui::NewButton(&sheet, "Stop", 8, 8, 75);
    MonitorStop->SetEnabled(false);  // enabled exactly while the monitor runs
    chkbAutoStart = ui::NewCheckBox(&sheet, "Auto Start After ISP", 96, 11, 170);
    chkbAutoStart->SetChecked(true);

    CheckBox1 = ui::NewCheckBox(&sheet, "Auto clear items", 276, 11, 130);
    CheckBox1->SetChecked(true);
    ComboBox2 = ui::NewComboBox(&sheet, {"100", "200", "500", "1000", "10000", "100000"}, 408, 9, 80);
    ComboBox2->SetEditable(true);
    ComboBox2->SetItemIndex(1);
    CheckBox2 = ui::NewCheckBox(&sheet, "Auto stop  minutes", 500, 11, 150);
    CheckBox2->SetChecked(true);
    ComboBox3 = ui::NewComboBox(&sheet, {"0.5", "1", "2", "5", "10", "20", "50", "100", "200"}, 652, 9, 70);
    ComboBox3->SetEditable(true);
    ComboBox3->SetItemIndex(0);

    CheckBox1->OnClick = [this] { CheckBox1Click(); };
    CheckBox2->OnClick = [this] { CheckBox2Click(); };
}

void DebugMessagePage::CheckBox1Click() {
    app_.settings.Store(setting::kAutoClearEnable, CheckBox1->Checked() ? 1 : 0);
}

void DebugMessagePage::CheckBox2Click() {
    app_.settings.Store(setting::kAutoStopEnable, CheckBox2->Checked() ? 1 : 0);
}

void DebugMessagePage::MonitorStopClick() { MonitorStop->SetEnabled(false); }

void DebugMessagePage::MonitorStartClick() { MonitorStop->SetEnabled(true); }

void DebugMessagePage::StopMonitorIfRunning() {
    if (MonitorStop->Enabled()) MonitorStopClick();
}

void DebugMessagePage::LoadOptions() {
    // A value that cannot be read (-2) is not 0, so it checks the box.
    CheckBox1->SetChecked(app_.settings.Load(setting::kAutoClearEnable) != 0);
    uint32_t rows = kMissingSetting;
    app_.settings.LoadParam(&rows, setting::kAutoClearSelection);
    ComboBox2->SetItemIndex(rows == kMissingSetting ? 1 : static_cast<int32_t>(rows));
    CheckBox2->SetChecked(app_.settings.Load(setting::kAutoStopEnable) != 0);
    uint32_t minutes = kMissingSetting;
    app_.settings.LoadParam(&minutes, setting::kAutoStopSelection);
    ComboBox3->SetItemIndex(minutes == kMissingSetting ? 0 : static_cast<int32_t>(minutes));
}

}  // namespace vex
