// "KSX7310Write"
#include "flashwriter/KSX7310Write.h"

#include <algorithm>
#include <tuple>

#include "flashwriter/FlashPen.h"
#include "flashwriter/FlashPenProgram.h"
#include "flashwriter/FormNotices.h"
#include "flashwriter/IspModeKept.h"
#include "flashwriter/Loadfile.h"
#include "flashwriter/Version.h"
#include "ui/Button.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"
#include "ui/Edit.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/LongestTexts.h"
#include "ui/Memo.h"
#include "ui/MenuBar.h"
#include "ui/PrintArea.h"
#include "ui/RadioButton.h"
#include "ui/Text.h"
#include "platform/AsciiText.h"

namespace flashpen {

namespace {

constexpr size_t kBankEntries = 0x10005;  // entries 0 to 0x10004

ui::RadioButton* NewModeOption(QWidget* parent, const std::string& caption, int left, int top) {
    auto* option = new ui::RadioButton(parent);
    option->SetCaption(caption);
    option->SetBounds(left, top, 90, 20);
    return option;
}

ui::Edit* NewReadOnlyBox(QWidget* parent, int left, int top, int width) {
    auto* box = new ui::Edit(parent);
    box->SetBounds(left, top, width, 22);
    box->SetReadOnly(true);
    return box;
}

std::string UpperHex(unsigned value) { return platform::HexText(value); }

void CopyBank(const firmware::BankImage& from, firmware::BankImage& to) {
    const size_t n = std::min({kBankEntries, from.Data.size(), to.Data.size()});
    std::copy_n(from.Data.begin(), n, to.Data.begin());
}

}  // namespace

KSX7310Write::KSX7310Write(FlashPenProgram& program) : ui::Form(program.Dialogs()), program_(program) {
    SetCaption("KSX7310Write");
    SetClientSize(560, 400);
    // The loader's "error!!!" lines: on the free surface right of the Run
    // button, between the bank rows and the status box.
    Surface = new ui::PrintArea(this);
    Surface->SetBounds(410, 114, 138, 110);
    MainMenu = new ui::MenuBar(this);
    ui::Menu* help = MainMenu->AddMenu("Help");
    About = help->AddItem("&About");
    ExitItem = help->AddItem("&Exit");
    About->SetShortcut("Ctrl+A");
    ExitItem->SetShortcut("Ctrl+E");

    Label1 = ui::NewLabel(this, "File Name", 12, 34);
    Label2 = ui::NewLabel(this, "Max Address", 280, 34);
    Label5 = ui::NewLabel(this, "CheckSum", 370, 34);
    Label3 = ui::NewLabel(this, "Load File", 460, 34);
    Bank1File = NewReadOnlyBox(this, 12, 54, 260);
    Bank1MaxAddr = NewReadOnlyBox(this, 280, 54, 80);
    Bank1CheckSum = NewReadOnlyBox(this, 370, 54, 80);
    Com64K = ui::NewButton(this, "64K", 460, 52, 80);
    Bank2File = NewReadOnlyBox(this, 12, 84, 260);
    Bank2MaxAddr = NewReadOnlyBox(this, 280, 84, 80);
    Bank2CheckSum = NewReadOnlyBox(this, 370, 84, 80);
    Com64_96K = ui::NewButton(this, "64~96K", 460, 82, 80);
    // A row a bank, named by its column's heading and its load button.
    for (auto [file, max, sum, bank] : {std::tuple{Bank1File, Bank1MaxAddr, Bank1CheckSum, "64K"},
                                        std::tuple{Bank2File, Bank2MaxAddr, Bank2CheckSum, "64~96K"}}) {
        file->setAccessibleName(QString("File Name ") + bank);
        max->setAccessibleName(QString("Max Address ") + bank);
        sum->setAccessibleName(QString("CheckSum ") + bank);
        ui::SetLongestTexts(*max, {"98303"});  // the last address of 96 KB, in decimal
        ui::SetLongestTexts(*sum, {"FFFF"});
    }
    Frame2 = ui::NewGroupBox(this, "", 12, 120, 120, 80);
    AutoOp = NewModeOption(Frame2, "Auto", 12, 20);
    EraseOp = NewModeOption(Frame2, "Erase", 12, 46);
    Frame1 = ui::NewGroupBox(this, "", 144, 120, 120, 100);
    MainBank = NewModeOption(Frame1, "Main", 12, 20);
    SecondBank = NewModeOption(Frame1, "Second", 12, 44);
    BothBank = NewModeOption(Frame1, "Both", 12, 68);
    WriteStatus = new ui::Memo(this);
    WriteStatus->SetBounds(12, 230, 536, 160);
    WriteStatus->SetReadOnly(true);
    WriteStatus->setAccessibleName("Write Status");
    Run = ui::NewButton(this, "Run", 300, 130, 100, 60);
    Run->SetPicture(ui::Picture::Run);

    // Design time: "Auto" and "Main".
    AutoOp->SetChecked(true);
    MainBank->SetChecked(true);

    notices_ = std::make_unique<FormNotices>(program.Dialogs(), *Surface);
    engine_ = std::make_unique<flashwriter::Tongxun7310>(*program.Pen, program.Port, program.Timing,
                                                           static_cast<flashwriter::KsxStatusBox&>(*this));

    Com64K->OnClick = [this] { Com64K_Click(); };
    Com64_96K->OnClick = [this] { Com64_96K_Click(); };
    AutoOp->OnClick = [this] { program_.KsxOperation = 0; };
    EraseOp->OnClick = [this] { program_.KsxOperation = 1; };
    MainBank->OnClick = [this] { program_.KsxBankChoice = 0; };
    SecondBank->OnClick = [this] { program_.KsxBankChoice = 1; };
    BothBank->OnClick = [this] { program_.KsxBankChoice = 2; };
    Run->OnClick = [this] { Run_Click(); };
    About->OnClick = [this] { About_Click(); };
    ExitItem->OnClick = [this] { exit_Click(); };
    OnClose = [this](ui::CloseAction&) { Form_Unload(); };
    Form_Load();
}

KSX7310Write::~KSX7310Write() = default;

void KSX7310Write::Form_Load() {
    program_.KsxBankChoice = static_cast<int16_t>(MainBank->Checked() ? 0 : SecondBank->Checked() ? 1 : 2);
    program_.KsxOperation = static_cast<int16_t>(AutoOp->Checked() ? 0 : 1);
}

void KSX7310Write::SetText(const std::string& text) {
    status_ = text;
    std::string shown;
    for (char c : text)
        if (c != '\r') shown += c;
    WriteStatus->SetText(shown);
}

void KSX7310Write::TurnRed() {
    red_ = true;
    WriteStatus->SetFontColor(ui::color::Red);
}

void KSX7310Write::Repaint() { WriteStatus->repaint(); }

void KSX7310Write::Append(const std::string& line) { SetText(status_ + line + flashwriter::Tongxun7310::kLineBreak); }

void KSX7310Write::Com64K_Click() { Load_KSX7310_NormalFile(0); }

void KSX7310Write::Com64_96K_Click() { Load_KSX7310_NormalFile(1); }

void KSX7310Write::Load_KSX7310_NormalFile(int bank) {
    ui::FileDialogOptions options;
    options.filter = "Hexfile (*.hex)|*.hex|Binfile (*.bin)|*.bin";
    options.filterIndex = 1;
    options.initialDir = program_.InitialFolder().parent_path().string();
    const auto chosen = FormDialogs().OpenFile(options);
    if (!chosen || chosen->empty()) return;

    flashwriter::FlashPen& pen = *program_.Pen;
    // The load goes over a copy: a refused or oversized image leaves the
    // working image, the bank and its boxes as they were.
    const auto before = std::make_unique<firmware::BankImage>(pen.KsxImageBuf);
    const int32_t beforeMax = pen.KsxImageMax;
    pen.KsxImageBuf.Data.fill(0xFF);
    const bool loaded = flashwriter::NameEndsWith(*chosen, "HEX")
                            ? program_.Loadfile.LoadHexFile7310(*chosen, *notices_)
                            : program_.Loadfile.LoadBinFile7310(*chosen, *notices_);
    const bool tooLarge = loaded && bank == 1 && pen.KsxImageMax > kBank2Highest;
    if (!loaded || tooLarge) {
        if (tooLarge) FormDialogs().MessageBox(kBank2TooLarge, kProgramTitle, ui::MB_OK);
        pen.KsxImageBuf = *before;
        pen.KsxImageMax = beforeMax;
        return;
    }
    for (int32_t a = std::max(pen.KsxImageMax + 1, 0); a <= 0xFFFF; ++a) pen.KsxImageBuf.Data[static_cast<size_t>(a)] = 0xFF;

    firmware::BankImage& target = bank == 0 ? pen.KsxBank1Buf : pen.KsxBank2Buf;
    CopyBank(pen.KsxImageBuf, target);
    (bank == 0 ? pen.KsxBank1Max : pen.KsxBank2Max) = pen.KsxImageMax;
    (bank == 0 ? Bank1File : Bank2File)->SetText(*chosen);
    (bank == 0 ? Bank1MaxAddr : Bank2MaxAddr)->SetText(std::to_string(pen.KsxImageMax));
    engine_->SumBank(bank == 0 ? 1 : 2);  // the engine counts banks from 1
    (bank == 0 ? Bank1CheckSum : Bank2CheckSum)->SetText(UpperHex(pen.KsxBankSum));
    (bank == 0 ? program_.KsxBank1Loaded : program_.KsxBank2Loaded) = true;
}

void KSX7310Write::Run_Click() {
    // Asked before the port is claimed: no box waits for the user while the
    // tool set's other programs are kept from the port. A bank with no image
    // is skipped.
    const bool writes = program_.KsxOperation == 0;
    const bool bank1 = writes && program_.KsxBankChoice != 1 && BankToWrite(0);
    const bool bank2 = writes && program_.KsxBankChoice != 0 && BankToWrite(1);
    // The whole run is one bus operation: no other program's byte comes
    // between its steps.
    const probe::IicPort::Operation operation(program_.Port);
    red_ = false;
    WriteStatus->SetFontColor(ui::color::Black);
    SetText("");
    if (!engine_->LinkCheck()) {
        if (program_.Port.OperationRefused()) return TellNotRun();
        Append(flashwriter::Tongxun7310::kLinkError);
        TurnRed();
        // Its select may have been taken although the value read back was wrong.
        if (program_.Pen->KsxIspActive) StopRun("the link check");
        return;
    }
    if (writes) {
        if (bank1 && !AutoWriteBank1()) return;
        if (bank2 && !AutoWriteBank2()) return;
        if (!engine_->LeaveIsp()) StopRun("leaving ISP mode");
        program_.Tongxun.LongDelay1000();
    } else if (!engine_->EraseFlash()) {
        StopRun("the erase");
    }
}

void KSX7310Write::TellNotRun() {
    // The status told of the last run, maybe of a board no longer on the
    // bench: none of its steps may stand as if this run had passed them.
    Append("Run not done: " + program_.Port.OperationRefusalText() + "; nothing was sent.");
    const flashwriter::FlashPen& pen = *program_.Pen;
    if (pen.KsxIspActive) Append(pen.KsxIspUnknown ? "The MCU may still be in ISP mode." : "The MCU stays in ISP mode.");
    TurnRed();
    Repaint();
}

bool KSX7310Write::BankLoaded(int bank) const {
    const flashwriter::FlashPen& pen = *program_.Pen;
    const bool loaded = bank == 0 ? program_.KsxBank1Loaded : program_.KsxBank2Loaded;
    // An empty image has no byte to write: it counts as not loaded.
    return loaded && (bank == 0 ? pen.KsxBank1Max : pen.KsxBank2Max) >= 0;
}

bool KSX7310Write::BankToWrite(int bank) {
    if (BankLoaded(bank)) return true;
    FormDialogs().MessageBox(bank == 0 ? "Please load code in Buffer 1" : "Please load code in Buffer 2",
                             kProgramTitle, ui::MB_OK);
    return false;
}

bool KSX7310Write::AutoWriteBank1() { return WriteBank(0); }

bool KSX7310Write::AutoWriteBank2() { return WriteBank(1); }

bool KSX7310Write::WriteBank(int bank) {
    // A bank with no image was asked for before the run and is skipped.
    if (!BankLoaded(bank)) return true;
    flashwriter::FlashPen& pen = *program_.Pen;
    const int32_t highest = bank == 0 ? pen.KsxBank1Max : pen.KsxBank2Max;
    CopyBank(bank == 0 ? pen.KsxBank1Buf : pen.KsxBank2Buf, pen.KsxImageBuf);
    engine_->BuildPageTable(highest);
    pen.KsxLastAddress = highest;
    // Pages over flash not erased would AND into the old bytes, and the
    // CRC, which covers the image only, could still agree.
    if (bank == 0 && !engine_->EraseFlash()) return StopRun("the erase: nothing programmed");
    // A bank programmed in part gets no CRC verdict.
    if (!engine_->ProgramBank(bank)) {
        return StopRun(std::string("programming BANK ") + (bank == 0 ? "1" : "2") + ": no CRC check");
    }
    const int pcCrc = engine_->CalcCrc();
    const int mcuCrc = engine_->ReadCrc(bank);
    if (mcuCrc < 0) return StopRun("the CRC read: no CRC check");
    if (pcCrc == mcuCrc) {
        Append("CRC OK.");
        Repaint();
    } else {
        Append("CRC FAIL.");
        TurnRed();
        Repaint();
    }
    return true;
}

bool KSX7310Write::StopRun(const std::string& where) {
    // A step the port's claim kept from being sent stops the run with the
    // port's notice alone.
    if (program_.Port.OperationRefused()) return false;
    // The failed step's "MCU link error" ends without a line break.
    if (!status_.empty() && status_.back() != '\n') SetText(status_ + flashwriter::Tongxun7310::kLineBreak);
    const flashwriter::FlashPen& pen = *program_.Pen;
    Append("Run stopped at " + where +
           (!pen.KsxIspActive ? "." : pen.KsxIspUnknown ? "; the MCU may still be in ISP mode." : "; the MCU stays in ISP mode."));
    Repaint();
    return false;
}

void KSX7310Write::About_Click() { program_.ShowAbout(); }

void KSX7310Write::exit_Click() { Close(); }

void KSX7310Write::Form_Unload() {
    TellChipLeftInIspMode();
    program_.WriterMode = kNoWriterOpen;
    program_.Unload(*this);
}

void KSX7310Write::TellChipLeftInIspMode() {
    if (!program_.Pen->KsxIspActive) return;
    TellIspModeKept(FormDialogs(), "", !program_.Pen->KsxIspUnknown,
                    "open the KSX7310Write window again (\"KSX7310\" in the chooser) and run \"Auto\" to its end");
}

}  // namespace flashpen
