// The Control Register tab's construction and handlers: Read, Stop and Run,
// the choice of the page with the MCU-page guard, and the model and crystal
// lists above the tabs.

#include "bench/ControlRegisterPage.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bench/GridCompare.h"
#include "bench/MainWindow.h"
#include "bench/TimingInformationPanel.h"
#include "bench/RegisterGrid.h"
#include "bench/RegisterHelp.h"
#include "bench/RegisterTables.h"
#include "context/VexContext.h"
#include "link/ScalerModels.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/FitText.h"
#include "ui/LongestTexts.h"

namespace vex {

namespace {

constexpr int kPageChangeHaltWait = 100;
constexpr const char* kMcuPageRefused = "MCU register can not be read, please switch to IIC Device page.";
constexpr int kInitialModelItem = 7;

}  // namespace

ControlRegisterPage::ControlRegisterPage(VexContext& app, TfMainForm& frame, ui::TabSheet& sheet)
    : app_(app), frame_(frame) {
    BuildModelSelector(frame);
    BuildTab(sheet);
    timingPanel = std::make_unique<TimingInformationPanel>(app_, *this, sheet);
    compare = std::make_unique<GridCompare>(app_, *this, sheet);
    ConnectHandlers();
    ConnectModelDetection();
    WriteRegisterGridHeaders(*sgCR);
    // "Enable ReadAll" starts unchecked, and the group follows it.
    CheckBoxDisableReadAll->SetChecked(false);
}

ControlRegisterPage::~ControlRegisterPage() = default;

void ControlRegisterPage::BuildModelSelector(QWidget& frame) {
    const int top = TfMainForm::kSelectorTop;
    // Each control is as wide as its caption or longest item needs in the
    // font in use; the next one keeps its designed place unless that would
    // overlap the one before.
    const auto after = [](const QWidget& left, int designedLeft, int gap) {
        return std::max(designedLeft, left.x() + left.width() + gap);
    };
    ScalarTypeLock = ui::NewCheckBox(&frame, "Scalar Type", 8, top + 2, 90);
    ScalarTypeLock->FitToCaption();
    ComboBox1 = ui::NewComboBox(&frame, ScalerModelNames(), after(*ScalarTypeLock, 100, 2), top, 110);
    ComboBox1->FitToCaption();
    ComboBox1->SetItemIndex(kInitialModelItem);
    ComboBox1->SetEnabled(false);
    ComboBox1->setAccessibleName("Scalar Type model");
    gettype = ui::NewButton(&frame, "Get Type", after(*ComboBox1, 216, 6), top - 1, 75);
    BoxScalerCrystal =
        ui::NewComboBox(&frame, {"24.000MHz", "24.576MHz", "27.000MHz"}, after(*gettype, 300, 9), top, 95);
    BoxScalerCrystal->FitToCaption();
    BoxScalerCrystal->setAccessibleName("Scaler Crystal");
    Label102 = ui::NewLabel(&frame, "Page Select :", after(*BoxScalerCrystal, 404, 9), top + 4);
    PageSelect = new ui::ComboBox(&frame);
    Label102->setBuddy(PageSelect);
    // The list takes the room up to the "ISP" panel. Page names longer than
    // that end in "..." in the closed list; the open list is as wide as the
    // longest name of any model.
    const int pageSelectLeft = after(*Label102, 0, 6);
    PageSelect->SetBounds(pageSelectLeft, top, std::max(190, frame_.bISP->x() - 6 - pageSelectLeft), 22);
    std::vector<std::string> allPageNames;
    for (const ScalerModelRow& model : ScalerModelTable()) {
        allPageNames.insert(allPageNames.end(), model.pageNames.begin(), model.pageNames.end());
    }
    ui::ElideAndWidenList(*PageSelect, allPageNames);
}

void ControlRegisterPage::BuildTab(ui::TabSheet& sheet) {
    sgCR = ui::NewRegisterGrid(&sheet, 8, 8);
    sgCR->SetEditing(true);

    // The bit editor window is placed inside this panel.
    Panel16 = new ui::Panel(&sheet);
    Panel16->SetBevelOuter(ui::Bevel::None);
    Panel16->SetBounds(sgCR->x() + sgCR->width() + 8, 8, 280, 160);

    // Check boxes fit their captions; the buttons after them move right only
    // as far as that needs.
    const int groupTop = sgCR->y() + sgCR->height() + 8;
    CheckBoxDisableReadAll = ui::NewCheckBox(&sheet, "Enable ReadAll", 8, groupTop + 3, 120);
    CheckBoxDisableReadAll->FitToCaption();
    const int shift = std::max(0, CheckBoxDisableReadAll->x() + CheckBoxDisableReadAll->width() + 4 - 132);
    LoadCompareFile = ui::NewButton(&sheet, "Load File", 132 + shift, groupTop, 75);
    ReadAll = ui::NewButton(&sheet, "ReadAll", 212 + shift, groupTop, 75);
    CompareAll = ui::NewButton(&sheet, "Compare", 292 + shift, groupTop, 75);
    CompareAll->setAccessibleName("Compare ReadAll files");
    LoadCompareFile->SetEnabled(false);
    ReadAll->SetEnabled(false);
    CompareAll->SetEnabled(false);

    const int buttonsTop = groupTop + 34;
    bbStop = ui::NewButton(&sheet, "Stop (&F5)", 8, buttonsTop, 90);
    bbRun = ui::NewButton(&sheet, "Run (&F8)", 104, buttonsTop, 90);
    bbRead = ui::NewButton(&sheet, "Read (&F6)", 200, buttonsTop, 90);

    lbStatus = ui::NewLabel(&sheet, "", std::max(380, CompareAll->x() + CompareAll->width() + 13), groupTop + 4);
    lbStatus->resize(140, 18);
    lbStatus->FitToCaption();  // "  Read failed" and the other statuses
    ui::SetLongestTexts(*lbStatus, {kStatusReading, kStatusDone, kStatusFailed});
    Timinginfo = ui::NewCheckBox(&sheet, "Timing Information", Panel16->x(), Panel16->y() + Panel16->height() + 8, 160);
    Timinginfo->FitToCaption();
    ComboBox4 = ui::NewComboBox(&sheet, {"TMDS", "VIDEO8", "VGA"}, Timinginfo->x(), Timinginfo->y() + 26, 100);
    ComboBox4->FitToCaption();
    ComboBox4->setAccessibleName("Measure Source");
    ColorMark = ui::NewCheckBox(&sheet, "Enable Color Mark", Timinginfo->x(), ComboBox4->y() + 34, 170);
    ColorMark->FitToCaption();
    PortWindow = ui::NewCheckBox(&sheet, "Access Port Window", Timinginfo->x(), ColorMark->y() + 24, 170);
    PortWindow->FitToCaption();
    BuildReadAllProgress(sheet);
}

void ControlRegisterPage::ConnectHandlers() {
    sgCR->OnSetEditText = [this](int col, int row, const std::string& text) {
        sgCRSetEditText(*sgCR, col, row, text);
    };
    sgCR->OnKeyPress = [this](char& key) { sgCRKeyPress(*sgCR, key); };
    sgCR->OnSelectCell = [this](int col, int row, bool& canSelect) { sgCRSelectCell(*sgCR, col, row, canSelect); };
    sgCR->OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { sgCRKeyDown(key, shift); };
    sgCR->OnDrawCell = [this](int col, int row, const QRect& rect, ui::DrawState state, QPainter& painter) {
        sgCRDrawCell(col, row, rect, state, painter);
    };
    ColorMark->OnClick = [this] { ColorMarkClick(); };
    PortWindow->OnClick = [this] { PortWindowClick(); };
    ScalarTypeLock->OnClick = [this] { ScalarTypeLockClick(); };
    ComboBox1->OnChange = [this] { ComboBox1Change(); };
    gettype->OnClick = [this] { gettypeClick(); };
    BoxScalerCrystal->OnChange = [this] { BoxScalerCrystalChange(); };
    PageSelect->OnChange = [this] { PageSelectChange(); };
    bbStop->OnClick = [this] { bbStopClick(); };
    bbRun->OnClick = [this] { bbRunClick(); };
    bbRead->OnClick = [this] { bbReadClick(); };
    ConnectReadAllHandlers();
    ConnectCompareHandlers();
}

void ControlRegisterPage::bbReadClick() {
    // A Read reached from the repaint of another one (a queued F6 or click)
    // would start a page read inside the page read.
    if (app_.Yielding()) return;
    frame_.ReArmTimer3();
    ClearTimingPanel();
    bbRead->SetEnabled(false);
    app_.ProcessMessages();
    app_.link.ArmNotice();
    app_.link.McuStop(app_.LinkChoice());

    if (FirstReadPending == 1) {
        FirstReadPending = 0;
    } else {
        app_.bench.PrevImage = app_.bench.PageImage;
    }

    const uint8_t modelBefore = app_.link.ScalerType();
    app_.models.Detect();
    app_.SelectModelSlot();
    if (app_.link.ScalerType() != modelBefore) {
        BuildPageSelectList(app_.link.ScalerType());
        app_.PageMask = 1;
    }
    app_.bench.PageIndex = 0;

    RegReadPage(PageToRead());
    if (CompareActive == 1) ReComp();
    // A Read started by F6 while the buttons are locked leaves them locked.
    bbRead->SetEnabled(app_.bench.ButtonsLocked == 0);
}

uint8_t ControlRegisterPage::PageToRead() const {
    const auto page = static_cast<uint8_t>(PageSelect->ItemIndex());  // no selection: 255
    const ScalerModelRow* model = ScalerModelRowOf(app_.link.ScalerType());
    if (model == nullptr || !model->Paged()) return 0;
    return page <= model->pageCount ? page : 0;
}

void ControlRegisterPage::bbStopClick() {
    if (!app_.StartBusAction()) return;
    app_.link.McuStop(app_.LinkChoice());
}

void ControlRegisterPage::bbRunClick() {
    if (!app_.StartBusAction()) return;
    app_.link.McuRun(app_.LinkChoice());
}

void ControlRegisterPage::PageSelectChange() {
    if (app_.Yielding()) return;
    if (RefuseMcuPage()) return;
    const int index = PageSelect->ItemIndex();
    const int32_t mask = PageMaskOf(index, app_.ModelSlot);
    if (mask < 0) {
        app_.PageMask = 1;
        return;
    }
    app_.PageMask = static_cast<uint32_t>(mask);
    app_.bench.PrevImage = app_.bench.PageImage;
    // The open help window follows to the current cell's topic on the new page.
    if (frame_.registerHelp->IsHelpWindowOpen()) {
        frame_.registerHelp->ShowTopic(CurrentCellTopic());
        frame_.activateWindow();
    }
    app_.bench.PageIndex = static_cast<uint8_t>(index);

    // The halt goes by the stored link, not by the connection window's choice.
    app_.link.McuStopOnLink();
    app_.link.pacer().BusyWait(kPageChangeHaltWait);
    RegReadPage(static_cast<uint8_t>(index));
}

bool ControlRegisterPage::RefuseMcuPage() {
    const ScalerModelRow* model = ScalerModelRowOf(ComboBox1->ItemIndex());
    if (model == nullptr || !model->IsMcuPage(PageSelect->ItemIndex())) return false;
    if (app_.bench.PageIndex >= PageSelect->ItemCount()) app_.bench.PageIndex = 0;
    PageSelect->SetItemIndex(app_.bench.PageIndex);
    app_.services.dialogs.ShowMessage(kMcuPageRefused);
    return true;
}

void ControlRegisterPage::ComboBox1Change() {
    if (app_.Yielding()) return;
    bbReadClick();
    if (!ScalarTypeLock->Checked()) return;
    app_.models.Detect();
    app_.SelectModelSlot();
    app_.PageMask = 1;
    app_.bench.PageIndex = 0;
}

void ControlRegisterPage::ScalarTypeLockClick() {
    if (ScalarTypeLock->Checked()) {
        frame_.ReArmTimer3();
        app_.models.Detect();  // takes the model from the list now
        app_.SelectModelSlot();
        app_.PageMask = 1;
        ComboBox1->SetEnabled(true);
    } else {
        ComboBox1->SetEnabled(false);
        app_.bench.TypeLock[1] = 0;
        app_.PageMask = 1;
    }
}

void ControlRegisterPage::gettypeClick() {
    if (app_.Yielding()) return;
    frame_.ReArmTimer3();
    app_.link.ArmNotice();
    app_.models.Detect();
    app_.SelectModelSlot();
    // Rebuilt even for the same model; no page is read, and PageMask and the
    // remembered page stay as they are.
    BuildPageSelectList(app_.link.ScalerType());
}

void ControlRegisterPage::BoxScalerCrystalChange() {
    const uint8_t type = app_.link.ScalerType();
    // No model selected (255): nothing to remember the crystal for.
    const int crystal = BoxScalerCrystal->ItemIndex();
    if (type >= app_.CrystalIndexByType.size() || crystal < 0) return;
    app_.CrystalIndexByType[type] = static_cast<uint8_t>(crystal);
}

bool ControlRegisterPage::ApplyReadAllSwitch() {
    if (!CheckBoxDisableReadAll->Checked()) return false;
    LoadCompareFile->SetEnabled(true);
    ReadAll->SetEnabled(true);
    CompareAll->SetEnabled(true);
    return true;
}

void ControlRegisterPage::ToggleButtonLock() {
    const bool lock = app_.bench.ButtonsLocked == 0;
    bbStop->SetEnabled(!lock);
    bbRun->SetEnabled(!lock);
    bbRead->SetEnabled(!lock);
    app_.bench.ButtonsLocked = lock ? 1 : 0;
}

void ControlRegisterPage::ShowTimingInfo() { timingPanel->ShowTimingInfo(); }

void ControlRegisterPage::ReComp() { compare->ReComp(); }

void ControlRegisterPage::ClearTimingPanel() { timingPanel->Clear(); }

}  // namespace vex
