#include "bench/Mainform.h"

#include <mutex>
#include <string>

#include "link/VexBench.h"

namespace vex {

namespace {

constexpr int kPagesTop = 40;
constexpr int kRegisterGridSize = 17;  // header row and column, 16 x 16 registers

ui::TabSheet* NewPage(ui::PageControl& pages, const std::string& caption) {
    auto* page = new ui::TabSheet;
    page->SetCaption(caption);
    pages.AddPage(page);
    return page;
}

ui::Label* NewLabel(QWidget* parent, const std::string& caption, int left, int top) {
    auto* label = new ui::Label(parent);
    label->SetCaption(caption);
    label->move(left, top);
    return label;
}

ui::Button* NewButton(QWidget* parent, const std::string& caption, int left, int top, int width) {
    auto* button = new ui::Button(parent);
    button->SetCaption(caption);
    button->SetBounds(left, top, width, 25);
    return button;
}

ui::CheckBox* NewCheckBox(QWidget* parent, const std::string& caption, int left, int top, int width) {
    auto* box = new ui::CheckBox(parent);
    box->SetCaption(caption);
    box->SetBounds(left, top, width, 20);
    return box;
}

ui::Edit* NewHexEdit(QWidget* parent, int left, int top) {
    auto* edit = new ui::Edit(parent);
    edit->SetMaxLength(2);
    edit->SetBounds(left, top, 32, 22);
    return edit;
}

// A 17 x 17 register grid: one fixed row and column of headers, 30 x 18 cells.
ui::StringGrid* NewRegisterGrid(QWidget* parent, int left, int top) {
    auto* grid = new ui::StringGrid(parent);
    grid->SetColCount(kRegisterGridSize);
    grid->SetRowCount(kRegisterGridSize);
    grid->SetDefaultColWidth(30);
    grid->SetDefaultRowHeight(18);
    grid->SetBounds(left, top, kRegisterGridSize * 31 + 4, kRegisterGridSize * 19 + 4);
    return grid;
}

}  // namespace

TfMainForm::TfMainForm(VexBench& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Quorvex Bench Desk");
    SetClientSize(kDesignWidth, kDesignHeight);

    BuildModelSelector();
    BuildPages();
    BuildControlRegisterTab();
    BuildIicDeviceTab();
    BuildTimingControlTab();
    BuildDccTab();
    BuildDebugMessageTab();

    DebugStopTimer.OnTimer = [this] { DebugStopTimerTimer(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
}

ui::Edit* TfMainForm::edCR(int k) const {
    const std::array<ui::Edit*, kTconEditCount> edits{edCR00, edCR01, edCR02, edCR03, edCR04, edCR05};
    if (k < 0 || k >= kTconEditCount) return nullptr;
    return edits[static_cast<size_t>(k)];
}

void TfMainForm::DebugStopTimerTimer() {
    {
        // The debug-message monitor's thread may be checking the link.
        std::lock_guard lock(app_.link.BusMutex());
        app_.link.LinkChecked = 0;
    }
    DebugStopTimer.SetEnabled(false);
}

void TfMainForm::MonitorStopClick() {
    // Filled in with the debug-message monitor; until then there is no
    // monitor to stop.
}

void TfMainForm::LeaveDirectMode() {
    // Filled in with the IIC Device tab; until then no direct mode is entered.
}

void TfMainForm::ShowTimingInfo() {
    // Filled in with the timing-information panel; until then it shows nothing.
}

void TfMainForm::FormClose(ui::CloseAction& action) {
    // Stopping the monitor and leaving a direct mode join with those tabs'
    // work; the window is only hidden.
    action = ui::CloseAction::Hide;
}

void TfMainForm::BuildModelSelector() {
    ScalarTypeLock = NewCheckBox(this, "Scalar Type", 8, 10, 90);

    ComboBox1 = new ui::ComboBox(this);
    ComboBox1->SetBounds(100, 8, 110, 22);
    ComboBox1->SetItems({"6610A", "6620K/6620M", "6630P", "6640K", "6650K", "6660F", "6670W", "6680F/6681W",
                         "6690F", "6695HF", "6650KR"});
    ComboBox1->SetItemIndex(7);
    ComboBox1->SetEnabled(false);

    gettype = NewButton(this, "Get Type", 216, 7, 75);

    BoxScalerCrystal = new ui::ComboBox(this);
    BoxScalerCrystal->SetBounds(300, 8, 95, 22);
    BoxScalerCrystal->SetItems({"24.000MHz", "24.576MHz", "27.000MHz"});

    Label102 = NewLabel(this, "Page Select :", 410, 12);
    PageSelect = new ui::ComboBox(this);
    PageSelect->SetBounds(490, 8, 180, 22);
}

void TfMainForm::BuildPages() {
    sgTC = new ui::PageControl(this);
    sgTC->SetBounds(0, kPagesTop, kDesignWidth, kDesignHeight - kPagesTop);
    tbCR = NewPage(*sgTC, "Control Register");
    tbIIC = NewPage(*sgTC, "IIC Device");
    tbCompare = NewPage(*sgTC, "Compare");
    tbTC = NewPage(*sgTC, "Timing Control");
    sgOSD = NewPage(*sgTC, "OSD  Function");
    TabSheet1 = NewPage(*sgTC, "DCC");
    TabSheet2 = NewPage(*sgTC, "Dither Tool");
    GamConvertPage = NewPage(*sgTC, "Gamma");
    DebugMessage = NewPage(*sgTC, "Debug Message");
    PhaseSearch = NewPage(*sgTC, "Phase Search");
    TabSheetOD = NewPage(*sgTC, "OD");
    tbsHDCP = NewPage(*sgTC, "HDCP");
    // Nothing selects the Compare page.
    tbCompare->SetTabVisible(false);
    sgTC->SetActivePageIndex(0);
}

void TfMainForm::BuildControlRegisterTab() {
    sgCR = NewRegisterGrid(tbCR, 8, 8);

    // The bit editor window is placed inside this panel.
    Panel16 = new ui::Panel(tbCR);
    Panel16->SetBevelOuter(ui::Bevel::None);
    Panel16->SetBounds(sgCR->x() + sgCR->width() + 8, 8, 280, 160);

    const int groupTop = sgCR->y() + sgCR->height() + 8;
    CheckBoxDisableReadAll = NewCheckBox(tbCR, "Enable ReadAll", 8, groupTop + 3, 110);
    LoadCompareFile = NewButton(tbCR, "Load File", 124, groupTop, 75);
    ReadAll = NewButton(tbCR, "ReadAll", 204, groupTop, 75);
    CompareAll = NewButton(tbCR, "Compare", 284, groupTop, 75);
    // "Enable ReadAll" starts unchecked, and the group follows it.
    LoadCompareFile->SetEnabled(false);
    ReadAll->SetEnabled(false);
    CompareAll->SetEnabled(false);

    lbStatus = NewLabel(tbCR, "", 380, groupTop + 4);
    Timinginfo = NewCheckBox(tbCR, "Timing Information", Panel16->x(), Panel16->y() + Panel16->height() + 8, 150);
    ComboBox4 = new ui::ComboBox(tbCR);
    ComboBox4->SetItems({"TMDS", "VIDEO8", "VGA"});
    ComboBox4->SetBounds(Timinginfo->x(), Timinginfo->y() + 26, 100, 24);
}

void TfMainForm::BuildIicDeviceTab() {
    rgDevice = new ui::RadioGroup(tbIIC);
    rgDevice->SetCaption("Device Select");
    rgDevice->SetItems({"Through MCU", "7310/7320 Direct Connect", "Embedded MCU Direct Connect"});
    rgDevice->SetItemIndex(0);
    rgDevice->SetBounds(8, 8, 230, 100);

    NewLabel(tbIIC, "Device Address:", 250, 16);
    NewLabel(tbIIC, "0x", 350, 16);
    edAdress = NewHexEdit(tbIIC, 368, 12);

    sgIIC = NewRegisterGrid(tbIIC, 8, 116);
}

void TfMainForm::BuildTimingControlTab() {
    std::array<ui::Edit*, kTconEditCount> edits{};
    for (int k = 0; k < kTconEditCount; ++k) edits[static_cast<size_t>(k)] = NewHexEdit(tbTC, 8 + k * 40, 12);
    edCR00 = edits[0];
    edCR01 = edits[1];
    edCR02 = edits[2];
    edCR03 = edits[3];
    edCR04 = edits[4];
    edCR05 = edits[5];
}

void TfMainForm::BuildDccTab() { Grid_6605H_Page0 = NewRegisterGrid(TabSheet1, 8, 8); }

void TfMainForm::BuildDebugMessageTab() {
    MonitorStop = NewButton(DebugMessage, "Stop", 8, 8, 75);
    MonitorStop->SetEnabled(false);  // enabled exactly while the monitor runs
    chkbAutoStart = NewCheckBox(DebugMessage, "Auto Start After ISP", 96, 11, 160);
    chkbAutoStart->SetChecked(true);
}

}  // namespace vex
