/*
 * Implements the register debug window that the MCU debug windows derive from. The controls are
 * built in code, and every bus action goes through the DebugWindowProtocol the subclass hands in,
 * so this class handles only texts, the status bar and the rules around failed reads. The Debug
 * Single pane keeps three views of one byte (decimal, hex, eight bit boxes) in step through
 * Data_Text_SameStep, and the 256-cell grid shows the current item's register range. Each bus
 * action holds an IicPort::Operation for its length, and a refused port gets no failure notice.
 * "--" marks a failed read and is never sent or stepped.
 */
#include "probe/RegisterDebugWindow.h"

#include <QAbstractButton>

#include <climits>
#include <optional>

#include "platform/AsciiText.h"
#include "probe/DebugWindowProtocol.h"
#include "probe/ProbeProgram.h"
#include "probe/ValueTransfer.h"
#include "probe/Version.h"
#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/ControlBuilders.h"
#include "ui/GroupBox.h"
#include "ui/Keys.h"
#include "ui/Label.h"
#include "ui/LongestTexts.h"
#include "ui/MenuBar.h"
#include "ui/StatusBar.h"
#include "ui/Text.h"
#include "ui/TypingLimitEdit.h"

namespace probe {

namespace {

// Indices of the status bar's three panels: the notice, the version text and the idle/busy state.
constexpr int kPanelNotice = 0;
constexpr int kPanelVersion = 1;
constexpr int kPanelState = 2;
// The Debug All grid has 16 rows of 16 cells, each 25 by 18, placed every 26 pixels across and 20
// down from (34, 40) in its frame. For example, cell 0x23 is column 3, row 2: left 34+78=112, top
// 40+40=80.
constexpr int kCells = 256;
constexpr int kCellWidth = 25;
constexpr int kCellHeight = 18;
constexpr int kColumnStep = 26;
constexpr int kRowStep = 20;
constexpr int kGridLeft = 34;
constexpr int kGridTop = 40;
constexpr char kIdle[] = "Idle Status";
constexpr char kBusy[] = "Busy Status";
constexpr char kOutOfRange[] = "Value out of range (00-FF): not sent";
constexpr char kNoValueToWrite[] = "No value to write (--): not sent";
constexpr char kNoValueToStep[] = "No value to step (--): not sent";
constexpr char kNotice[] = "Notice:Please Into Debug mode first! Press: STOP";
// What a box or cell shows for a register whose read failed.
constexpr char kUnread[] = "--";

// Blanks around the text are ignored, so " -- " counts as unread too.
bool IsUnread(const std::string& text) { return platform::TrimBlanks(text) == kUnread; }

// Upper case only: the key handlers fold a-f to A-F before this test.
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// The limit caps how many characters can be typed, e.g. 2 for a hex byte and 3 for the decimal
// box.
ui::TypingLimitEdit* NewBox(QWidget* parent, const std::string& text, int limit, int left, int top, int width,
                            int height = 22) {
    auto* box = new ui::TypingLimitEdit(parent);
    box->SetTypingLimit(limit);
    box->SetText(text);
    box->SetBounds(left, top, width, height);
    return box;
}

std::string WriteFailed(int subAddress) {
    return "Write failed at Sub Addr " + ValueTransfer::ValueToHex(subAddress) + ": not delivered";
}

// Steps wrap over 0..255: 0 steps down to 255 and 255 steps up to 0. A higher value, which only
// typed or pasted text can give, steps by one, except that INT_MAX stays put so the step cannot
// overflow; callers reject anything above 255 afterwards.
int StepDown(int v) { return v == 0 ? 255 : v - 1; }
int StepUp(int v) { return v == 255 ? 0 : (v == INT_MAX ? v : v + 1); }

// The revision follows the minor number with no dot between them: major 1, minor 2, revision 3
// gives "Bench Desk V1.23".
std::string VersionPanelText() {
    return "Bench Desk V" + std::to_string(kVersionMajor) + "." + std::to_string(kVersionMinor) +
           std::to_string(kVersionRevision);
}

}  // namespace

// currentItem is a reference held for the window's life, so the item chosen lives in the program
// rather than the window. targetsFromList decides whether operations use the list's selection or
// that stored item.
RegisterDebugWindow::RegisterDebugWindow(ProbeProgram& program, const std::string& caption,
                                         std::unique_ptr<DebugWindowProtocol> protocol, int16_t& currentItem,
                                         bool targetsFromList)
    : ui::Form(program.Dialogs()),
      program_(program),
      protocol_(std::move(protocol)),
      currentItem_(currentItem),
      targetsFromList_(targetsFromList) {
    SetCaption(caption);
    SetClientSize(744, 548);
    BuildControls();
    // Closing this window ends the whole program, not just the window.
    OnClose = [this](ui::CloseAction&) { program_.EndProgram(); };
    // The controls must exist before the load, which fills the list and the status panels.
    Form_Load();
}

RegisterDebugWindow::~RegisterDebugWindow() = default;

void RegisterDebugWindow::BuildControls() {
    MenuBar1 = new ui::MenuBar(this);
    vFile = MenuBar1->AddMenu("File");
    vExit = vFile->AddItem("Exit");
    vHelp = MenuBar1->AddMenu("Help");
    vAbout = vHelp->AddItem("About");
    vExit->OnClick = [this] { vExit_Click(); };
    vAbout->OnClick = [this] { vAbout_Click(); };
    // The frames start just below the menu bar, whose height is queried rather than fixed.
    const int top = MenuBar1->BarHeight() + 4;

    Frame1 = ui::NewGroupBox(this, "", 8, top, 250, 52);
    btStop = ui::NewButton(Frame1, "Stop", 8, 16, 72);
    btLoop = ui::NewButton(Frame1, "Loop", 88, 16, 72);
    btAbout = ui::NewButton(Frame1, "About", 168, 16, 72);
    btStop->OnClick = [this] { btStop_Click(); };
    btLoop->OnClick = [this] { btLoop_Click(); };
    btAbout->OnClick = [this] { btAbout_Click(); };

    Frame2 = ui::NewGroupBox(this, "", 266, top, 470, 52);
    Label1 = ui::NewLabel(Frame2, "Debug Item:", 10, 22);
    Combo1 = ui::NewComboBox(Frame2, {}, 100, 18, 240);
    Label1->setBuddy(Combo1);
    Combo1->OnClick = [this] { Combo1_Click(); };

    Frame5 = ui::NewGroupBox(this, "Debug Single", 8, top + 60, 250, 300);
    Frame4 = ui::NewGroupBox(Frame5, "", 8, 20, 234, 44);
    Label2 = ui::NewLabel(Frame4, "Sub Addr(HEX):", 10, 16);
    Text1 = NewBox(Frame4, "00", 2, 130, 12, 48);
    Label2->setBuddy(Text1);
    Text1->OnKeyPress = [this](char& key) { Text1_KeyPress(key); };

    Frame3 = ui::NewGroupBox(Frame5, "DATA", 8, 74, 234, 150);
    Label3 = ui::NewLabel(Frame3, "(DEC)", 10, 30);
    Text2 = NewBox(Frame3, "0", 3, 70, 26, 60);
    // Sizes the box for its widest text.
    ui::SetLongestTexts(*Text2, {"255"});
    Label4 = ui::NewLabel(Frame3, "(HEX)", 10, 64);
    Text3 = NewBox(Frame3, "0", 2, 70, 60, 60);
    Label5 = ui::NewLabel(Frame3, "(BIN)", 10, 102);
    Label3->setBuddy(Text2);
    Label4->setBuddy(Text3);
    Text2->OnKeyPress = [this](char& key) { Text2_KeyPress(key); };
    Text3->OnKeyPress = [this](char& key) { Text3_KeyPress(key); };
    Text2->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { Text2_KeyDown(key); };
    Text3->OnKeyDown = [this](int& key, Qt::KeyboardModifiers) { Text3_KeyDown(key); };
    Text2->OnGotFocus = [this] { Text2_GotFocus(); };
    Text3->OnGotFocus = [this] { Text3_GotFocus(); };
    Text2->OnLostFocus = [this] { Text2_LostFocus(); };
    Text3->OnLostFocus = [this] { Text3_LostFocus(); };
    // Check1[b] holds bit b, which weighs 1 << b; bit 7 is drawn leftmost so the row reads as a
    // binary number.
    for (int b = 0; b < 8; ++b) {
        auto* box = new ui::FocusCheckBox(Frame3);
        box->SetBounds(60 + (7 - b) * 20, 100, 18, 20);  // bit 7 leftmost
        box->setAccessibleName(ui::ToQString("(BIN) bit " + std::to_string(b)));
        box->OnGotFocus = [this] { Check1_GotFocus(); };
        box->OnClick = [this] { Check1_Click(); };
        // A click (not a change from code) on a box that shows no value.
        QObject::connect(box, &QAbstractButton::clicked, this, [this] {
            // clicked fires only for a user click, so states set from code never reach this. A
            // click while the boxes show no value turns them back into ordinary two-state boxes
            // before summing.
            if (BitsShowNoValue()) BitClickedWithoutValue();
        });
        Check1[static_cast<size_t>(b)] = box;
    }
    btRead[0] = ui::NewButton(Frame5, "Read", 16, 250, 96);
    btWrite[0] = ui::NewButton(Frame5, "Write", 136, 250, 96);
    btRead[0]->setAccessibleName("Read Debug Single");
    btWrite[0]->setAccessibleName("Write Debug Single");

    Frame6 = ui::NewGroupBox(this, "Debug All", 266, top + 60, 470, 420);
    BuildGrid();
    btRead[1] = ui::NewButton(Frame6, "Read", 110, 378, 96);
    btWrite[1] = ui::NewButton(Frame6, "Write", 270, 378, 96);
    btRead[1]->setAccessibleName("Read Debug All");
    btWrite[1]->setAccessibleName("Write Debug All");
    // i is captured by value, so each button knows its pane: 0 is Debug Single and 1 is Debug All.
    for (int i = 0; i < 2; ++i) {
        btRead[static_cast<size_t>(i)]->OnClick = [this, i] { btRead_Click(i); };
        btWrite[static_cast<size_t>(i)]->OnClick = [this, i] { btWrite_Click(i); };
    }

    StatusBar1 = new ui::StatusBar(this);
    // Placed along the bottom 24 pixels of the client area set in the constructor.
    StatusBar1->SetBounds(0, height() - 24, width(), 24);
    StatusBar1->SetPanels({0, 124, 96});
}

void RegisterDebugWindow::BuildGrid() {
    // Label6[0] is the blank corner, Label6[1..16] are the column headers 0..F and Label6[17..32]
    // are the row headers, which Combo1_Click finds as 17 + row.
    Label6[0] = ui::NewLabel(Frame6, "", 8, 20);
    for (int c = 0; c < 16; ++c) {
        Label6[static_cast<size_t>(1 + c)] = ui::NewLabel(Frame6, ValueTransfer::ValueToHex(c),
                                                          kGridLeft + 4 + c * kColumnStep, 20);
    }
    for (int r = 0; r < 16; ++r) {
        Label6[static_cast<size_t>(17 + r)] =
            ui::NewLabel(Frame6, ValueTransfer::ValueToHex(r), 10, kGridTop + 2 + r * kRowStep);
    }
    for (int k = 0; k < kCells; ++k) {
        // Cell k sits at column k % 16 and row k / 16; for example, cell 0x1F is column 15, row 1.
        auto* cell = NewBox(Frame6, "", 2, kGridLeft + (k % 16) * kColumnStep, kGridTop + (k / 16) * kRowStep,
                            kCellWidth, kCellHeight);
        cell->setAccessibleName(ui::ToQString("Debug All register " + ValueTransfer::ValueToHex(k)));
        ui::SetLongestTexts(*cell, ui::HexByteTexts());
        cell->OnKeyDown = [this, k](int& key, Qt::KeyboardModifiers) { Text8_KeyDown(k, key); };
        // Captures the cell rather than the index, since clearing "--" needs only the box.
        cell->OnKeyPress = [cell](char& key) { TypeOverUnread(*cell, key); };
        cell->OnLostFocus = [this, k] { Text8_LostFocus(k); };
        Text8[static_cast<size_t>(k)] = cell;
    }
}

// The immediate repaint lets the text show while a long transfer keeps the event loop from
// running.
void RegisterDebugWindow::SetStatus(int panel, const std::string& text) {
    StatusBar1->SetPanelText(panel, text);
    StatusBar1->repaint();
}

void RegisterDebugWindow::Form_Load() {
    InitPara();
    StatusBar1->SetPanelText(kPanelNotice, kNotice);
    StatusBar1->SetPanelText(kPanelVersion, VersionPanelText());
    StatusBar1->SetPanelText(kPanelState, kIdle);
}

void RegisterDebugWindow::InitPara() {
    // Item names come from the protocol; the grid is filled with 00 rather than read.
    Combo1->SetItems(protocol_->ItemNames());
    Combo1->SetItemIndex(0);  // the current item is still 0: the item change would do nothing
    currentItem_ = 0;
    Combo1->SetEnabled(true);
    for (auto* cell : Text8) cell->SetText("00");
}

// -1 means there is nothing to operate on. With targetsFromList, the list's selection is used only
// when the protocol calls it usable; otherwise the stored current item is used as it is.
int RegisterDebugWindow::OperationItem() const {
    if (!targetsFromList_) return currentItem_;
    const int selected = Combo1->ItemIndex();
    return protocol_->Usable(selected) ? selected : -1;
}

// The index names the view that changed, which is left alone: 0 is the decimal box, 1 the hex box,
// 2 the bit boxes; 3 updates all three, and any other index does nothing. For example, stepping
// the hex box to 10 calls this with 1 and 16, so the decimal box shows 16 and the bits show
// 00010000.
void RegisterDebugWindow::Data_Text_SameStep(int tempindex, int tempvalue) {
    if (tempindex != 0 && tempindex != 1 && tempindex != 2 && tempindex != 3) return;
    if (tempindex != 1) Text3->SetText(PlainHex(tempvalue));
    if (tempindex != 0) Text2->SetText(std::to_string(tempvalue));
    if (tempindex != 2) ShowBits(tempvalue);
}

// Setting each state and then turning the third state off means later clicks only toggle between
// checked and unchecked.
void RegisterDebugWindow::ShowBits(int value) {
    for (int b = 0; b < 8; ++b) {
        auto* box = Check1[static_cast<size_t>(b)];
        box->SetChecked(((value >> b) & 1) != 0);
        box->setTristate(false);
    }
}

// Partly checked: the box's third state, which no click of the user reaches.
void RegisterDebugWindow::ShowNoBits() {
    for (auto* box : Check1) box->setCheckState(Qt::PartiallyChecked);
}

// True when any box is partly checked; ShowNoBits sets them all at once.
bool RegisterDebugWindow::BitsShowNoValue() const {
    for (const auto* box : Check1) {
        if (box->checkState() == Qt::PartiallyChecked) return true;
    }
    return false;
}

// Any box still partly checked after the click becomes unchecked, and the boxes are then summed as
// after a normal click.
void RegisterDebugWindow::BitClickedWithoutValue() {
    for (auto* box : Check1) {
        if (box->checkState() == Qt::PartiallyChecked) box->setCheckState(Qt::Unchecked);
        box->setTristate(false);
    }
    Check1_Click();
}

void RegisterDebugWindow::btStop_Click() {
    const IicPort::Operation operation(program_.Port);
    // Loop and Stop swap which button is enabled only when the command was delivered. A refused
    // port leaves the notice as it was, and a failed delivery names the command.
    if (!protocol_->Stop()) {
        if (!program_.Port.OperationRefused()) ShowNotice("Stop not delivered to the MCU");
        return;
    }
    ShowNotice("");
    btLoop->SetEnabled(true);
    btStop->SetEnabled(false);
}

void RegisterDebugWindow::btLoop_Click() {
    const IicPort::Operation operation(program_.Port);
    if (!protocol_->Loop()) {
        if (!program_.Port.OperationRefused()) ShowNotice("Loop not delivered to the MCU");
        return;
    }
    ShowNotice("");
    btLoop->SetEnabled(false);
    btStop->SetEnabled(true);
}

void RegisterDebugWindow::btAbout_Click() { program_.ShowAbout(); }

void RegisterDebugWindow::vAbout_Click() { program_.ShowAbout(); }

void RegisterDebugWindow::vExit_Click() { program_.EndProgram(); }

void RegisterDebugWindow::Combo1_Click() {
    const int selected = Combo1->ItemIndex();
    if (selected == currentItem_ || selected < 0) return;
    currentItem_ = static_cast<int16_t>(selected);
    // A negative index (no selection) and choosing the current item again change nothing. Cells
    // 0..lastIndex are shown and the rest hidden. The loop's last write to a row header comes from
    // that row's last cell, so with lastIndex 0x24, row 2's header ends up hidden and the line
    // below shows it again.
    const int last = protocol_->Range(selected).lastIndex;
    for (int k = 0; k < kCells; ++k) {
        const bool shown = k <= last;
        Text8[static_cast<size_t>(k)]->SetVisible(shown);
        Label6[static_cast<size_t>(17 + k / 16)]->SetVisible(shown);
    }
    // The row of the last cell is partly used: the loop hid its header.
    if (last >= 0 && (last + 1) % 16 != 0) Label6[static_cast<size_t>(17 + last / 16)]->SetVisible(true);
}

void RegisterDebugWindow::btRead_Click(int index) {
    if (index == 0) {
        ReadOne();
    } else {
        ReadAll();
    }
}

void RegisterDebugWindow::btWrite_Click(int index) {
    if (index == 0) {
        WriteOne();
    } else {
        WriteAll();
    }
}

void RegisterDebugWindow::ShowUnread() {
    // The bit boxes first: a change while they hold the focus would re-sum
    // them into both texts, which are then set last.
    ShowNoBits();
    Text2->SetText(kUnread);
    Text3->SetText(kUnread);
}

void RegisterDebugWindow::ShowNotice(const std::string& failure) {
    // An empty failure puts back the standing debug-mode notice rather than leaving the panel
    // blank.
    StatusBar1->SetPanelText(kPanelNotice, failure.empty() ? kNotice : failure);
}

void RegisterDebugWindow::ReadOne() {
    const IicPort::Operation operation(program_.Port);
    const int item = OperationItem();
    if (item < 0) return;
    // The sub-address comes from Text1; a value above 255 skips the read without a notice.
    const int s = HexValueOfText(Text1->Text());
    if (s > 255) return;
    const auto value = protocol_->SingleRead(item, static_cast<uint8_t>(s));
    if (!value) {
        if (program_.Port.OperationRefused()) return;
        ShowUnread();
        ShowNotice("Read failed at Sub Addr " + ValueTransfer::ValueToHex(s) + ": no value");
        return;
    }
    // Index 3 refreshes all three views from the register's value.
    Data_Text_SameStep(3, *value);
    ShowNotice("");
}

// The value written comes from the hex box, which the decimal box's loss of focus brings into step
// before the button takes the click.
void RegisterDebugWindow::WriteOne() {
    const IicPort::Operation operation(program_.Port);
    const int item = OperationItem();
    if (item < 0) return;
    if (IsUnread(Text3->Text())) {
        ShowNotice(kNoValueToWrite);
        return;
    }
    const int s = HexValueOfText(Text1->Text());
    const int d = HexValueOfText(Text3->Text());
    if (s > 255 || d > 255) {
        ShowNotice(kOutOfRange);
        return;
    }
    const bool written = protocol_->SingleWrite(item, static_cast<uint8_t>(s), static_cast<uint8_t>(d));
    // A delivered write restores the standing notice; a refused port leaves the notice as it was.
    if (!program_.Port.OperationRefused()) ShowNotice(written ? std::string() : WriteFailed(s));
}

void RegisterDebugWindow::ReadAll() {
    const IicPort::Operation operation(program_.Port);
    const int item = OperationItem();
    if (item < 0) return;
    // Cell j maps to startSubAddress + j: start 0x40 with lastIndex 0x0F reads sub-addresses
    // 0x40..0x4F into cells 0..F.
    const DebugItemRange range = protocol_->Range(item);
    SetStatus(kPanelState, kBusy);
    // One 101-long-delay wait before the block, the same wait the debug port's read makes after
    // the address.
    program_.Timing.LongDelay101();
    // Where a register that failed can put the part out of step, the rest
    // are not read; elsewhere every register is read, and only those that
    // failed show "--".
    const bool readOn = protocol_->RegistersIndependent();
    // firstFailed holds the grid index here; the notice adds startSubAddress back.
    std::optional<int> firstFailed;
    int unread = 0;
    for (int j = 0; j <= range.lastIndex; ++j) {
        const int subAddress = range.startSubAddress + j;
        std::optional<uint8_t> value;
        // Once a read has failed on a part whose registers depend on each other, later cells get
        // no read at all, so they count as unread and show "--". For example, with lastIndex 15
        // and cell 5 failing, cells 5..15 show "--" and the notice reports 11 of 16 registers
        // unread.
        if (readOn || !firstFailed) value = protocol_->ReadAllCell(item, static_cast<uint8_t>(subAddress));
        // Another program keeps the port: nothing was read, and the cells
        // keep what they showed.
        if (!value && program_.Port.OperationRefused()) {
            SetStatus(kPanelState, kIdle);
            return;
        }
        if (!value) {
            ++unread;
            if (!firstFailed) firstFailed = j;
        }
        auto* cell = Text8[static_cast<size_t>(j)];
        cell->SetText(value ? ValueTransfer::ValueToHex(*value) : kUnread);
        cell->repaint();
    }
    const std::string cells = std::to_string(range.lastIndex + 1);
    std::string notice;
    // On the independent path the notice counts every failure and names the first; otherwise it
    // names where reading stopped and how many cells were left unread.
    if (firstFailed) {
        const std::string first = "Sub Addr " + ValueTransfer::ValueToHex(range.startSubAddress + *firstFailed);
        notice = readOn ? "Read failed at " + std::to_string(unread) + " of " + cells + " registers (--), the first at " +
                              first
                        : "Read failed at " + first + ": " + std::to_string(unread) + " of " + cells +
                              " registers unread (--)";
    }
    ShowNotice(notice);
    SetStatus(kPanelState, kIdle);
}

void RegisterDebugWindow::WriteAll() {
    const IicPort::Operation operation(program_.Port);
    const int item = OperationItem();
    if (item < 0) return;
    const DebugItemRange range = protocol_->Range(item);
    SetStatus(kPanelState, kBusy);
    program_.Timing.LongDelay101();
    // As Read All: on past a register that failed only where each one is a
    // transaction of its own.
    const bool writeOn = protocol_->RegistersIndependent();
    int unread = 0;
    int failed = 0;
    // Unlike in ReadAll, firstFailed holds the sub-address itself.
    std::optional<int> firstFailed;
    for (int j = 0; j <= range.lastIndex; ++j) {
        const std::string text = Text8[static_cast<size_t>(j)]->Text();
        // A cell whose read failed holds no value to put back.
        if (IsUnread(text)) {
            ++unread;
            continue;
        }
        const int d = HexValueOfText(text);
        if (d > 255) continue;  // only a pasted text reads that high; no byte can carry it
        const int subAddress = range.startSubAddress + j;
        if (!protocol_->WriteAllCell(item, static_cast<uint8_t>(subAddress), static_cast<uint8_t>(d))) {
            // Another program keeps the port: nothing was sent.
            if (program_.Port.OperationRefused()) {
                SetStatus(kPanelState, kIdle);
                return;
            }
            ++failed;
            if (!firstFailed) firstFailed = subAddress;
            // On dependent registers, writing stops at the first failure; the remaining cells are
            // neither sent nor counted as unread.
            if (!writeOn) break;
        }
    }
    std::string notice;
    // A stopped write names only the failing sub-address. Otherwise, failures and unread cells are
    // joined into one notice; for example, 16 cells with two "--" and no failure give "2 unread
    // cells (--) not written".
    if (firstFailed && !writeOn) {
        notice = WriteFailed(*firstFailed) + ", the rest not sent";
    } else {
        if (firstFailed) {
            notice = "Write failed at " + std::to_string(failed) + " of " + std::to_string(range.lastIndex + 1) +
                     " registers, the first at Sub Addr " + ValueTransfer::ValueToHex(*firstFailed) +
                     ": not delivered";
        }
        if (unread > 0) notice += (notice.empty() ? "" : "; ") + std::to_string(unread) + " unread cells (--) not written";
    }
    ShowNotice(notice);
    SetStatus(kPanelState, kIdle);
}

void RegisterDebugWindow::Text1_KeyPress(char& key) {
    // a-f become A-F, and any other key that is not a hex digit is set to 0, which marks it
    // rejected; TypeOverUnread ignores a zeroed key.
    if (key >= 'a' && key <= 'f') key = static_cast<char>(key - 'a' + 'A');
    if (!IsHexDigit(key)) key = 0;
}

void RegisterDebugWindow::Text3_KeyPress(char& key) {
    Text1_KeyPress(key);
    // Same filter as Text1, then a "--" is cleared so the digit starts a fresh number.
    TypeOverUnread(*Text3, key);
}

void RegisterDebugWindow::Text2_KeyPress(char& key) {
    // The decimal box takes digits only, up to the three its limit allows.
    if (key < '0' || key > '9') key = 0;
    TypeOverUnread(*Text2, key);
}

// Typed after the "--", the digits would read as no number at all (0).
void RegisterDebugWindow::TypeOverUnread(ui::TypingLimitEdit& box, char key) {
    if (key != 0 && IsUnread(box.Text())) box.SetText("");
}

// A box showing "--" holds no value to step from.
void RegisterDebugWindow::Text2_KeyDown(int& key) {
    if (key != ui::vk::Left && key != ui::vk::Right) return;
    if (IsUnread(Text2->Text())) return;
    const int v = DecimalValueOfText(Text2->Text());
    // Left steps down and Right steps up, wrapping: Left on 0 shows 255. Index 0 then updates the
    // hex box and the bits.
    Text2->SetText(std::to_string(key == ui::vk::Left ? StepDown(v) : StepUp(v)));
    Data_Text_SameStep(0, DecimalValueOfText(Text2->Text()));
}

void RegisterDebugWindow::Text3_KeyDown(int& key) {
    if (key != ui::vk::Left && key != ui::vk::Right) return;
    if (IsUnread(Text3->Text())) return;
    const int v = HexValueOfText(Text3->Text());
    // Same stepping as the decimal box; index 1 then updates the decimal box and the bits.
    Text3->SetText(PlainHex(key == ui::vk::Left ? StepDown(v) : StepUp(v)));
    Data_Text_SameStep(1, HexValueOfText(Text3->Text()));
}

// CheckBoxFocus is shared through the program and records whether the bit boxes had the focus
// last. Check1_Click sums the boxes only then, so bit states set from code while a text box has
// the focus do not feed back into the texts.
void RegisterDebugWindow::Text2_GotFocus() { program_.CheckBoxFocus = false; }

void RegisterDebugWindow::Text3_GotFocus() { program_.CheckBoxFocus = false; }

void RegisterDebugWindow::Check1_GotFocus() { program_.CheckBoxFocus = true; }

void RegisterDebugWindow::Check1_Click() {
    // While the boxes show no value their sum is none either.
    if (!program_.CheckBoxFocus || BitsShowNoValue()) return;
    // For example, bits 0 and 4 checked give 1 + 16 = 17; index 2 leaves the boxes as they are.
    int sum = 0;
    for (int b = 0; b < 8; ++b) {
        if (Check1[static_cast<size_t>(b)]->Checked()) sum += 1 << b;
    }
    Data_Text_SameStep(2, sum);
}

// A box left showing "--" keeps it: it is no value, not 0.
void RegisterDebugWindow::Text2_LostFocus() {
    // Index 3 also rewrites this box, so a decimal typed as 007 comes back as 7; the bit boxes
    // show only the low 8 bits of a value above 255.
    if (!IsUnread(Text2->Text())) Data_Text_SameStep(3, DecimalValueOfText(Text2->Text()));
}

void RegisterDebugWindow::Text3_LostFocus() {
    if (!IsUnread(Text3->Text())) Data_Text_SameStep(3, HexValueOfText(Text3->Text()));
}

// The cell steps only to a value the register takes: a cell without one
// ("--"), or a step that cannot be sent or was not delivered, leaves the
// cell as it was.
void RegisterDebugWindow::Text8_KeyDown(int k, int& key) {
    const IicPort::Operation operation(program_.Port);
    if (key != ui::vk::Left && key != ui::vk::Right) return;
    auto* cell = Text8[static_cast<size_t>(k)];
    const std::string before = cell->Text();
    if (IsUnread(before)) {
        ShowNotice(kNoValueToStep);
        return;
    }
    const int item = OperationItem();
    if (item < 0) return;
    const int v = HexValueOfText(before);
    const int value = key == ui::vk::Left ? StepDown(v) : StepUp(v);
    // For example, an item starting at 0xF8 with k = 10 gives 0x102, so the step is refused with
    // the out-of-range notice.
    const int subAddress = protocol_->Range(item).startSubAddress + k;
    if (value > 255 || subAddress < 0 || subAddress > 255) {  // no byte can carry it
        ShowNotice(kOutOfRange);
        return;
    }
    // The cell shows the new value before the write and gets its old text back if the write fails.
    cell->SetText(ValueTransfer::ValueToHex(value));
    if (!protocol_->ArrowKeyWrite(item, static_cast<uint8_t>(subAddress), static_cast<uint8_t>(value))) {
        cell->SetText(before);
        if (!program_.Port.OperationRefused()) ShowNotice(WriteFailed(subAddress));
        return;
    }
    ShowNotice("");
}

void RegisterDebugWindow::Text8_LostFocus(int k) {
    auto* cell = Text8[static_cast<size_t>(k)];
    // A cell the user emptied is refilled with 00 when it loses focus, so no grid cell stays
    // blank.
    if (cell->Text().empty()) cell->SetText("00");
}

}  // namespace probe
