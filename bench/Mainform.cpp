// The main window's construction: its controls, tab by tab, and the values
// of the register bench that start with it.

#include "bench/Mainform.h"

#include <QApplication>
#include <QStyle>
#include <string>

#include "link/VexBench.h"

namespace vex {

namespace {

// Top band of the window: the tool bar fills rows 0 to 29, the model selector row starts at 34,
// and the page control fills the rest from 64 down. resizeEvent uses the same values, so the
// layout holds after a resize.
constexpr int kToolBarHeight = 30;
constexpr int kSelectorTop = 34;
constexpr int kPagesTop = 64;
constexpr int kRegisterGridSize = 17;  // header row and column, 16 x 16 registers
// GT_Grid gets one row per level plus a header row: 257 rows, with levels 0 to 255 in rows 1 to
// 256.
constexpr int kGammaLevels = 256;
constexpr int kOdGridSize = 34;        // header row and column, 33 x 33 levels
// WriteRegisterGridHeaders takes entry i-1 for i from 1 to 16, so only the sixteen digits are
// read, never the terminating NUL.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// The page control numbers its pages in the order they are added, so the order of calls in
// BuildPages fixes each tab's index.
ui::TabSheet* NewPage(ui::PageControl& pages, const std::string& caption) {
    auto* page = new ui::TabSheet;
    page->SetCaption(caption);
    pages.AddPage(page);
    return page;
}

// Only the position is set; the label keeps its default size, which is why lbStatus is resized
// after it is made.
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

// At most two characters, one byte as typed after a "0x" label. The edit is 32 by 22 px.
ui::Edit* NewHexEdit(QWidget* parent, int left, int top) {
    auto* edit = new ui::Edit(parent);
    edit->SetMaxLength(2);
    edit->SetBounds(left, top, 32, 22);
    return edit;
}

// The combo is made with no item chosen; each caller that needs a starting choice calls
// SetItemIndex itself.
ui::ComboBox* NewComboBox(QWidget* parent, const std::vector<std::string>& items, int left, int top, int width) {
    auto* combo = new ui::ComboBox(parent);
    combo->SetItems(items);
    combo->SetBounds(left, top, width, 22);
    return combo;
}

// A 17 x 17 register grid: one fixed row and column of headers, 30 x 18 cells.
ui::StringGrid* NewRegisterGrid(QWidget* parent, int left, int top) {
    auto* grid = new ui::StringGrid(parent);
    grid->SetColCount(kRegisterGridSize);
    grid->SetRowCount(kRegisterGridSize);
    grid->SetDefaultColWidth(30);
    grid->SetDefaultRowHeight(18);
    // Each 30-px column or 18-px row takes one more pixel for its grid line, and 4 px go to the
    // frame. Width is 17 × 31 + 4 = 531; height is 17 × 19 + 4 = 327.
    grid->SetBounds(left, top, kRegisterGridSize * 31 + 4, kRegisterGridSize * 19 + 4);
    return grid;
}

// A tool-bar button: an icon of the style (or a short text) and its hint.
ui::Button* NewToolButton(QToolBar& bar, QStyle::StandardPixmap icon, const char* text, const char* hint) {
    // Made without a parent; adding it to the tool bar below gives it the bar as parent.
    auto* button = new ui::Button;
    button->setFlat(true);
    // A NoFocus button cannot take keyboard focus, so clicking it leaves the focus on the grid or
    // edit that had it.
    button->setFocusPolicy(Qt::NoFocus);
    // A text replaces the icon: ToolButton5 passes SP_CustomBase, but only its "Lock" text is
    // shown.
    if (text) {
        button->SetCaption(text);
    } else {
        button->setIcon(bar.style()->standardIcon(icon));
    }
    if (hint) button->setToolTip(hint);
    // Text buttons are 44 px wide and icon buttons 28, both 26 px high, which fits the 30-px bar.
    button->setFixedSize(text ? 44 : 28, 26);
    bar.addWidget(button);
    return button;
}

}  // namespace

// BuildPages must run before the tab builders, because they parent their controls to its tab
// sheets. ConnectHandlers comes after all builders, because it dereferences every control pointer
// they set.
TfMainForm::TfMainForm(VexBench& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Quorvex Bench Desk");

    BuildToolBar();
    BuildModelSelector();
    BuildPages();
    BuildControlRegisterTab();
    BuildIicDeviceTab();
    BuildTimingControlTab();
    BuildDccTab();
    BuildGammaTab();
    BuildDebugMessageTab();
    BuildPhaseSearchTab();
    BuildOdTab();
    SetClientSize(kDesignWidth, kDesignHeight);
    ConnectHandlers();

    app_.link.lpt.LptLoadInpout();
    HdcpKeyAddress = 0xAC;
    // Only the Control Register and IIC Device grids get hex headers here.
    WriteRegisterGridHeaders(*sgCR);
    WriteRegisterGridHeaders(*sgIIC);
    // Column 0 labels each level, so row 1 shows "0" and row 256 shows "255". Row 0 of columns 1
    // to 3 names the colour channels.
    for (int level = 0; level < kGammaLevels; ++level) GT_Grid->SetCells(0, level + 1, std::to_string(level));
    GT_Grid->SetCells(1, 0, "R");
    GT_Grid->SetCells(2, 0, "G");
    GT_Grid->SetCells(3, 0, "B");
    // This runs after BuildGammaTab, so the stored type replaces the index 1 that the builder
    // chose.
    LoadGammaType();
    InitialiseBenchValues();
    // The register metadata tables are constants of the program and need no
    // building; the register help opens its file on first use.

    slPhase->SetEnabled(false);
    ClearODMarks();
    ResetODUndo();
    app_.IspRunReady = 0;
    app_.bench.BitEditorFill = 0;
    // Unchecked matches the disabled state that BuildControlRegisterTab gave Load File, ReadAll
    // and Compare.
    CheckBoxDisableReadAll->SetChecked(false);
    InputCorrect->SetChecked(true);  // its click handler sets the input correction
    CompareActive = 0;
    // Every entry starts at index 0, the "24.000MHz" item of BoxScalerCrystal. Index 2 below is
    // that combo's "27.000MHz" item.
    app_.CrystalIndexByType.fill(0);
    app_.CrystalIndexByType[8] = 2;  // 27.000MHz
    app_.CrystalIndexByType[9] = 2;
    app_.DirectDeviceAddress = 0x94;

    // Key preview: the window sees each of its keys before its controls.
    if (QCoreApplication* application = QCoreApplication::instance()) application->installEventFilter(this);
}

TfMainForm::~TfMainForm() {
    // Register help windows are closed here once the register help opens
    // them; until then there is none to close.
}

// The array is built on each call from the six edits. For example, k = 2 gives edCR02, while k =
// -1 or k ≥ kTconEditCount gives nullptr, which callers must check.
ui::Edit* TfMainForm::edCR(int k) const {
    const std::array<ui::Edit*, kTconEditCount> edits{edCR00, edCR01, edCR02, edCR03, edCR04, edCR05};
    if (k < 0 || k >= kTconEditCount) return nullptr;
    return edits[static_cast<size_t>(k)];
}

// Column 0 gets row headers "0x" to "Fx" and row 0 gets column headers "x0" to "xF"; cell (0,0)
// stays blank. For i = 11 the digit is 'A', so row 11 reads "Ax" and column 11 reads "xA".
void TfMainForm::WriteRegisterGridHeaders(ui::StringGrid& grid) {
    for (int i = 1; i <= 16; ++i) {
        const char digit = kHexDigits[i - 1];
        grid.SetCells(0, i, std::string{digit, 'x'});
        grid.SetCells(i, 0, std::string{'x', digit});
    }
}

void TfMainForm::LoadGammaType() {
    uint32_t gammaType = 0;
    // The stored number becomes the combo index as it is: 0 chooses "NewGammaTable" and 1 chooses
    // "OldGammaTable".
    app_.settings.LoadParam(&gammaType, "Gamma Type");
    // A value that cannot be read (-2) leaves no type chosen.
    GTTypeCombox->SetItemIndex(static_cast<int32_t>(gammaType));
}

void TfMainForm::InitialiseBenchValues() {
    FirstReadPending = 1;
    CompareMarking = 0;
    app_.ColorMarkEnabled = 0;
    app_.PageMask = 1;
}

// Each handler captures this window and calls the member of the same name. OnChanging fires before
// OnChange, so sgTCChanging can record the page being left before sgTCChange reacts to the new
// one.
void TfMainForm::ConnectHandlers() {
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    sgTC->OnChanging = [this](bool& allowChange) { sgTCChanging(allowChange); };
    sgTC->OnChange = [this] { sgTCChange(); };

    ToolButton3->OnClick = [this] { ToolButton3Click(); };
    ToolButton4->OnClick = [this] { ToolButton4Click(); };
    ToolButton5->OnClick = [this] { ToolButton5Click(); };
    ToolButton6->OnClick = [this] { ToolButton6Click(); };
    // The ISP panel gets mouse-down and mouse-up handlers besides the click, so it can be drawn
    // pressed while it acts as a button.
    bISP->OnClick = [this] { bISPClick(); };
    bISP->OnMouseDown = [this](Qt::MouseButton, int, int) { bISPMouseDown(); };
    bISP->OnMouseUp = [this](Qt::MouseButton, int, int) { bISPMouseUp(); };

    ScalarTypeLock->OnClick = [this] { ScalarTypeLockClick(); };
    ComboBox1->OnChange = [this] { ComboBox1Change(); };
    gettype->OnClick = [this] { gettypeClick(); };
    BoxScalerCrystal->OnChange = [this] { BoxScalerCrystalChange(); };
    PageSelect->OnChange = [this] { PageSelectChange(); };
    bbStop->OnClick = [this] { bbStopClick(); };
    bbRun->OnClick = [this] { bbRunClick(); };
    bbRead->OnClick = [this] { bbReadClick(); };

    CheckBox1->OnClick = [this] { CheckBox1Click(); };
    CheckBox2->OnClick = [this] { CheckBox2Click(); };
    InputCorrect->OnClick = [this] { InputCorrectClick(); };
    // The scroll position passed in is ignored; slPhaseScroll reads what it needs itself.
    slPhase->OnScroll = [this](int) { slPhaseScroll(); };

    Timer3.OnTimer = [this] { Timer3Timer(); };
    DebugStopTimer.OnTimer = [this] { DebugStopTimerTimer(); };
}

// Each button is appended to the bar, so the call order is the left-to-right order on screen. The
// initial bar width of kDesignWidth is later replaced by resizeEvent.
void TfMainForm::BuildToolBar() {
    ToolBar1 = new QToolBar(this);
    ToolBar1->setMovable(false);
    ToolBar1->setGeometry(0, 0, kDesignWidth, kToolBarHeight);
    tlOpen = NewToolButton(*ToolBar1, QStyle::SP_DialogOpenButton, nullptr, "Open File");
    tlSave = NewToolButton(*ToolBar1, QStyle::SP_DialogSaveButton, nullptr, "Save File");
    ToolButton3 = NewToolButton(*ToolBar1, QStyle::SP_ComputerIcon, nullptr, "Config");
    ToolButton5 = NewToolButton(*ToolBar1, QStyle::SP_CustomBase, "Lock", nullptr);
    ToolButton6 = NewToolButton(*ToolBar1, QStyle::SP_DialogCloseButton, nullptr, nullptr);
    ToolButton1 = NewToolButton(*ToolBar1, QStyle::SP_DialogHelpButton, nullptr, nullptr);
    ToolButton4 = NewToolButton(*ToolBar1, QStyle::SP_MessageBoxInformation, nullptr, "About");
}

void TfMainForm::BuildModelSelector() {
    ScalarTypeLock = NewCheckBox(this, "Scalar Type", 8, kSelectorTop + 2, 90);

    ComboBox1 = NewComboBox(this,
                            {"6610A", "6620K/6620M", "6630P", "6640K", "6650K", "6660F", "6670W", "6680F/6681W",
                             "6690F", "6695HF", "6650KR"},
                            100, kSelectorTop, 110);
    // Item 7 is "6680F/6681W". The model combo starts on it, disabled.
    ComboBox1->SetItemIndex(7);
    ComboBox1->SetEnabled(false);

    gettype = NewButton(this, "Get Type", 216, kSelectorTop - 1, 75);
    BoxScalerCrystal = NewComboBox(this, {"24.000MHz", "24.576MHz", "27.000MHz"}, 300, kSelectorTop, 95);

    Label102 = NewLabel(this, "Page Select :", 410, kSelectorTop + 4);
    // Made directly rather than through NewComboBox because it starts with no items.
    PageSelect = new ui::ComboBox(this);
    PageSelect->SetBounds(490, kSelectorTop, 180, 22);

    bISP = new ui::Panel(this);
    bISP->SetCaption("ISP");
    bISP->SetColor(ui::Bgr(255, 255, 0));
    bISP->SetBevelWidth(2);
    bISP->SetBounds(690, kSelectorTop - 2, 60, 26);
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
    sgTC->SetActivePageIndex(kTabControlRegister);
}

// Positions chain from the grid. Panel16 sits at x 8 + 531 + 8 = 547, the button group at y
// groupTop = 8 + 327 + 8 = 343, and Stop, Run and Read at y 343 + 34 = 377.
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

    const int buttonsTop = groupTop + 34;
    bbStop = NewButton(tbCR, "Stop (&F5)", 8, buttonsTop, 90);
    bbRun = NewButton(tbCR, "Run (&F8)", 104, buttonsTop, 90);
    bbRead = NewButton(tbCR, "Read (&F6)", 200, buttonsTop, 90);

    lbStatus = NewLabel(tbCR, "", 380, groupTop + 4);
    lbStatus->resize(120, 18);
    // Placed under the bit-editor panel at y 8 + 160 + 8 = 176, with ComboBox4 26 px lower at 202.
    Timinginfo = NewCheckBox(tbCR, "Timing Information", Panel16->x(), Panel16->y() + Panel16->height() + 8, 150);
    ComboBox4 = NewComboBox(tbCR, {"TMDS", "VIDEO8", "VGA"}, Timinginfo->x(), Timinginfo->y() + 26, 100);
}

// The device grid starts at y 116, 8 px below the 100-px radio group that begins at y 8. The radio
// group starts on "Through MCU".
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
    // Edit k sits at x 8 + 40k, so the sixth, edCR05, is at x 208. edCR(k) returns these same
    // edits by index.
    for (int k = 0; k < kTconEditCount; ++k) edits[static_cast<size_t>(k)] = NewHexEdit(tbTC, 8 + k * 40, 12);
    edCR00 = edits[0];
    edCR01 = edits[1];
    edCR02 = edits[2];
    edCR03 = edits[3];
    edCR04 = edits[4];
    edCR05 = edits[5];
}

void TfMainForm::BuildDccTab() { Grid_6605H_Page0 = NewRegisterGrid(TabSheet1, 8, 8); }

void TfMainForm::BuildGammaTab() {
    GTTypeCombox = NewComboBox(GamConvertPage, {"NewGammaTable", "OldGammaTable"}, 8, 8, 140);
    // Index 1 ("OldGammaTable") holds only until LoadGammaType sets the stored type during
    // construction.
    GTTypeCombox->SetItemIndex(1);
    GT_Grid = new ui::StringGrid(GamConvertPage);
    GT_Grid->SetColCount(4);
    GT_Grid->SetRowCount(kGammaLevels + 1);
    GT_Grid->SetDefaultColWidth(48);
    GT_Grid->SetDefaultRowHeight(18);
    // Four columns hold the level and R, G and B; each takes 48 px plus a 1-px line, giving a
    // width of 4 × 49 + 24 = 220.
    GT_Grid->SetBounds(8, 40, 4 * 49 + 24, 480);
}

void TfMainForm::BuildDebugMessageTab() {
    MonitorStop = NewButton(DebugMessage, "Stop", 8, 8, 75);
    MonitorStop->SetEnabled(false);  // enabled exactly while the monitor runs
    chkbAutoStart = NewCheckBox(DebugMessage, "Auto Start After ISP", 96, 11, 160);
    chkbAutoStart->SetChecked(true);

    CheckBox1 = NewCheckBox(DebugMessage, "Auto clear items", 270, 11, 120);
    CheckBox1->SetChecked(true);
    // Editable, so a count other than the listed ones can be typed; it starts on item 1, "200".
    ComboBox2 = NewComboBox(DebugMessage, {"100", "200", "500", "1000", "10000", "100000"}, 392, 9, 80);
    ComboBox2->SetEditable(true);
    ComboBox2->SetItemIndex(1);
    CheckBox2 = NewCheckBox(DebugMessage, "Auto stop  minutes", 486, 11, 145);
    CheckBox2->SetChecked(true);
    // The auto-stop time in minutes, next to CheckBox2; it starts on item 0, "0.5", and also takes
    // typed values.
    ComboBox3 = NewComboBox(DebugMessage, {"0.5", "1", "2", "5", "10", "20", "50", "100", "200"}, 634, 9, 70);
    ComboBox3->SetEditable(true);
    ComboBox3->SetItemIndex(0);
}

void TfMainForm::BuildPhaseSearchTab() {
    slPhase = new ui::ScrollBar(PhaseSearch);
    // Positions run from 0 to 63. The bar starts hidden here and is disabled again in the
    // constructor.
    slPhase->SetMax(63);
    slPhase->SetBounds(8, 8, 300, 17);
    slPhase->SetVisible(false);
}

void TfMainForm::BuildOdTab() {
    ODGrid = new ui::StringGrid(TabSheetOD);
    // 34 × 34 cells: one header row and column around 33 × 33 levels, each 24 px wide and 18 px
    // high.
    ODGrid->SetColCount(kOdGridSize);
    ODGrid->SetRowCount(kOdGridSize);
    ODGrid->SetDefaultColWidth(24);
    ODGrid->SetDefaultRowHeight(18);
    ODGrid->SetBounds(8, 8, 760, 600);
    // Placed just right of the 760-px OD grid, at x 780.
    InputCorrect = NewCheckBox(TabSheetOD, "Input Correct", 780, 8, 120);
}

void TfMainForm::resizeEvent(QResizeEvent* event) {
    ui::Form::resizeEvent(event);
    // The tool bar and the pages follow the window's client size.
    ToolBar1->setGeometry(0, 0, width(), kToolBarHeight);
    // At the design height of 707 the pages get 707 − 64 = 643 px below the selector row.
    sgTC->SetBounds(0, kPagesTop, width(), height() - kPagesTop);
}

}  // namespace vex
