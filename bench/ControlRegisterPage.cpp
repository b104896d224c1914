// The Control Register tab's construction and handlers: Read, Stop and Run,
// the choice of the page with the MCU-page guard, and the model and crystal
// lists above the tabs.

#include "bench/BenchState.h"
#include "bench/ControlRegisterPage.h"

#include <algorithm>
#include <string>
#include <vector>

#include "bench/GridCompare.h"
#include "bench/MainWindow.h"
#include "bench/RegisterGrid.h"
#include "bench/RegisterHelp.h"
#include "bench/RegisterTables.h"
#include "bench/TimingInformationPanel.h"
#include "context/BoardAccess.h"
#include "context/CellRecord.h"
#include "context/Notices.h"
#include "context/SettingsStore.h"
#include "device/BusRun.h"
#include "device/McuHalt.h"
#include "device/ModelDetection.h"
#include "device/RegisterRun.h"
#include "link/ScalerModels.h"
#include "platform/AsciiText.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/FitText.h"
#include "ui/LongestTexts.h"

namespace vex {

namespace {

constexpr int kPageChangeHaltWait = 100;
constexpr const char* kMcuPageRefused = "MCU register can not be read, please switch to IIC Device page.";
constexpr int kInitialModelItem = 7;
constexpr const char* kHaltNotDelivered = "Stop (F5): the halt command was not delivered; the MCU may still run.";
constexpr const char* kRunNotDelivered = "Run (F8): the run command was not delivered; the MCU may still be halted.";

}  // namespace

ControlRegisterPage::ControlRegisterPage(BoardAccess& board, Notices& notices, SettingsStore& settings,
                                         CellRecord& cells, BenchState& bench, TfMainForm& frame, ui::TabSheet& sheet)
    : board_(board), notices_(notices), settings_(settings), cells_(cells), bench_(bench), frame_(frame) {
    BuildModelSelector(frame);
    BuildTab(sheet);
    timingPanel = std::make_unique<TimingInformationPanel>(board_, bench_, *this, sheet);
    compare = std::make_unique<GridCompare>(board_, notices_, bench_, *this, sheet);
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
    sgCR->setAccessibleName("Control registers");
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
    ui::SetLongestTexts(*lbStatus, {kStatusReading, kStatusDone, kStatusFailed, kStatusWriteFailed, kNoValueText});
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
    sgCR->OnGetEditText = [this](int col, int row) { cellBeforeEdit_.Take(*sgCR, col, row); };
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
    if (!board_.StartBusActionWithoutNotice()) return;
    frame_.ReArmTimer3();
    ClearTimingPanel();
    bbRead->SetEnabled(false);
    board_.ProcessMessages();
    board_.bus.ArmNotice();
    HaltMcu(board_.bus, board_.LinkChoice());
    if (HaltRefused()) {
        bbRead->SetEnabled(ButtonsLocked == 0);
        return;
    }

    if (FirstReadPending == 1) {
        FirstReadPending = 0;
    } else {
        bench_.PrevImage = bench_.PageImage;
    }

    const uint8_t modelBefore = board_.bus.ScalerType();
    {
        // Over RS-232 the detection goes the printer-port way, and the page
        // comes by frames whatever it finds: a port that is not there or is
        // another program's is not told for it.
        const PortStepsAside aside(board_.bus);
        board_.models.Detect();
    }
    SelectModelSlot();
    if (board_.bus.ScalerType() != modelBefore) {
        BuildPageSelectList(board_.bus.ScalerType());
        PageMask = 1;
    }
    PageIndex = 0;

    // The compare follows the page shown: one that came whole is compared
    // (also when a later step of the read failed); a page that was not read
    // runs no compare, and the list and the marks stay those of the last
    // page read.
    bool shown = false;
    RegReadPage(PageToRead(), &shown);
    if (shown && CompareActive == 1) ReComp();
    // A Read started by F6 while the buttons are locked leaves them locked.
    bbRead->SetEnabled(ButtonsLocked == 0);
}

uint8_t ControlRegisterPage::PageToRead() const {
    const auto page = static_cast<uint8_t>(PageSelect->ItemIndex());  // no selection: 255
    const ScalerModelRow* model = ScalerModelRowOf(board_.bus.ScalerType());
    if (model == nullptr || !model->Paged()) return 0;
    return page <= model->pageCount ? page : 0;
}

ImageOrigin ControlRegisterPage::ShownPage() const { return ImageOrigin::Page(board_.bus.ScalerType(), PageToRead()); }

std::string ControlRegisterPage::PageShownNotRead() const {
    return "the page shown, page " + platform::HexText(PageToRead()) + ", was not read whole";
}

std::optional<std::string> ControlRegisterPage::ImageNotShown() const {
    if (bench_.PageImageHolds == ShownPage()) return std::nullopt;
    return PageShownNotRead();
}

std::optional<std::string> ControlRegisterPage::PageShownUnread() const {
    if (!pageReadFailed_ || PageSelectRegisterFor(board_.bus.ScalerType()) == 0) return std::nullopt;
    return PageShownNotRead();
}

void ControlRegisterPage::bbStopClick() {
    if (!board_.StartBusAction()) return;
    StopOrRunMcu(true, board_.LinkChoice());
}

void ControlRegisterPage::bbRunClick() {
    if (!board_.StartBusAction()) return;
    StopOrRunMcu(false, board_.LinkChoice());
}

void ControlRegisterPage::StopOrRunMcu(bool halt, LinkKind link, bool shown) {
    const bool delivered = halt ? HaltMcu(board_.bus, link) : RunMcu(board_.bus, link);
    if (shown) {
        // The status follows the last action, so an earlier "  O.K." never
        // stands over a command the board did not take.
        lbStatus->SetCaption(delivered ? kStatusDone : kStatusWriteFailed);
    } else if (!delivered && !board_.bus.PortRefusedInAction()) {
        notices_.dialogs.ShowMessage(halt ? kHaltNotDelivered : kRunNotDelivered);
    }
}

void ControlRegisterPage::PageSelectChange() {
    if (!board_.StartBusActionWithoutNotice()) return;
    if (RefuseMcuPage()) return;
    const int index = PageSelect->ItemIndex();
    const int32_t mask = PageMaskOf(index, ModelSlot);
    if (mask < 0) {
        PageMask = 1;
        return;
    }
    PageMask = static_cast<uint32_t>(mask);
    bench_.PrevImage = bench_.PageImage;
    // The open help window follows to the current cell's topic on the new page.
    if (frame_.registerHelp->IsHelpWindowOpen()) {
        frame_.registerHelp->ShowTopic(CurrentCellTopic());
        frame_.activateWindow();
    }
    PageIndex = static_cast<uint8_t>(index);

    // The halt goes by the stored link, not by the connection window's choice.
    HaltMcuForPageChange(board_.bus);
    if (HaltRefused()) return;
    board_.pacer.BusyWait(kPageChangeHaltWait);
    RegReadPage(static_cast<uint8_t>(index));
}

bool ControlRegisterPage::RefuseMcuPage() {
    const ScalerModelRow* model = ScalerModelRowOf(ComboBox1->ItemIndex());
    if (model == nullptr || !model->IsMcuPage(PageSelect->ItemIndex())) return false;
    if (PageIndex >= PageSelect->ItemCount()) PageIndex = 0;
    PageSelect->SetItemIndex(PageIndex);
    notices_.dialogs.ShowMessage(kMcuPageRefused);
    return true;
}

void ControlRegisterPage::ComboBox1Change() {
    if (!board_.StartBusActionWithoutNotice()) return;
    bbReadClick();
    if (!ScalarTypeLock->Checked()) return;
    board_.models.Detect();
    SelectModelSlot();
    PageMask = 1;
    PageIndex = 0;
}

void ControlRegisterPage::ScalarTypeLockClick() {
    if (ScalarTypeLock->Checked()) {
        frame_.ReArmTimer3();
        board_.models.Detect();  // takes the model from the list now
        SelectModelSlot();
        PageMask = 1;
        ComboBox1->SetEnabled(true);
    } else {
        ComboBox1->SetEnabled(false);
        board_.models.TypeLock[1] = 0;
        PageMask = 1;
    }
}

void ControlRegisterPage::gettypeClick() {
    if (!board_.StartBusAction()) return;
    frame_.ReArmTimer3();
    // A board that did not answer named no model: the model, its pages and
    // the list stay as they were.
    if (!board_.models.Detect()) {
        if (!board_.bus.PortRefusedInAction()) notices_.dialogs.ShowMessage(StoppedText("Get Type", kBoardSilent));
        return;
    }
    SelectModelSlot();
    // Rebuilt even for the same model; no page is read, and PageMask and the
    // remembered page stay as they are.
    BuildPageSelectList(board_.bus.ScalerType());
}

void ControlRegisterPage::BoxScalerCrystalChange() {
    const uint8_t type = board_.bus.ScalerType();
    // No model selected (255): nothing to remember the crystal for.
    const int crystal = BoxScalerCrystal->ItemIndex();
    if (type >= CrystalIndexByType.size() || crystal < 0) return;
    CrystalIndexByType[type] = static_cast<uint8_t>(crystal);
}

bool ControlRegisterPage::ApplyReadAllSwitch() {
    if (!CheckBoxDisableReadAll->Checked()) return false;
    LoadCompareFile->SetEnabled(true);
    ReadAll->SetEnabled(true);
    CompareAll->SetEnabled(true);
    return true;
}

void ControlRegisterPage::ToggleButtonLock() {
    const bool lock = ButtonsLocked == 0;
    bbStop->SetEnabled(!lock);
    bbRun->SetEnabled(!lock);
    bbRead->SetEnabled(!lock);
    ButtonsLocked = lock ? 1 : 0;
}

bool ControlRegisterPage::ShowTimingInfo() { return timingPanel->ShowTimingInfo(); }

void ControlRegisterPage::ReComp() { compare->ReComp(); }

void ControlRegisterPage::ClearTimingPanel() { timingPanel->Clear(); }

}  // namespace vex
