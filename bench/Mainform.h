#pragma once
// The register bench's main window: the tool bar, the model selector, the
// "ISP" panel, the page control with the twelve tabs and the window's two
// timers. The window itself handles tab switching, keys, closing and the tool
// buttons; the Control Register tab's page view (Read, Stop, Run, Page
// Select, the model and crystal lists) lives in MainformControlRegister.cpp.
// The other tabs' work is wired in by their own code.

#include <QToolBar>
#include <array>
#include <cstdint>

#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/Panel.h"
#include "ui/RadioGroup.h"
#include "ui/ScrollBar.h"
#include "ui/StringGrid.h"
#include "ui/Timer.h"

namespace vex {

class VexBench;

class TfMainForm : public ui::Form {
public:
    static constexpr int kDesignWidth = 945;
    static constexpr int kDesignHeight = 707;
    static constexpr int kTconEditCount = 6;
    static constexpr int kTimer3Interval = 10000;

    // Page indexes of sgTC (hidden pages count); BenchState.TabIndex holds one.
    enum Tab : int {
        kTabControlRegister = 0,
        kTabIicDevice = 1,
        kTabCompare = 2,
        kTabTimingControl = 3,
        kTabOsd = 4,
        kTabDcc = 5,
        kTabDither = 6,
        kTabGamma = 7,
        kTabDebugMessage = 8,
        kTabPhaseSearch = 9,
        kTabOd = 10,
        kTabHdcp = 11,
    };

    explicit TfMainForm(VexBench& app);
    ~TfMainForm() override;

    // Tool bar, in button order.
    QToolBar* ToolBar1;
    ui::Button* tlOpen;
    ui::Button* tlSave;
    ui::Button* ToolButton3;
    ui::Button* ToolButton5;
    ui::Button* ToolButton6;
    ui::Button* ToolButton1;
    ui::Button* ToolButton4;

    // Model selector above the pages.
    ui::CheckBox* ScalarTypeLock;
    ui::ComboBox* ComboBox1;
    ui::Button* gettype;
    ui::ComboBox* BoxScalerCrystal;
    ui::Label* Label102;
    ui::ComboBox* PageSelect;
    // The yellow "ISP" panel that works as a button.
    ui::Panel* bISP;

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
    // "Stop (&F5)", "Run (&F8)", "Read (&F6)".
    ui::Button* bbStop;
    ui::Button* bbRun;
    ui::Button* bbRead;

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

    // Gamma tab: the table type and the gamma grid.
    ui::ComboBox* GTTypeCombox;
    ui::StringGrid* GT_Grid;

    // Debug Message tab.
    ui::Button* MonitorStop;
    ui::CheckBox* chkbAutoStart;
    ui::CheckBox* CheckBox1;  // "Auto clear items"
    ui::ComboBox* ComboBox2;  // its row limit
    ui::CheckBox* CheckBox2;  // "Auto stop  minutes"
    ui::ComboBox* ComboBox3;  // its minutes

    // Phase Search tab: a scroll bar that stays hidden and disabled.
    ui::ScrollBar* slPhase;

    // OD tab.
    ui::StringGrid* ODGrid;
    ui::CheckBox* InputCorrect;

    // Timer3: re-armed by the register reads; its tick does nothing.
    ui::Timer Timer3{kTimer3Interval, true};
    // Ends a passed link check 60 s after it: see DebugStopTimerTimer.
    ui::Timer DebugStopTimer{60000, false};

    // Window state of the register bench.
    // 1 from construction until the first Read: no colour marks, and that
    // Read keeps no previous image.
    uint8_t FirstReadPending = 0;
    // The grid paints the registers of BenchState.DiffList.
    uint8_t CompareMarking = 0;
    // A grid compare is shown; Read re-runs it.
    uint8_t CompareActive = 0;
    // Tuning tools: the HDCP key EEPROM's address and the OD input correction.
    uint8_t HdcpKeyAddress = 0;
    uint8_t InputCorrection = 1;

    // Window events.
    void FormShow();
    void FormActivate();
    // Key preview: every key of the window comes here before the control
    // that has the focus sees it. F5 halts and F8 runs the MCU over the live
    // link, F6 reads the page; nothing on the Debug Message tab. The key is
    // not consumed.
    void FormKeyDown(int& key, Qt::KeyboardModifiers shift);
    // The window's close handling; the window is hidden, never freed.
    void FormClose(ui::CloseAction& action);

    // Tab switch: the tab being left, then the new tab.
    void sgTCChanging(bool& allowChange);
    void sgTCChange();

    // Tool buttons.
    void ToolButton3Click();  // shows the connection window
    void ToolButton4Click();  // shows the About window
    void ToolButton5Click();  // locks or unlocks Stop, Run and Read
    void ToolButton6Click();  // closes this window

    // The "ISP" panel: shows the ISP window chosen in the connection window
    // and, when that window is ready, runs it.
    void bISPClick();
    void bISPMouseDown();
    void bISPMouseUp();

    // Timers.
    void Timer3Timer();
    // Off, 10000 ms, on: the interval starts afresh.
    void ReArmTimer3();
    // Clears the link check's flag, so the next register action checks the
    // link again, and switches the timer off.
    void DebugStopTimerTimer();

    void slPhaseScroll();

    // Control Register page view.
    void bbReadClick();
    void bbStopClick();
    void bbRunClick();
    void PageSelectChange();
    // True when the Page Select choice is one of the MCU pages, which this
    // tab cannot read: Page Select returns to BenchState.PageIndex and a
    // message says so.
    bool RefuseMcuPage();
    void ComboBox1Change();
    void ScalarTypeLockClick();
    void gettypeClick();
    void BoxScalerCrystalChange();

    // Debug Message tab: the option boxes store their state.
    void CheckBox1Click();
    void CheckBox2Click();
    // The debug-message monitor's "Stop".
    void MonitorStopClick();

    // OD tab.
    void InputCorrectClick();
    void ClearODMarks();
    void ResetODUndo();
    void LoadODColors();

    // IIC Device tab: re-applies "Device Select", and switches the board MCU
    // back from a direct mode.
    void ApplyDeviceSelect();
    void LeaveDirectMode();
    // Refreshes the timing-information panel from BenchState.PageShadow.
    void ShowTimingInfo();
    // Re-runs the grid compare against the loaded page file.
    void ReComp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildToolBar();
    void BuildModelSelector();
    void BuildPages();
    void BuildControlRegisterTab();
    void BuildIicDeviceTab();
    void BuildTimingControlTab();
    void BuildDccTab();
    void BuildGammaTab();
    void BuildDebugMessageTab();
    void BuildPhaseSearchTab();
    void BuildOdTab();
    void ConnectHandlers();
    void WriteRegisterGridHeaders(ui::StringGrid& grid);
    void LoadGammaType();
    void InitialiseBenchValues();

    // Client size of a tab on entry; the Debug Message tab also loads its options.
    void SizeForTab(int tab);
    void LoadDebugMessageOptions();
    // USB rate of the advanced window's track bar for the tab just entered.
    void LoadUsbRateForTab(int tab);
    bool InDirectModeAt94() const;
    // Empties the edits of the "Timing Information" panel.
    void ClearTimingPanel();
    // Page Select's page for a read of the current model: 0 unless the
    // model has that page.
    uint8_t PageToRead() const;

    VexBench& app_;
    // The key is being delivered to the controls after the preview.
    bool deliveringKey_ = false;
};

}  // namespace vex
