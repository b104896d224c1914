#pragma once
// "Quorvex Bench Desk": the register bench's main window. This is its frame:
// the tool bar, the "ISP" panel, the page control with the twelve tabs, the
// tab switch, keys, closing and the window's timer. Each tab's controls and
// handlers live in a page class of the tab's own folder, which the frame
// holds; the model selector above the tabs belongs to the Control Register
// page, whose handlers it drives.

#include <cstdint>
#include <memory>

#include "ui/Button.h"
#include "ui/Form.h"
#include "ui/PageControl.h"
#include "ui/Panel.h"
#include "ui/StringGrid.h"
#include "ui/Timer.h"

class QToolBar;

namespace vex {

class VexContext;
class ControlRegisterPage;
class IicDevicePage;
class TimingControlPage;
class OsdPage;
class DccPage;
class GammaPage;
class DitherPage;
class DebugMessagePage;
class PhaseSearchPage;
class OdPage;
class HdcpPage;
class RegisterHelp;
class PageFiles;

class TfMainForm : public ui::Form {
public:
    static constexpr int kDesignWidth = 945;
    static constexpr int kDesignHeight = 707;
    static constexpr int kTimer3Interval = 10000;
    static constexpr int kToolBarHeight = 30;
    static constexpr int kSelectorTop = 34;
    static constexpr int kPagesTop = 64;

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

    explicit TfMainForm(VexContext& app);
    ~TfMainForm() override;
    // The program-wide values the main window's creation sets at start-up;
    // the program sets them at the window's place in the start-up order,
    // whether the window is made then or later.
    static void SetProgramStartValues(VexContext& app);

    // Tool bar, in button order.
    QToolBar* ToolBar1;
    ui::Button* tlOpen;
    ui::Button* tlSave;
    ui::Button* ToolButton3;
    ui::Button* ToolButton5;
    ui::Button* ToolButton6;
    ui::Button* ToolButton1;
    ui::Button* ToolButton4;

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

    // The register help of the bench's windows (first made, last gone).
    std::unique_ptr<RegisterHelp> registerHelp;

    // "Open File" and "Save File".
    std::unique_ptr<PageFiles> pageFiles;

    // The tabs' page classes.
    std::unique_ptr<ControlRegisterPage> controlRegister;
    std::unique_ptr<IicDevicePage> iicDevice;
    std::unique_ptr<TimingControlPage> timingControl;
    std::unique_ptr<OsdPage> osd;
    std::unique_ptr<DccPage> dcc;
    std::unique_ptr<DitherPage> dither;
    std::unique_ptr<GammaPage> gamma;
    std::unique_ptr<DebugMessagePage> debugMessage;
    std::unique_ptr<PhaseSearchPage> phaseSearch;
    std::unique_ptr<OdPage> od;
    std::unique_ptr<HdcpPage> hdcp;

    // Timer3: re-armed by the register reads; its tick does nothing.
    ui::Timer Timer3;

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
    void ToolButton1Click();  // register help of the selected cell

    // The "ISP" panel: shows the ISP window chosen in the connection window
    // and, when that window is ready, runs it.
    void bISPClick();
    void bISPMouseDown();
    void bISPMouseUp();

    // The IIC Device tab's grid, which shares the register grid's selection.
    const ui::StringGrid* iicDeviceGrid() const;

    void Timer3Timer();
    // Off, 10000 ms, on: the interval starts afresh.
    void ReArmTimer3();

    // The designed client size of the active tab, or larger where the tab's
    // controls, laid out for another font, reach past it.
    void SetClientSizeHoldingPage(int width, int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void BuildToolBar();
    void BuildIspPanel();
    void BuildPages();
    void ConnectHandlers();

    // Client size of a tab on entry; the Debug Message tab also loads its
    // options, the OD and HDCP tabs their colours.
    void SizeForTab(int tab);
    // USB rate of the advanced window's track bar for the tab just entered.
    void LoadUsbRateForTab(int tab);

    VexContext& app_;
    // The key is being delivered to the controls after the preview.
    bool deliveringKey_ = false;
};

}  // namespace vex
