#pragma once
// The register bench's main window: the page control with the twelve tabs,
// the model selector above it and the window's two timers. This is its frame
// with the controls the connection window works on; the tabs' own work is
// wired in by the windows' later work.

#include <array>

#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/Panel.h"
#include "ui/RadioGroup.h"
#include "ui/StringGrid.h"
#include "ui/Timer.h"

namespace vex {

class VexBench;

class TfMainForm : public ui::Form {
public:
    static constexpr int kDesignWidth = 945;
    static constexpr int kDesignHeight = 707;
    static constexpr int kTconEditCount = 6;

    explicit TfMainForm(VexBench& app);

    // Model selector above the pages.
    ui::CheckBox* ScalarTypeLock;
    ui::ComboBox* ComboBox1;
    ui::Button* gettype;
    ui::ComboBox* BoxScalerCrystal;
    ui::Label* Label102;
    ui::ComboBox* PageSelect;

    // The pages, in tab order; tbCompare's tab is hidden.
    ui::PageControl* sgTC;
    ui::TabSheet* tbCR;
    ui::TabSheet* tbIIC;
    ui::TabSheet* tbCompare;
    ui::TabSheet* tbTC;
    ui::TabSheet* sgOSD;
    ui::TabSheet* TabSheet1;
    ui::TabSheet* TabSheet2;
    ui::TabSheet* GamConvertPage;
    ui::TabSheet* DebugMessage;
    ui::TabSheet* PhaseSearch;
    ui::TabSheet* TabSheetOD;
    ui::TabSheet* tbsHDCP;

    // Control Register tab: the register grid, the bit editor's panel and
    // the read-all group.
    ui::StringGrid* sgCR;
    ui::Panel* Panel16;
    ui::CheckBox* CheckBoxDisableReadAll;
    // Status of the page read, the timing panel's switch and input list.
    ui::Label* lbStatus;
    ui::CheckBox* Timinginfo;
    ui::ComboBox* ComboBox4;
    ui::Button* LoadCompareFile;
    ui::Button* ReadAll;
    ui::Button* CompareAll;

    // IIC Device tab.
    ui::RadioGroup* rgDevice;
    ui::Edit* edAdress;
    ui::StringGrid* sgIIC;

    // Timing Control tab: the timing-controller control bytes.
    ui::Edit* edCR00;
    ui::Edit* edCR01;
    ui::Edit* edCR02;
    ui::Edit* edCR03;
    ui::Edit* edCR04;
    ui::Edit* edCR05;
    // edCR00 .. edCR05 by number; nullptr outside 0..5.
    ui::Edit* edCR(int k) const;

    // DCC tab.
    ui::StringGrid* Grid_6605H_Page0;

    // Debug Message tab.
    ui::Button* MonitorStop;
    ui::CheckBox* chkbAutoStart;

    // Timer3: re-armed by the register reads; its tick does nothing.
    ui::Timer Timer3{10000, true};
    // Ends a passed link check 60 s after it: see DebugStopTimerTimer.
    ui::Timer DebugStopTimer{60000, false};

    // Clears the link check's flag, so the next register action checks the
    // link again, and switches the timer off.
    void DebugStopTimerTimer();

    // The debug-message monitor's "Stop".
    void MonitorStopClick();
    // Switches the board MCU back from an IIC Device direct mode.
    void LeaveDirectMode();
    // Refreshes the timing-information panel from BenchState.PageShadow.
    void ShowTimingInfo();
    // The window's close handling; the window is hidden, never freed.
    void FormClose(ui::CloseAction& action);

private:
    void BuildModelSelector();
    void BuildPages();
    void BuildControlRegisterTab();
    void BuildIicDeviceTab();
    void BuildTimingControlTab();
    void BuildDccTab();
    void BuildDebugMessageTab();

    VexBench& app_;
};

}  // namespace vex
