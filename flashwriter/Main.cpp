// "Main"
#include "flashwriter/Main.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "flashwriter/FlashPen.h"
#include "flashwriter/FlashPenProgram.h"
#include "flashwriter/Form1.h"
#include "flashwriter/KSX7310Write.h"
#include "flashwriter/SecurityFile.h"
#include "flashwriter/Version.h"
#include "ui/Button.h"
#include "ui/ControlBuilders.h"
#include "ui/Dialogs.h"

namespace flashpen {

// The window builds its four buttons and wires them first. Form_Load runs last, so start-up runs
// once the controls exist. Closing the window ends the program through Form_Unload.
Main::Main(FlashPenProgram& program) : ui::Form(program.Dialogs()), program_(program) {
    SetCaption("Main");
    SetClientSize(180, 170);
    Command1 = ui::NewButton(this, "PLQ830MV", 30, 12, 120, 30);
    Command2 = ui::NewButton(this, "PLQ840MV", 30, 50, 120, 30);
    Command3 = ui::NewButton(this, "KSX7310", 30, 88, 120, 30);
    Command4 = ui::NewButton(this, "EXIT", 30, 126, 120, 30);
    Command1->OnClick = [this] { Command1_Click(); };
    Command2->OnClick = [this] { Command2_Click(); };
    Command3->OnClick = [this] { Command3_Click(); };
    Command4->OnClick = [this] { Command4_Click(); };
    OnClose = [this](ui::CloseAction&) { Form_Unload(); };
    Form_Load();
}

void Main::Form_Load() {
    FlashPenProgram& p = program_;
    // No writer window is counted as open until a button opens one.
    p.WriterMode = kNoWriterOpen;
    {
        // What cannot be read is told in one box, before security.cod.
        const auto gathering = p.Saves.Gather();
        p.Port.ReadPortAddress(p.Saves);
        p.Port.InitPortImage();
        p.Port.ReadInitPortFile(p.InitialFile("InitPort.csv"), p.Saves);
        p.Port.ReadCurrIspBoard(p.InitialFile("CurrIspBoard.csv"), p.Saves);
        // A port that cannot be opened is told with them, before a run fails
        // on it.
        if (const std::string noPort = p.Port.WhyNoPort(); !noPort.empty()) p.Saves.TellOnce("printer port", noPort);
    }
    // The PLQ set-up runs after the block, so check_file's own boxes come after the gathered ones.
    Init830And840();
    InitKSX7310();
}

void Main::Init830And840() {
    FlashPenProgram& p = program_;
    p.Pen->HwCrc = -1;
    p.Pen->ChipSelect = 0;
    p.IspOperation = 3;
    p.Timing.IicSpeed = 2;
    p.CalibrateDelay();
    // The image buffer starts as all 0xFF before any file is loaded.
    p.Pen->ImageBuf.Data.fill(0xFF);
    check_file();
    p.ImageLoaded = false;
    p.ReadViewActive = false;
    p.LoadViewActive = false;
}

void Main::InitKSX7310() {
    program_.KsxBank1Loaded = false;
    program_.KsxBank2Loaded = false;
}

void Main::check_file() {
    const std::filesystem::path path = program_.InitialFile("security.cod");
    std::error_code error;
    // A failure to create the folder is not looked at here; it shows through the security-file
    // call that follows.
    std::filesystem::create_directories(program_.InitialFolder(), error);
    std::string problem;
    if (!flashwriter::fileop::CreateSecurityFileIfAbsent(path, &problem)) {
        FormDialogs().MessageBox(program_.FolderProblem(problem, path), kProgramTitle, ui::MB_OK);
        return;
    }
    const auto length = std::filesystem::file_size(path, error);
    // A zero-length security file opens the security window before the file is read. When the size
    // cannot be read, no window opens.
    if (!error && length == 0) program_.RunSecurityWindow();
    // The file is read even when the window was shown, so whatever the window left in it reaches
    // the pen.
    if (!flashwriter::fileop::ReadSecurityFile(path, *program_.Pen, &problem)) {
        FormDialogs().MessageBox(program_.FolderProblem(problem, path), kProgramTitle, ui::MB_OK);
    }
}

// A PLQ window that is already open is shown again and switched to the chosen chip. An open
// KSX7310 window is closed first, so only one writer window is up at a time.
void Main::OpenPlqWindow(int chip) {
    program_.DropUnloaded();
    if (program_.WriterMode == kKsxWriterOpen) {
        if (auto* ksx = program_.LoadedKsxWindow()) ksx->Close();
    }
    Form1& window = program_.PlqWindow();
    window.Show();
    window.SelectChip(chip);
    window.EnableNormalLoad();
    program_.WriterMode = kPlqWriterOpen;
}

void Main::Command1_Click() { OpenPlqWindow(0); }

void Main::Command2_Click() { OpenPlqWindow(1); }

void Main::Command3_Click() {
    program_.DropUnloaded();
    // Pressing the KSX7310 button again while its window is open does nothing, unlike the PLQ
    // buttons.
    if (program_.WriterMode == kKsxWriterOpen) return;
    if (program_.WriterMode == kPlqWriterOpen) {
        if (auto* plq = program_.LoadedPlqWindow()) plq->Close();
    }
    program_.KsxWindow().Show();
    program_.WriterMode = kKsxWriterOpen;
}

// EXIT and closing the chooser both end the whole program.
void Main::Command4_Click() { program_.EndProgram(); }

void Main::Form_Unload() { program_.EndProgram(); }

}  // namespace flashpen
