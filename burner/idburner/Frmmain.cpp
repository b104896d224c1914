/*
 * The burner's main window. BuildControls creates the toolbar, the options tab with its field
 * boxes and spins, two hex grids for bytes 0 to 127 and 128 to 255, and the status bar, and wires
 * their events; Form_Load then sets the state that holds before any file. Opening a file passes
 * its bytes to OpenEdidFile and copies the result into burnImage_ and the boxes. Each box is
 * checked and written back into burnImage_ through the idburner Update functions when the focus
 * leaves it, and again before a burn. BurnCycle writes and verifies the image with IIC inside one
 * claim of the shared port, and ReadMonitor replaces the image with the monitor's bytes.
 * validating_ is held around the message boxes and focus moves of validation, opening, burning and
 * reading, so those focus changes never start a box's validation.
 */
#include "burner/idburner/Frmmain.h"

#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "burner/idburner/BurnerFile.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/PortIo.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Colors.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/FocusHooks.h"
#include "ui/GeneralNumber.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/LongestTexts.h"
#include "ui/PageControl.h"
#include "ui/RadioButton.h"
#include "ui/ScopedFlag.h"
#include "ui/StatusBar.h"
#include "ui/StringGrid.h"
#include "ui/Text.h"
#include "ui/ToolBar.h"
#include "ui/VerticalScrollBar.h"
#include "platform/AsciiText.h"

namespace idburner {

namespace {

constexpr const char* kCaption = "NVD显示器EDID烧录工具 - V2.2";
constexpr const char* kErrorTitle = "错误提示";
constexpr const char* kWaiting = "等待烧录 ...";
constexpr const char* kNoHardware = "硬件未接或有问题！";
constexpr const char* kPortBusy = "并口被其他程序占用！";
constexpr const char* kFileFilter = "All Files (*.*)|*.*|二进制文件(*.bin)|*.bin";
// The status label's colour for an open file without a valid approval record.
constexpr ui::BgrColor kRed = ui::Bgr(255, 0, 0);
// The colour of an approval record's text.
constexpr ui::BgrColor kGreen = ui::Bgr(0, 208, 64);
// Grid cells: 310 by 300 twips at 15 twips a pixel, or as wide as two hex
// digits need in the font in use.
constexpr int kCellWidth = 21;
constexpr int kCellHeight = 20;

std::string Hex(int value, int digits) { return platform::HexText(static_cast<unsigned>(value), digits); }

// One character a byte, as the record's text is stored.
std::string ByteText(const std::string& bytes) { return ui::ToStdString(QString::fromLatin1(bytes)); }

// The caption sits at x 12 and the box at x 110 on the same row; maxLength limits what can be
// typed.
ui::FocusEdit* NewBox(QWidget* parent, const std::string& label, int top, int maxLength) {
    ui::Label* caption = ui::NewLabel(parent, label, 12, top + 3);
    auto* box = new ui::FocusEdit(parent);
    caption->setBuddy(box);
    box->SetBounds(110, top, 130, 22);
    box->SetMaxLength(maxLength);
    return box;
}

// The bar rests at position 1; a click moves it to 0 or 2, which Spin reads as a step and then
// resets to 1. The bar takes no focus, so clicking it does not make the box lose focus and
// validate.
ui::VerticalScrollBar* NewSpin(QWidget* parent, int top, const char* name) {
    auto* bar = new ui::VerticalScrollBar(parent);
    bar->setAccessibleName(ui::ToQString(name));
    bar->SetBounds(242, top, 16, 22);
    bar->SetMin(0);
    bar->SetMax(2);
    bar->SetPosition(1);
    bar->setFocusPolicy(Qt::NoFocus);
    return bar;
}

// 16 data columns headed 00 to 0F, and 8 rows headed by their first address: a firstRow of 0x80
// gives 80, 90 and so on up to F0.
ui::StringGrid* NewHexGrid(QWidget* parent, int firstRow) {
    auto* grid = new ui::StringGrid(parent);
    grid->SetColCount(17);
    grid->SetRowCount(9);
    grid->SetFixedCols(1);
    grid->SetFixedRows(1);
    ui::SetLongestTexts(*grid, ui::HexByteTexts());
    // Cells are never narrower than kCellWidth, but they widen when the font needs more room.
    const int cellWidth = std::max(kCellWidth, ui::WidthToShowAll(*grid, ui::HexByteTexts()));
    grid->SetDefaultColWidth(cellWidth);
    grid->SetDefaultRowHeight(kCellHeight);
    for (int c = 1; c <= 16; ++c) grid->SetCells(c, 0, Hex(c - 1, 2));
    for (int r = 1; r <= 8; ++r) grid->SetCells(0, r, Hex(firstRow + (r - 1) * 16, 2));
    grid->SetBounds(10, 10, 17 * (cellWidth + 1) + 4, 9 * (kCellHeight + 1) + 4);
    return grid;
}

}  // namespace

// BuildControls must run before Form_Load, which sets the controls it creates.
Frmmain::Frmmain(ui::Dialogs& dialogs, platform::PortIo& port, platform::Clock& clock, std::string portUnopened)
    : ui::Form(dialogs),
      Timer1(4000, false, &clock),
      clock_(clock),
      port_(&port),
      iic_(port_, clock),
      portUnopened_(std::move(portUnopened)),
      hardwareSettingsTold_([this](const std::string& line) {
          // Each line of the hardware-settings text is shown in its own warning box.
          FormDialogs().MessageBox(line, kErrorTitle, ui::MB_ICONWARNING);
      }) {
    SetCaption(kCaption);
    BuildControls();
    Form_Load();
}

void Frmmain::BuildControls() {
    SetClientSize(560, 470);

    Toolbar1 = new ui::ToolBar(this);
    Toolbar1->SetBounds(0, 0, 560, 58);
    Toolbar1->AddButton("open", " 打开 ", QStyle::SP_DialogOpenButton);
    Toolbar1->AddButton("save", "保存", QStyle::SP_DialogSaveButton);
    Toolbar1->AddSeparator();
    Toolbar1->AddButton("write", "烧录", QStyle::SP_ArrowUp);
    Toolbar1->AddButton("read", "读取", QStyle::SP_ArrowDown);
    Toolbar1->AddSeparator();
    Toolbar1->AddButton("help", "帮助", QStyle::SP_MessageBoxQuestion);
    Toolbar1->AddButton("exit", "退出", QStyle::SP_DialogCloseButton);
    Toolbar1->OnButtonClick = [this](const std::string& tag) { Toolbar1_ButtonClick(tag); };

    Label8 = new ui::Label(this);
    Label8->SetBounds(10, 62, 540, 20);
    // The warning, or an approval record's text of up to 30 characters.
    ui::SetLongestTexts(*Label8, {kNotApproved, std::string(30, 'W')});

    SSTab1 = new ui::PageControl(this);
    SSTab1->SetBounds(5, 86, 550, 350);
    TabOptions = new ui::TabSheet;
    TabOptions->SetCaption("选 项");
    TabBlock1 = new ui::TabSheet;
    TabBlock1->SetCaption("EDID列表 Blank 1");
    TabBlock2 = new ui::TabSheet;
    TabBlock2->SetCaption("EDID列表 Blank 2");
    SSTab1->AddPage(TabOptions);
    SSTab1->AddPage(TabBlock1);
    SSTab1->AddPage(TabBlock2);

    FrmCommSub = ui::NewGroupBox(TabOptions, "常用选项", 8, 8, 300, 305);
    Mcode = NewBox(FrmCommSub, "制造商代号：", 24, 3);
    Mcode->setToolTip(ui::ToQString("必须3位字母"));
    Pcode = NewBox(FrmCommSub, "产品代号：", 52, 4);
    Pcode->setToolTip(ui::ToQString("必须4位数字"));
    Pname = NewBox(FrmCommSub, "显示器名称：", 80, 13);
    Label10 = new ui::Label(FrmCommSub);
    Label10->SetBounds(200, 104, 95, 18);
    ui::SetLongestTexts(*Label10, {"Description#4"});
    Psn = NewBox(FrmCommSub, "序列号：", 126, 13);
    ui::NewLabel(FrmCommSub, "序列号类型：", 12, 157);
    SnType1 = new ui::RadioButton(FrmCommSub);
    SnType1->SetCaption("数值");
    SnType1->SetBounds(110, 154, 60, 22);
    SnType2 = new ui::RadioButton(FrmCommSub);
    SnType2->SetCaption("ASCLL字符");
    SnType2->SetBounds(170, 154, 100, 22);
    AutoSn = ui::NewCheckBox(FrmCommSub, "自动递增", 110, 180, 100);
    AutoSn->SetChecked(true);
    Mweek = NewBox(FrmCommSub, "生产星期：", 208, 2);
    VSweek = NewSpin(FrmCommSub, 208, "生产星期 ±");
    Myear = NewBox(FrmCommSub, "生产年份：", 236, 4);
    VSyear = NewSpin(FrmCommSub, 236, "生产年份 ±");
    BtnWrite = ui::NewButton(FrmCommSub, "烧 录(&W)", 110, 268, 130, 28);

    // The EEPROM or MCU choice decides the page size that BurnCycle uses.
    FrameChip = ui::NewGroupBox(TabOptions, "", 320, 8, 210, 80);
    EEPROM = new ui::RadioButton(FrameChip);
    EEPROM->SetCaption("EEPROM");
    EEPROM->SetBounds(16, 20, 150, 22);
    EEPROM->SetChecked(true);
    MCU = new ui::RadioButton(FrameChip);
    MCU->SetCaption("MCU");
    MCU->SetBounds(16, 48, 150, 22);
    FrameStart = ui::NewGroupBox(TabOptions, "", 320, 96, 210, 56);
    // Starting at address 128 is not available; Offset128_Click unchecks this box.
    Offset128 = ui::NewCheckBox(FrameStart, "开始地址：128", 16, 22, 170);

    // DG2's row headers start at 0x80, since it shows block 2.
    DG1 = NewHexGrid(TabBlock1, 0x00);
    DG2 = NewHexGrid(TabBlock2, 0x80);
    DG1->setAccessibleName(ui::ToQString(TabBlock1->Caption()));
    DG2->setAccessibleName(ui::ToQString(TabBlock2->Caption()));

    StatusBar1 = new ui::StatusBar(this);
    StatusBar1->SetBounds(0, 444, 560, 26);
    StatusBar1->SetPanels({120, 0});
    StatusBar1->SetPanelText(0, "EDID");

    BtnWrite->OnClick = [this] { BtnWrite_Click(); };
    Offset128->OnClick = [this] { Offset128_Click(); };
    Timer1.OnTimer = [this] { Timer1_Timer(); };
    VSweek->OnChange = [this] { VSweek_Change(); };
    VSyear->OnChange = [this] { VSyear_Change(); };
    // Each box validates on leave through WatchLeave, which filters out focus changes that do not
    // come from the user within this window.
    WatchLeave(*Mcode, &Frmmain::Mcode_LostFocus);
    WatchLeave(*Pcode, &Frmmain::Pcode_LostFocus);
    WatchLeave(*Pname, &Frmmain::Pname_LostFocus);
    WatchLeave(*Psn, &Frmmain::Psn_LostFocus);
    WatchLeave(*Mweek, &Frmmain::Mweek_LostFocus);
    WatchLeave(*Myear, &Frmmain::Myear_LostFocus);
    // Enter burns only while key preview is on, which OpenFile switches on.
    OnKeyDown = [this](int& key, Qt::KeyboardModifiers shift) { Form_KeyDown(key, shift); };
}

void Frmmain::WatchLeave(ui::FocusEdit& box, void (Frmmain::*handler)()) {
    // Only a move of the focus to another control of this window validates
    // the box; a message box or another window taking the focus does not.
    box.OnLostFocus = [this, handler] {
        // Validation that is already running, or a message box it shows, must not start another
        // validation.
        if (validating_) return;
        QWidget* next = QApplication::focusWidget();
        if (next == nullptr || !isAncestorOf(next)) return;
        (this->*handler)();
    };
}

// Nothing is loaded yet: with burnLength_ at 0 the grids stay empty, and burn, save and the fields
// stay off until a file is opened.
void Frmmain::Form_Load() {
    burnCount_ = 0;
    burnLength_ = 0;
    TabBlock2->SetTabEnabled(false);
    SetStatus("请打开BIN文件或读数据!");
    Toolbar1->SetButtonEnabled("save", false);
    Toolbar1->SetButtonEnabled("write", false);
    BtnWrite->SetEnabled(false);
    SetFieldsEnabled(false);
    SnType1->SetEnabled(false);
    SnType2->SetEnabled(false);
    // Without key preview, Enter does not burn.
    SetKeyPreview(false);
}

void Frmmain::SetFieldsEnabled(bool enabled) {
    for (ui::FocusEdit* box : {Mcode, Pcode, Psn, Pname, Mweek, Myear}) box->SetEnabled(enabled);
    AutoSn->SetEnabled(enabled);
    VSweek->SetEnabled(enabled);
    VSyear->SetEnabled(enabled);
}

// Panel 0 holds the fixed "EDID" label and panel 1 the status.
std::string Frmmain::Status() const { return StatusBar1->PanelText(1); }

void Frmmain::SetStatus(const std::string& text) { StatusBar1->SetPanelText(1, text); }

void Frmmain::Fail(const std::string& status, const std::string& box) {
    SetStatus(status);
    FormDialogs().MessageBox(box, kErrorTitle, ui::MB_ICONWARNING);
}

// When the port could not be opened at start, the box adds the reason.
void Frmmain::FailNoHardware() {
    Fail(kNoHardware,
         portUnopened_.empty() ? std::string(kNoHardware)
                               : std::string(kNoHardware) + "\n\n" + platform::PrinterPortProblem(portUnopened_));
}

void Frmmain::FailPortRefused(const platform::PortClaimResult& refusal) {
    // A port held by another program gets the busy message, built from the port's name and its
    // SentInAction.
    if (refusal.outcome == platform::PortClaimResult::Outcome::Busy) {
        return Fail(kPortBusy, std::string(kPortBusy) + "\n\n" +
                                   platform::PrinterPortBusy(port_.Name(), port_.SentInAction()));
    }
    // Every other refusal is told as missing hardware, followed by the port's explanation.
    Fail(kNoHardware, std::string(kNoHardware) + "\n\n" + platform::PrinterPortRefusal(refusal));
}

std::optional<platform::PortClaimResult> Frmmain::OnPort(const std::function<void()>& steps) {
    port_.NewAction();
    // The operation holds the shared port for the whole of steps, so nothing else uses the port
    // between those steps.
    const platform::SharedPort::Operation operation(port_);
    steps();
    // A refusal is checked only after steps have run.
    if (!port_.Refused()) return std::nullopt;
    // Told in the burner's own box, each time: the shared port's notice is
    // not wanted.
    port_.TakeNotice();
    return port_.Refusal();
}

SerialKind Frmmain::Kind() const {
    if (SnType1->Checked()) return SerialKind::Numeric;
    if (SnType2->Checked()) return SerialKind::Ascii;
    // Neither button is checked before a file is opened or after a read.
    return SerialKind::None;
}

// --- toolbar, keys, timer ---

void Frmmain::Toolbar1_ButtonClick(const std::string& tag) {
    if (tag == "exit") {
        Close();
    } else if (tag == "open") {
        OpenFile();
    } else if (tag == "save") {
        SaveFile();
    } else if (tag == "write") {
        // The toolbar's burn checks every box first, as BtnWrite does.
        if (ValidateFields()) BurnCycle();
    } else if (tag == "read") {
        ReadMonitor();
    } else if (tag == "help") {
        FormDialogs().MessageBox(
            "NVD显示器EDID烧录工具\r\n\r\n1.打开一个.bin格式的EDID信息文件；\r\n2.修改相关信息；\r\n"
            "3.点击烧录，即可烧录EDID信息到显示器；\r\n4.也可点击读取，读出当前机器的EDID信息；\r\n"
            "5.点击保存可将当前读出的EDID信息存档；",
            "帮助", ui::MB_ICONINFORMATION);
    }
}

void Frmmain::Form_KeyDown(int& key, Qt::KeyboardModifiers) {
    // Enter does nothing until a file has been opened.
    if (key != ui::vk::Return || !KeyPreview()) return;
    key = 0;  // one Enter, one burn: no control sees it
    if (!ValidateFields()) return;
    {
        // Without the flag, moving the focus to the button would validate the box just left a
        // second time.
        ui::ScopedFlag busy(validating_);
        BtnWrite->setFocus();
    }
    BurnCycle();
}

bool Frmmain::eventFilter(QObject* watched, QEvent* event) {
    // A held Enter repeats; only its first press burns.
    if (event->type() == QEvent::KeyPress && KeyPreview()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && key->isAutoRepeat() && watched->isWidgetType() &&
            (watched == this || isAncestorOf(static_cast<QWidget*>(watched)))) {
            // Held-Enter repeats addressed to this window or any of its children are dropped
            // before a control sees them.
            return true;
        }
    }
    return ui::Form::eventFilter(watched, event);
}

void Frmmain::keyPressEvent(QKeyEvent* event) {
    // A repeat that reaches the form itself is dropped as well.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->isAutoRepeat()) {
        event->accept();
        return;
    }
    ui::Form::keyPressEvent(event);
}

// Timer1 is enabled after a good burn and fires once: it restores the waiting status and switches
// itself off.
void Frmmain::Timer1_Timer() {
    SetStatus(kWaiting);
    Timer1.SetEnabled(false);
}

// Only checking the box is answered: a message says the option cannot be used, and the box is
// unchecked.
void Frmmain::Offset128_Click() {
    if (!Offset128->Checked()) return;
    FormDialogs().MessageBox("暂不能使用些功能！", "提示", ui::MB_ICONINFORMATION);
    Offset128->SetChecked(false);
}

// --- fields ---

bool Frmmain::Refused(const FieldResult& result, ui::FocusEdit& box) {
    // On acceptance the grids are refilled, so they show the new bytes and checksum.
    if (!result) {
        FillGrids();
        return false;
    }
    // Held so that the message box and the focus return below do not validate any box.
    ui::ScopedFlag busy(validating_);
    FormDialogs().MessageBox(result->text, result->title, ui::MB_ICONWARNING);
    // The focus goes back to the refused box for correction.
    box.setFocus();
    return true;
}

bool Frmmain::UpdateMcode() {
    std::string shown;
    const FieldResult result = idburner::UpdateMcode(burnImage_, Mcode->Text(), &shown);
    // The upper-cased text replaces the box's text, whether it was accepted or not.
    Mcode->SetText(shown);
    return !Refused(result, *Mcode);
}

bool Frmmain::UpdatePcode() {
    std::string shown;
    const FieldResult result = idburner::UpdatePcode(burnImage_, Pcode->Text(), &shown);
    Pcode->SetText(shown);
    return !Refused(result, *Pcode);
}

bool Frmmain::UpdateMweek() { return !Refused(idburner::UpdateMweek(burnImage_, Mweek->Text()), *Mweek); }

bool Frmmain::UpdateMyear() { return !Refused(idburner::UpdateMyear(burnImage_, Myear->Text()), *Myear); }

bool Frmmain::UpdatePname() {
    return !Refused(idburner::UpdatePname(burnImage_, nameOffset_, Pname->Text()), *Pname);
}

bool Frmmain::UpdatePsn() {
    return !Refused(idburner::UpdatePsn(burnImage_, Kind(), serialOffset_, Psn->Text()), *Psn);
}

// Leaving a disabled box, as after a read, validates nothing.
void Frmmain::Mcode_LostFocus() {
    if (Mcode->Enabled()) UpdateMcode();
}
void Frmmain::Pcode_LostFocus() {
    if (Pcode->Enabled()) UpdatePcode();
}
void Frmmain::Pname_LostFocus() {
    if (Pname->Enabled()) UpdatePname();
}
void Frmmain::Psn_LostFocus() {
    if (Psn->Enabled()) UpdatePsn();
}
void Frmmain::Mweek_LostFocus() {
    if (Mweek->Enabled()) UpdateMweek();
}
void Frmmain::Myear_LostFocus() {
    if (Myear->Enabled()) UpdateMyear();
}

bool Frmmain::ValidateFields() {
    ui::ScopedFlag busy(validating_);
    // fieldsValid_ is false after opening a file whose size OpenEdidFile refused; that also clears
    // hasMonitorName_, so nothing is checked then.
    if (fieldsValid_) {
        bool ok = UpdateMcode();
        // Each update runs before `&& ok` is tested, so every box is checked and each refused one
        // shows its message even after an earlier failure; the last refused box ends up with the
        // focus.
        ok = UpdateMweek() && ok;
        ok = UpdateMyear() && ok;
        ok = UpdatePcode() && ok;
        ok = UpdatePsn() && ok;
        if (!ok) return false;
    }
    // The name is checked only when all the other boxes passed and the file has a name descriptor.
    return !hasMonitorName_ || UpdatePname();
}

void Frmmain::FillGrids() {
    for (int r = 1; r <= 8; ++r) {
        for (int c = 1; c <= 16; ++c) {
            const int i = (r - 1) * 16 + (c - 1);
            // Bytes at or past burnLength_ show as blank cells, so a 128-byte image leaves DG2
            // empty.
            DG1->SetCells(c, r, i < burnLength_ ? Hex(burnImage_[static_cast<size_t>(i)], 2) : "");
            // With a burnLength_ of 200, DG2's rows 1 to 4 and the first half of row 5 are filled.
            DG2->SetCells(c, r, 128 + i < burnLength_ ? Hex(burnImage_[static_cast<size_t>(128 + i)], 2) : "");
        }
    }
}

void Frmmain::VSweek_Change() { Spin(*VSweek, *Mweek, 1, 53); }

void Frmmain::VSyear_Change() { Spin(*VSyear, *Myear, 1990, 2050); }

void Frmmain::Spin(ui::VerticalScrollBar& bar, ui::FocusEdit& box, int low, int high) {
    const auto number = BoxNumber(box.Text());
    // A box that holds no number resets the bar and takes the focus for correction.
    if (!number) {
        bar.SetPosition(1);
        box.setFocus();
        return;
    }
    // The bound check uses the whole part, so "53.5" in the week box counts as within range.
    const double whole = std::trunc(*number);
    if (whole > high || whole < low) {
        // Example: "60" in the week box becomes "53", and the click itself is dropped.
        box.SetText(std::to_string(whole > high ? high : low));
        bar.SetPosition(1);
    } else if (bar.Position() == 0 || bar.Position() == 2) {
        // The step applies to the number as typed: "12.5" stepped up shows 13.5.
        const double next = *number + (bar.Position() == 0 ? 1 : -1);
        box.SetText(ui::GeneralNumber(static_cast<long double>(next), '.'));
        bar.SetPosition(1);
    }
    // The focus goes to the box, so leaving it later validates the stepped value, with the cursor
    // left at the end of the text.
    box.setFocus();
    box.end(false);
}

// --- files ---

void Frmmain::OpenFile() {
    ui::FileDialogOptions options;
    options.filter = kFileFilter;
    // The second filter, "*.bin", is the one chosen first.
    options.filterIndex = 2;
    options.title = "打开.bin文件...";
    const auto path = FormDialogs().OpenFile(options);
    if (!path || path->empty()) return;
    std::string bytes;
    std::string error;
    // The read stops at kMaxEdidFileBytes; an empty file is treated as a read failure and gets its
    // own message.
    if (!platform::ReadWholeFile(*path, bytes, &error, kMaxEdidFileBytes) || bytes.empty()) {
        if (error.empty()) error = "Cannot read " + *path + ": the file is empty";
        FormDialogs().MessageBox("文件读取失败：" + error, kErrorTitle, ui::MB_ICONWARNING);
        return;
    }
    // Held for the whole open, so its message boxes and the refilled boxes do not start
    // validation.
    ui::ScopedFlag busy(validating_);
    const OpenedEdidFile opened = OpenEdidFile(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    if (!opened.seriousErrors.empty()) FormDialogs().MessageBox(opened.seriousErrors, "严重错误", ui::MB_ICONWARNING);
    // Warnings are shown only when the size was accepted.
    if (!opened.warnings.empty() && opened.fieldsValid) {
        FormDialogs().MessageBox(opened.warnings, kErrorTitle, ui::MB_ICONWARNING);
    }

    loadedFilePath_ = *path;
    fieldsValid_ = opened.fieldsValid;
    hasMonitorName_ = opened.hasMonitorName;
    nameOffset_ = opened.nameOffset;
    serialOffset_ = opened.serialOffset;
    burnLength_ = opened.burnLength;
    // A raw file between 129 and 255 bytes also counts as having block 2.
    hasBlock2_ = burnLength_ > 128;
    burnImage_ = opened.image;
    TabBlock2->SetTabEnabled(hasBlock2_);
    Label10->SetCaption(opened.label10);

    if (fieldsValid_) {
        Mcode->SetText(McodeText(burnImage_));
        Pcode->SetText(PcodeText(burnImage_));
        Mweek->SetText(MweekText(burnImage_));
        Myear->SetText(MyearText(burnImage_));
        if (opened.asciiSerial) {
            SnType2->SetChecked(true);
            Psn->SetMaxLength(13);
            Psn->SetText(ByteText(DescriptorText(burnImage_, serialOffset_)));
        } else {
            SnType1->SetChecked(true);
            // Ten places fit the largest numeric serial, 4294967295.
            Psn->SetMaxLength(10);
            Psn->SetText(NumericSerialText(burnImage_));
        }
    }
    Pname->SetText(hasMonitorName_ ? ByteText(DescriptorText(burnImage_, nameOffset_)) : "");

    Label8->SetFontColor(kRed);
    Label8->SetCaption("");
    // A valid record shows its own text in green; otherwise the red warning is shown.
    if (opened.approved) {
        Label8->SetFontColor(kGreen);
        Label8->SetCaption(ByteText(opened.approvalText));
    } else {
        Label8->SetCaption(kNotApproved);
    }

    FillGrids();
    Toolbar1->SetButtonEnabled("save", true);
    Toolbar1->SetButtonEnabled("write", true);
    BtnWrite->SetEnabled(true);
    SetFieldsEnabled(fieldsValid_);
    // The name box follows the file, separately from the other boxes.
    Pname->SetEnabled(hasMonitorName_);
    // A file whose size was refused shows no fields; its raw bytes stay in the grids and can still
    // be burned and saved.
    if (!fieldsValid_) {
        for (ui::FocusEdit* box : {Mcode, Pcode, Psn, Pname, Mweek, Myear}) box->SetText("");
        Label10->SetCaption("");
    }
    // From now on, Enter burns.
    SetKeyPreview(true);
    SetStatus(kWaiting);
    BtnWrite->setFocus();
}

void Frmmain::SaveFile() {
    ui::FileDialogOptions options;
    options.filter = kFileFilter;
    options.filterIndex = 2;
    options.title = "另存为...";
    options.overwritePrompt = true;
    const auto path = FormDialogs().SaveFile(options);
    if (!path || path->empty()) return;
    // Only the image's first burnLength_ bytes are written, so a 160- or 288-byte file is saved as
    // 128 or 256 bytes, without its approval record.
    const std::string bytes(burnImage_.begin(), burnImage_.begin() + burnLength_);
    std::string error;
    if (!platform::WriteFileAtomically(*path, bytes, &error)) {
        FormDialogs().MessageBox("文件保存失败：" + error, kErrorTitle, ui::MB_ICONWARNING);
        return;
    }
    // The saved path replaces the opened one.
    loadedFilePath_ = *path;
}

// --- the bus ---

void Frmmain::BurnCycle() {
    // Held so that failure boxes during the burn do not validate a box.
    ui::ScopedFlag busy(validating_);
    Timer1.SetEnabled(false);
    SetStatus("请稍等，正在烧录 ...");
    // An MCU takes the whole image as one page; an EEPROM takes it in 8-byte pages, 16 of them for
    // 128 bytes.
    const int16_t page = MCU->Checked() ? 256 : 8;
    const int16_t length = static_cast<int16_t>(burnLength_);
    int16_t written = -1;
    int16_t read = -1;
    // Sized to hold the largest image of 256 bytes.
    std::array<uint8_t, 257> verify{};
    // The burn and its verify are one bus operation: no other program's
    // byte comes between them.
    if (const auto refused = OnPort([&] {
            written = iic_.PageWrite(0, burnImage_.data(), length, page);
            // A write that stopped short is not verified.
            if (written != length) return;
            // A further pause after the write, before the verify reads the bytes back.
            clock_.Sleep(10);
            // Reads back exactly the bytes written, from address 0.
            read = iic_.SequentialRead(0, verify.data(), length);
        })) {
        return FailPortRefused(*refused);
    }
    // -1 means no part answered or the bus failed.
    if (written == -1) return FailNoHardware();
    if (written != length) {
        // The address where the write stopped, in hex: 40 shows as "28H".
        const std::string text = "异常中断！At: " + Hex(written, 1) + "H Address";
        return Fail(text, text);
    }
    if (read == -1) return Fail("校验时硬件出错！", "校验时硬件出错！");
    // 0 is SequentialRead's start, which it returns when the word address was refused.
    if (read == 0) return Fail("校验时地址无响应！", "校验时地址无响应！");
    unsigned sum = 0;
    for (int i = 0; i < length; ++i) {
        // Only whole blocks are summed: each block sums to 0 modulo 256 when its checksum is
        // right, so two good blocks do too. Other lengths leave sum at 0.
        if (length == 128 || length == 256) sum += verify[static_cast<size_t>(i)];
        // The first differing byte is reported by its address in hex.
        if (verify[static_cast<size_t>(i)] != burnImage_[static_cast<size_t>(i)]) {
            const std::string text = "校验出错！At：" + Hex(i, 1) + "H Address";
            return Fail(text, text);
        }
    }
    // Only an image whose fields were checked must pass the checksum test.
    if (fieldsValid_ && sum % 256 != 0) return Fail("CheckSum出错！请与作者联系", "CheckSum出错！请与作者联系");

    ++burnCount_;
    SetStatus("烧录成功！Times：" + std::to_string(burnCount_));
    if (fieldsValid_ && AutoSn->Checked()) {
        // Advancing is skipped when AdvanceSerial returns nullopt, as for a text serial that ends
        // in a letter.
        if (const auto next = AdvanceSerial(Kind(), Psn->Text())) {
            Psn->SetText(*next);
            // Writes the new serial into burnImage_, so the next burn carries it; a refusal shows
            // its box as it would for a box being left.
            UpdatePsn();
        }
    }
    // Timer1 later puts the waiting status back.
    Timer1.SetEnabled(true);
}

void Frmmain::ReadMonitor() {
    ui::ScopedFlag busy(validating_);
    Timer1.SetEnabled(false);
    SetStatus("请稍等，正在读取 ...");
    // Receives byte 126, the count of extension blocks.
    std::array<uint8_t, 1> extensions{};
    int16_t blocks = -1;
    int16_t read = -1;
    // The image changes only after a good read.
    BurnImage scratch{};
    // One block, unless byte 126 says that one extension follows.
    int16_t length = 128;
    if (const auto refused = OnPort([&] {
            blocks = iic_.SequentialRead(126, extensions.data(), 1);
            // 127 is SequentialRead's result for one byte read from 126; anything else ends the
            // read.
            if (blocks != 127) return;
            // Any count other than 1 reads a single block.
            length = extensions[0] == 1 ? 256 : 128;
            read = iic_.SequentialRead(0, scratch.data(), length);
        })) {
        return FailPortRefused(*refused);
    }
    if (blocks == -1) return FailNoHardware();
    // 126 is the start returned for a refused word address.
    if (blocks == 126) return Fail("判断EDID块时地址无响应!", "判断EDID块时地址无响应！");
    if (read == -1) return FailNoHardware();
    // 0 likewise means that word address 0 was refused.
    if (read == 0) return Fail("地址无响应!", "地址无响应！");

    // The image and its length change only here, after both reads succeeded.
    burnImage_ = scratch;
    burnLength_ = length;
    hasBlock2_ = length == 256;
    TabBlock2->SetTabEnabled(hasBlock2_);
    SetStatus("读取成功！");
    FillGrids();
    Label8->SetCaption("");
    Toolbar1->SetButtonEnabled("save", true);
    // A read image can be saved but not burned: the fields and Enter are switched off, and the
    // boxes are cleared.
    Toolbar1->SetButtonEnabled("write", false);
    BtnWrite->SetEnabled(false);
    SetFieldsEnabled(false);
    SnType1->SetChecked(false);
    SnType2->SetChecked(false);
    SetKeyPreview(false);
    for (ui::FocusEdit* box : {Mcode, Pcode, Psn, Pname, Mweek, Myear}) box->SetText("");
}

// The same path as the toolbar's burn.
void Frmmain::BtnWrite_Click() {
    if (ValidateFields()) BurnCycle();
}

}  // namespace idburner
