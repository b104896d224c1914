// The main window's construction: the frame's controls and the pages, each
// page built with the services it uses.

#include "bench/MainWindow.h"

#include <QCoreApplication>
#include <QStyle>
#include <QToolBar>
#include <string>

#include "bench/ControlRegisterPage.h"
#include "bench/IicDevicePage.h"
#include "bench/PageFiles.h"
#include "bench/RegisterHelp.h"
#include "bench/TimingControlPage.h"
#include "context/AdvancedSettings.h"
#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "context/ProgramWindows.h"
#include "context/SettingsStore.h"
#include "tools/DccPage.h"
#include "tools/DebugMessagePage.h"
#include "tools/DitherPage.h"
#include "tools/GammaPage.h"
#include "tools/HdcpPage.h"
#include "tools/OdPage.h"
#include "tools/OsdPage.h"
#include "tools/PhaseSearchPage.h"
#include "ui/FitText.h"
#include "ui/ToolBarButton.h"

namespace vex {

namespace {

// The narrowest client width the window takes on a tab (SizeForTab): the
// tab row must fit it.
constexpr int kNarrowestClientWidth = 812;

ui::TabSheet* NewPage(ui::PageControl& pages, const std::string& caption) {
    auto* page = new ui::TabSheet;
    page->SetCaption(caption);
    pages.AddPage(page);
    return page;
}

}  // namespace

TfMainForm::TfMainForm(BoardAccess& board, Notices& notices, SettingsStore& settings, AdvancedSettings& advanced,
                       IspCoordinator& ispCoordinator, ProgramWindows& windows, CellRecord& cells)
    : ui::Form(notices.dialogs),
      Timer3(kTimer3Interval, true, &board.clock),
      board_(board),
      settings_(settings),
      advanced_(advanced),
      ispCoordinator_(ispCoordinator),
      windows_(windows) {
    SetCaption("Quorvex Bench Desk");

    BuildToolBar();
    BuildIspPanel();
    BuildPages();
    // No port library to load: every port access goes through the link's
    // PortIo. The register metadata tables are constants of the program and
    // need no building; the register help opens its file on first use.
    registerHelp = std::make_unique<RegisterHelp>(settings, advanced, notices.dialogs);
    controlRegister = std::make_unique<ControlRegisterPage>(board, notices, settings, cells, bench, *this, *tbCR);
    iicDevice = std::make_unique<IicDevicePage>(board, notices, cells, bench, *tbIIC);
    timingControl = std::make_unique<TimingControlPage>(board, notices, bench, *controlRegister, *tbTC);
    osd = std::make_unique<OsdPage>(board, notices, *sgOSD);
    dcc = std::make_unique<DccPage>(board, notices, *TabSheet1);
    dither = std::make_unique<DitherPage>(board, notices, *TabSheet2);
    gamma = std::make_unique<GammaPage>(board, notices, settings, *GamConvertPage);
    debugMessage = std::make_unique<DebugMessagePage>(board, notices, settings, *DebugMessage);
    phaseSearch = std::make_unique<PhaseSearchPage>(board, notices, settings, *PhaseSearch);
    od = std::make_unique<OdPage>(board, notices, settings, *TabSheetOD);
    hdcp = std::make_unique<HdcpPage>(board, notices, advanced, *tbsHDCP);
    pageFiles = std::make_unique<PageFiles>(board, notices, bench, *this);
    SetClientSize(kDesignWidth, kDesignHeight);
    ConnectHandlers();

    // Key preview: the window sees each of its keys before its controls.
    if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
}

TfMainForm::~TfMainForm() {
    // The pages go first: they use the register help, which then closes its
    // windows.
    pageFiles.reset();
    controlRegister.reset();
    registerHelp.reset();
}

void TfMainForm::ConnectHandlers() {
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    sgTC->OnChanging = [this](bool& allowChange) { sgTCChanging(allowChange); };
    sgTC->OnChange = [this] { sgTCChange(); };

    ToolButton3->OnClick = [this] { ToolButton3Click(); };
    ToolButton4->OnClick = [this] { ToolButton4Click(); };
    ToolButton5->OnClick = [this] { ToolButton5Click(); };
    ToolButton6->OnClick = [this] { ToolButton6Click(); };
    ToolButton1->OnClick = [this] { ToolButton1Click(); };
    tlOpen->OnClick = [this] { pageFiles->tlOpenClick(); };
    tlSave->OnClick = [this] { pageFiles->tlSaveClick(); };

    // The IIC Device grid shares the register grid's selection, the DCC grid
    // its selection and editing. Enter in the DCC grid writes nothing: its
    // cells are DCC bytes, not scaler registers.
    ControlRegisterPage& registers = *controlRegister;
    ui::StringGrid& device = *iicDevice->sgIIC;
    device.OnSelectCell = [&registers, &device](int col, int row, bool& canSelect) {
        registers.sgCRSelectCell(device, col, row, canSelect);
    };
    ui::StringGrid& dccGrid = *dcc->Grid_6605H_Page0;
    dccGrid.SetEditing(true);
    dccGrid.OnSelectCell = [&registers, &dccGrid](int col, int row, bool& canSelect) {
        registers.sgCRSelectCell(dccGrid, col, row, canSelect);
    };
    dccGrid.OnSetEditText = [&registers, &dccGrid](int col, int row, const std::string& text) {
        registers.sgCRSetEditText(dccGrid, col, row, text);
    };
    bISP->OnClick = [this] { bISPClick(); };
    bISP->OnMouseDown = [this](Qt::MouseButton, int, int) { bISPMouseDown(); };
    bISP->OnMouseUp = [this](Qt::MouseButton, int, int) { bISPMouseUp(); };

    Timer3.OnTimer = [this] { Timer3Timer(); };
}

void TfMainForm::BuildToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setMovable(false);
    ToolBar1->setGeometry(0, 0, kDesignWidth, kToolBarHeight);
    tlOpen = ui::NewToolButton(*ToolBar1, QStyle::SP_DialogOpenButton, nullptr, "Open File");
    tlSave = ui::NewToolButton(*ToolBar1, QStyle::SP_DialogSaveButton, nullptr, "Save File");
    ToolButton3 = ui::NewToolButton(*ToolBar1, QStyle::SP_ComputerIcon, nullptr, "Config");
    ToolButton5 = ui::NewToolButton(*ToolBar1, QStyle::SP_CustomBase, "Lock", nullptr);
    ToolButton6 = ui::NewToolButton(*ToolBar1, QStyle::SP_DialogCloseButton, nullptr, nullptr);
    ToolButton1 = ui::NewToolButton(*ToolBar1, QStyle::SP_DialogHelpButton, nullptr, nullptr);
    ToolButton4 = ui::NewToolButton(*ToolBar1, QStyle::SP_MessageBoxInformation, nullptr, "About");
    // The two buttons without a hint still need a name for screen readers.
    ToolButton6->setAccessibleName("Close");
    ToolButton1->setAccessibleName("Register Help");
}

void TfMainForm::BuildIspPanel() {
    bISP = new ui::Panel(this);
    bISP->SetCaption("ISP");
    bISP->SetColor(ui::Bgr(255, 255, 0));
    bISP->SetBevelWidth(2);
    bISP->SetBounds(700, kSelectorTop - 2, 60, 26);
    bISP->ActAsButton();
}

void TfMainForm::BuildPages() {
    sgTC = new ui::PageControl(this);
    sgTC->SetBounds(0, kPagesTop, kDesignWidth, kDesignHeight - kPagesTop);
    ui::FitTabsTo(*sgTC, kNarrowestClientWidth);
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
    sgTC->SetActivePageIndex(kTabControlRegister);
}

void TfMainForm::resizeEvent(QResizeEvent* event) {
    ui::Form::resizeEvent(event);
    // The tool bar and the pages follow the window's client size.
    ToolBar1->setGeometry(0, 0, width(), kToolBarHeight);
    sgTC->SetBounds(0, kPagesTop, width(), height() - kPagesTop);
}

}  // namespace vex
