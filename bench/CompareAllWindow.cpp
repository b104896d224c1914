/*
 * Fills a compare list from a backup and a current read-all dump, draws each line by whether its
 * two values match, keeps the controls under the list placed as the window is resized, opens the
 * register help of a selected line and saves the list as text. CompareKeptDumps reads the two
 * paths the Control Register page keeps and hands them as streams to CompareReadAllDumps, which
 * sets DumpSlot; the help lookup reads lines through that slot. Ticking either option box re-runs
 * the compare. Every step that needs the main window returns early until Attach has given it.
 */
#include "bench/CompareAllWindow.h"

#include <QFont>
#include <algorithm>
#include <optional>
#include <sstream>
#include <vector>

#include "bench/ControlRegisterPage.h"
#include "bench/MainWindow.h"
#include "bench/RegisterHelp.h"
#include "bench/RegisterTables.h"
#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "link/ScalerModels.h"
#include "platform/AtomicFile.h"
#include "tools/GammaPage.h"
#include "ui/Colors.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/Keys.h"
#include "ui/LongestTexts.h"

namespace vex {

namespace {

constexpr int kListLeft = 4;
constexpr int kListTop = 22;
// With the design height of 596 the list is 596 - 173 = 423 pixels high.
constexpr int kListBelow = 173;  // the list ends this far above the client bottom
// Below this client height FormResize leaves the list and the controls under it where they were.
constexpr int kLayoutMinHeight = 590;

// Distances of the controls below the list above the client bottom.
constexpr int kScalerTypeLabelUp = 145;
// The type edit sits one pixel lower than its label; the count edit (117) sits two pixels higher
// than its label (115).
constexpr int kScalerTypeUp = 144;
constexpr int kCountLabelUp = 115;
constexpr int kCountUp = 117;
constexpr int kNotEqualUp = 90;
constexpr int kFilterUp = 68;
constexpr int kWriteUp = 47;
constexpr int kSaveUp = 26;

constexpr ui::BgrColor kEqualFill = ui::Bgr(0xFF, 0xFF, 0xEB);  // pale yellow
constexpr const char* kListFace = "宋体";

constexpr const char* kResultHeader = "Registers   BackUp  Current";
constexpr const char* kResultFilter = "Text files (*.txt)";
constexpr const char* kCreateFailed = "Creat File Failed";
constexpr const char* kSavedOk = "Saved OK";
constexpr const char* kOpenBackupFail = "Open Back Up file fail";
constexpr const char* kOpenCurrentFail = "Open Current file fail";
// Shown only after a compare that succeeded and whose result reports differing layouts.
constexpr const char* kLayoutWarning =
    "The two dumps do not have the same layout, so some values may stand beside the wrong registers.";

// Ports whose compare lines show the help of the plain register: also 0xB9
// of page C on the models that have a page C.
bool HelpAsPlainRegister(int reg, int page, int32_t slot) {
    const ScalerModelRow* model = ScalerModelRowOfSlot(slot);
    // A slot with no model row counts as having no page C; otherwise the model must count more
    // than 0xC pages.
    const bool hasPageC = model != nullptr && model->pageCount > 0xC;
    // Ports 0xCE and 0xC4 of page 2 qualify on every model, not only those with page C.
    return (page == 2 && (reg == 0xCE || reg == 0xC4)) || (reg == 0xB9 && page == 0xC && hasPageC);
}

}  // namespace

TCompareAllForm::TCompareAllForm(BoardAccess& board, Notices& notices)
    : ui::Form(notices.dialogs), board_(board), notices_(notices) {
    SetCaption("Compare");
    move(738, 201);
    BuildControls();
    ConnectHandlers();
    // The design height is above kLayoutMinHeight, so the FormResize that follows places every
    // control.
    SetClientSize(kMaxClientWidth, kDesignClientHeight);
    FormResize();
}

// Only a pointer is kept; the help, the kept-dump compare and the save all do nothing while it is
// null.
void TCompareAllForm::Attach(TfMainForm& mainWindow) { mainWindow_ = &mainWindow; }

void TCompareAllForm::BuildControls() {
    Label1 = ui::NewLabel(this, "Registers", 8, 4);
    Label2 = ui::NewLabel(this, "BackUp", 96, 4);
    Label3 = ui::NewLabel(this, "Current", 146, 4);
    CheckListBoxAllRegister = new ui::CheckListBox(this);
    CheckListBoxAllRegister->setAccessibleName("Registers");
    CheckListBoxAllRegister->SetItemHeight(kItemHeight);
    QFont face(QString::fromUtf8(kListFace));
    // A monospace hint and fixed pitch keep the columns aligned if the named face is missing.
    face.setStyleHint(QFont::Monospace);
    face.setFixedPitch(true);
    face.setPixelSize(12);
    CheckListBoxAllRegister->setFont(face);

    // Controls below the list are created at y 0 here; FormResize gives them their places from the
    // client height.
    LabelScalerType = ui::NewLabel(this, "Scaler Type：", 8, 0);
    ScalerType = new ui::Edit(this);
    ScalerType->SetReadOnly(true);
    LabelScalerType->setBuddy(ScalerType);
    LabelCount = ui::NewLabel(this, "Difference Count：", 8, 0);
    NumCount = new ui::Edit(this);
    NumCount->SetReadOnly(true);
    LabelCount->setBuddy(NumCount);
    CheckBoxNotEqual = ui::NewCheckBox(this, "List Different Registers", 8, 0, 190);
    FilterCompCheck = ui::NewCheckBox(this, "Filter All Registers", 8, 0, 190);
    CheckBoxWrite = ui::NewCheckBox(this, "Open Write Function", 8, 0, 190);
    SaveFile = ui::NewButton(this, "Save Result", 60, 0, 85, 23);
    // All three boxes start ticked, the state Reset, FormShow and FormClose also restore.
    CheckBoxNotEqual->SetChecked(true);
    FilterCompCheck->SetChecked(true);
    CheckBoxWrite->SetChecked(true);
    // Every model's name; a count of every register of the largest dump.
    ui::SetLongestTexts(*ScalerType, ScalerModelNames());
    ui::SetLongestTexts(*NumCount, {"4352"});
}

void TCompareAllForm::ConnectHandlers() {
    OnShow = [this] { FormShow(); };
    OnClose = [this](ui::CloseAction& action) { FormClose(action); };
    // Only a mouse release recompares; a keyboard toggle of these two boxes leaves the list as it
    // is.
    CheckBoxNotEqual->OnMouseUp = [this](Qt::MouseButton, int, int) { CheckBoxNotEqualMouseUp(); };
    FilterCompCheck->OnMouseUp = [this](Qt::MouseButton, int, int) { FilterCompCheckMouseUp(); };
    // This box uses OnClick and only updates WriteBackArmed; it never recompares.
    CheckBoxWrite->OnClick = [this] { CheckBoxWriteClick(); };
    CheckListBoxAllRegister->OnDrawItem = [this](int index, const QRect& rect, bool selected, QPainter& painter) {
        CheckListBoxAllRegisterDrawItem(index, rect, selected, painter);
    };
    CheckListBoxAllRegister->OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) {
        CheckListBoxAllRegisterKeyDown(key, shift);
    };
    CheckListBoxAllRegister->OnMouseDown = [this](Qt::MouseButton, int, int) { CheckListBoxAllRegisterMouseDown(); };
    CheckListBoxAllRegister->OnDblClick = [this] { CheckListBoxAllRegisterDblClick(); };
    SaveFile->OnClick = [this] { SaveFileClick(); };
}

void TCompareAllForm::Reset() {
    // Hidden before the list is cleared, so the emptied list is not shown.
    Hide();
    CheckListBoxAllRegister->Clear();
    CheckBoxNotEqual->SetChecked(true);
    FilterCompCheck->SetChecked(true);
    CheckBoxWrite->SetChecked(true);
}

bool TCompareAllForm::CompareReadAllDumps(std::istream& backup, std::istream& current) {
    // Cleared first, so a compare that fails leaves the list empty; ScalerType, NumCount and
    // DumpSlot keep their earlier values then.
    CheckListBoxAllRegister->Clear();
    const DumpCompareOptions options{CheckBoxNotEqual->Checked(), FilterCompCheck->Checked()};
    const DumpCompareResult result = vex::CompareReadAllDumps(backup, current, options);
    if (result.outcome != DumpCompareOutcome::Compared) {
        notices_.dialogs.ShowMessage(DumpCompareMessage(result.outcome));
        return false;
    }
    // Set before the list is filled, as drawing and help read lines through this slot.
    DumpSlot = result.modelSlot;
    ScalerType->SetText(ShowDumpModel(result.modelSlot));
    for (size_t i = 0; i < result.lines.size(); ++i) {
        CheckListBoxAllRegister->AddItem(result.lines[i].text);
        // Item i is line i because the list was empty before the loop.
        CheckListBoxAllRegister->SetChecked(static_cast<int>(i), result.lines[i].differs);
    }
    NumCount->SetText(std::to_string(result.differences));
    if (result.layoutDiffers) notices_.dialogs.ShowMessage(kLayoutWarning);
    return true;
}

bool TCompareAllForm::CompareKeptDumps() {
    if (mainWindow_ == nullptr) return false;
    const ControlRegisterPage& page = *mainWindow_->controlRegister;
    std::string backupBytes;
    std::string error;
    // The backup is read first, so when both files fail only the backup's message is shown; the
    // reader's error text follows on a new line.
    if (!ReadDumpFile(page.BackupDumpPath, backupBytes, &error)) {
        notices_.dialogs.ShowMessage(std::string(kOpenBackupFail) + "\n" + error);
        return false;
    }
    std::string currentBytes;
    if (!ReadDumpFile(page.CurrentDumpPath, currentBytes, &error)) {
        notices_.dialogs.ShowMessage(std::string(kOpenCurrentFail) + "\n" + error);
        return false;
    }
    // Both dumps are held whole in memory and compared from string streams.
    std::istringstream backup(backupBytes);
    std::istringstream current(currentBytes);
    return CompareReadAllDumps(backup, current);
}

void TCompareAllForm::Recompare() {
    // Cleared here as well, because CompareKeptDumps returns before CompareReadAllDumps clears it
    // when a file cannot be read.
    CheckListBoxAllRegister->Clear();
    CompareKeptDumps();
}

void TCompareAllForm::FormShow() {
    CheckBoxNotEqual->SetChecked(true);
    FilterCompCheck->SetChecked(true);
    CheckBoxWrite->SetChecked(true);
}

void TCompareAllForm::FormClose(ui::CloseAction&) {
    CheckBoxNotEqual->SetChecked(true);
    FilterCompCheck->SetChecked(true);
    CheckBoxWrite->SetChecked(true);
}

void TCompareAllForm::CheckBoxNotEqualMouseUp() { Recompare(); }

void TCompareAllForm::FilterCompCheckMouseUp() { Recompare(); }

// WriteBackArmed mirrors the box after each click on it.
void TCompareAllForm::CheckBoxWriteClick() { WriteBackArmed = CheckBoxWrite->Checked(); }

void TCompareAllForm::resizeEvent(QResizeEvent* event) {
    ui::Form::resizeEvent(event);
    FormResize();
}

void TCompareAllForm::FormResize() {
    // SetClientSize below raises another resize event; the flag makes that nested call return at
    // once.
    if (resizing_) return;
    resizing_ = true;
    // A window dragged wider than 205 pixels is shrunk back to 205 while keeping its height.
    if (ClientWidth() > kMaxClientWidth) SetClientSize(kMaxClientWidth, ClientHeight());
    const int height = ClientHeight();
    if (height >= kLayoutMinHeight) {
        // At height 596 the list is 197 by 423 at (4, 22); the type label lands at y 451, its edit
        // at 452, the count label at 481 and its edit at 479, then the boxes at 506, 528, 549 and
        // the button at 570.
        CheckListBoxAllRegister->SetBounds(kListLeft, kListTop, kMaxClientWidth - 2 * kListLeft, height - kListBelow);
        // Each edit right of its label, to the window's right edge.
        LabelScalerType->move(8, height - kScalerTypeLabelUp);
        // The edit starts at x 110, or 6 pixels past the label's right edge when the label reaches
        // further; with 110 its width is 205 - 4 - 110 = 91.
        const int typeLeft = std::max(110, LabelScalerType->geometry().right() + 6);
        ScalerType->SetBounds(typeLeft, height - kScalerTypeUp, kMaxClientWidth - 4 - typeLeft, 21);
        LabelCount->move(8, height - kCountLabelUp);
        const int countLeft = std::max(110, LabelCount->geometry().right() + 6);
        NumCount->SetBounds(countLeft, height - kCountUp, kMaxClientWidth - 4 - countLeft, 21);
        CheckBoxNotEqual->move(8, height - kNotEqualUp);
        FilterCompCheck->move(8, height - kFilterUp);
        CheckBoxWrite->move(8, height - kWriteUp);
        SaveFile->move(60, height - kSaveUp);
    }
    resizing_ = false;
}

std::vector<std::string> TCompareAllForm::Lines() const { return CheckListBoxAllRegister->Items(); }

// Paints the row itself: the background follows whether the line's values are equal, and selection
// paints blue over it.
void TCompareAllForm::CheckListBoxAllRegisterDrawItem(int index, const QRect& rect, bool selected, QPainter& painter) {
    const std::string text = CheckListBoxAllRegister->ItemText(index);
    const bool equal = IsCompareLineEqual(text);
    QColor textColour = Qt::black;
    if (equal) {
        painter.fillRect(rect, ui::ToQColor(kEqualFill));
    } else {
        painter.fillRect(rect, ui::ToQColor(ui::color::Red));
    }
    // Each paint resets the tick to match the line, so a tick the user changes is restored on the
    // next redraw.
    CheckListBoxAllRegister->SetChecked(index, !equal);
    if (selected) {
        painter.fillRect(rect, ui::ToQColor(ui::color::Blue));
        textColour = Qt::white;
    }
    painter.setPen(textColour);
    // The text is inset two pixels and kept to one line.
    painter.drawText(rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(text));
}

void TCompareAllForm::CheckListBoxAllRegisterKeyDown(int& key, Qt::KeyboardModifiers) {
    // F1 opens help only while a line is selected.
    if (key != ui::vk::F1 || CheckListBoxAllRegister->ItemIndex() < 0) return;
    ShowCompareLineHelp();
}

void TCompareAllForm::CheckListBoxAllRegisterMouseDown() {
    if (mainWindow_ == nullptr || CheckListBoxAllRegister->ItemIndex() < 0) return;
    // A click moves the help to the clicked line only while the help window is already open.
    if (mainWindow_->registerHelp->IsHelpWindowOpen()) ShowCompareLineHelp();
    // Repaints so the new selection is drawn blue and the old one takes its colour again.
    CheckListBoxAllRegister->viewport()->update();
}

void TCompareAllForm::ShowCompareLineHelp() {
    if (mainWindow_ == nullptr) return;
    const int selected = CheckListBoxAllRegister->ItemIndex();
    if (selected < 0) return;
    const std::vector<std::string> lines = Lines();
    // Lines are copied from the list; selected is non-negative here.
    const std::string& line = lines[static_cast<size_t>(selected)];

    int reg = 0;
    int page = kNoComparePage;
    // Until a parse sets them, the line counts as a plain register of no page.
    int offset = kPlainRegisterIndex;
    int bank = 0;
    bool banked = false;
    // Whether a line belongs to a banked port depends on the model slot of the compared dumps.
    if (IsBankedPortLine(line, DumpSlot)) {
        const std::optional<ParsedBankedLine> parsed = ParseBankedLine(line);
        if (!parsed) return;
        banked = true;
        reg = parsed->dataRegister;
        // The line is of the slot's banked port: the global one's help is on
        // page 0; bank 2 of one banked on a page has a single topic.
        const BankedPort& port = *BankedPortOfSlot(DumpSlot);
        page = port.global ? 0 : port.page;
        offset = parsed->index;
        bank = parsed->bank;
        if (!port.global && bank == 2) offset = 0;
    } else {
        const std::optional<ParsedCompareLine> parsed = ParseCompareLine(lines, static_cast<size_t>(selected));
        if (!parsed) return;
        reg = parsed->reg;
        page = parsed->page;
        offset = parsed->index;
    }
    // Only unbanked lines of the ports named in HelpAsPlainRegister fall back to the plain
    // register's topic.
    if (!banked && offset != kPlainRegisterIndex && HelpAsPlainRegister(reg, page, DumpSlot)) {
        offset = kPlainRegisterIndex;
    }
    if (page != kNoComparePage && page > kLastDumpPage) return;
    // One bit per page, e.g. page 2 gives mask 4; a line with no page uses 1, the same mask as
    // page 0.
    const int32_t pageMask = page == kNoComparePage ? 1 : static_cast<int32_t>(1u << page);

    RegisterHelp& help = *mainWindow_->registerHelp;
    help.TakeHelpFilePath();
    // The help file is checked before any topic is looked up; a problem is shown and nothing
    // opens.
    if (const std::optional<std::string> problem = help.HelpFileProblem()) {
        notices_.dialogs.ShowMessage(*problem);
        return;
    }
    std::optional<std::string> problem;
    if (offset == kPlainRegisterIndex) {
        problem =
            help.ShowTopicAsked(help.TopicFor(RegHelpTopicOf(pageMask, static_cast<uint8_t>(reg), DumpSlot), DumpSlot));
    } else if (const std::optional<PortTopics> topics = PortHelpTopicOf(reg, 0, pageMask, bank, DumpSlot); !topics) {
        // A port with no topics shows the start page, but not when the help window is already
        // open.
        if (help.IsHelpWindowOpen()) return;
        problem = help.ShowStartPageAsked();
    } else {
        // An item index past the port's topic count shows nothing.
        if (offset >= topics->Count) return;
        // Locked models show their one fixed topic for every sub-register.
        problem = help.ShowTopicAsked(help.TopicFor(topics->First + offset, DumpSlot));
    }
    // A page that breaks the help file's reader is told like a file that
    // cannot be opened.
    if (problem) {
        notices_.dialogs.ShowMessage(*problem);
        return;
    }
    // After a topic or the start page opens, this window is activated again so the list keeps the
    // keyboard.
    activateWindow();
}

void TCompareAllForm::SaveFileClick() {
    if (mainWindow_ == nullptr) return;
    // The save dialog's options belong to the gamma page, so the filter set here and the chosen
    // name stay in them for that page's next save.
    ui::FileDialogOptions& dialog = mainWindow_->gamma->GT_SaveDlg;
    dialog.filter = kResultFilter;
    const std::optional<std::string> chosen = notices_.dialogs.SaveFile(dialog);
    if (!chosen) return;
    dialog.fileName = *chosen;
    std::string name = *chosen;
    // The test is case-sensitive: "result.TXT" becomes "result.TXT.txt".
    if (name.find(".txt") == std::string::npos) name += ".txt";
    // The saved text repeats the column header, then one CRLF-ended line per list item.
    std::string text = std::string(kResultHeader) + "\r\n";
    for (const std::string& line : Lines()) text += line + "\r\n";
    // An existing file is replaced in one step, so a failed write keeps it.
    std::string error;
    if (!platform::WriteFileAtomically(name, text, &error)) {
        notices_.dialogs.ShowMessage(std::string(kCreateFailed) + "\n" + error);
        return;
    }
    notices_.dialogs.ShowMessage(kSavedOk);
}

}  // namespace vex
