#include "probe/MainWindow.h"

#include <filesystem>
#include <string>

#include "probe/ProbeProgram.h"
#include "probe/SpeedFile.h"
#include "ui/Button.h"
#include "ui/ControlBuilders.h"
#include "ui/GroupBox.h"
#include "ui/RadioButton.h"

namespace probe {

namespace {

ui::RadioButton* NewOption(QWidget* parent, const char* caption, int top) {
    auto* option = new ui::RadioButton(parent);
    option->SetCaption(caption);
    option->SetBounds(16, top, 170, 20);
    return option;
}

}  // namespace

Main::Main(ProbeProgram& program) : ui::Form(program.Dialogs()), program_(program) {
    SetCaption("Main");
    SetClientSize(230, 190);
    Frame1 = ui::NewGroupBox(this, "MCU Select", 12, 8, 206, 120);
    Option1 = NewOption(Frame1, "PLQ830 Or PLQ840", 24);
    Option2 = NewOption(Frame1, "KSX7310", 56);
    Option3 = NewOption(Frame1, "DDC TOOLS", 88);
    Option3->SetChecked(true);
    Command1 = ui::NewButton(this, "Enter", 24, 144, 80);
    Command2 = ui::NewButton(this, "Exit", 126, 144, 80);
    Command1->OnClick = [this] { Command1_Click(); };
    Command2->OnClick = [this] { Command2_Click(); };
    // Closed by the window manager before a working window was chosen: no
    // window would be left, so the program ends.
    OnClose = [this](ui::CloseAction&) {
        if (program_.WorkingWindow() == nullptr) program_.EndProgram();
    };
    Form_Load();
}

void Main::Form_Load() {
    ProbeProgram& p = program_;
    // What cannot be read or saved is told in one box at the end.
    const auto gathering = p.Saves.Gather();
    Open_Speed_File(p.Timing, p.SettingsFile("Speed.par"), p.Saves);
    p.Timing.CalibrateDelay();
    const std::filesystem::path initial = p.SettingsFile("Initial.csv");
    const std::string refused = ReadInitialFile(p.Items, initial, [&p] { p.YieldToWindows(); });
    if (!refused.empty()) p.Saves.ReadRefused(initial, refused + "; the debug windows list no items");
    p.Port.ReadInitPortFile(p.SettingsFile("InitPort.csv"), p.Saves);
    p.Port.ReadCurrIspBoard(p.SettingsFile("CurrIspBoard.csv"), p.Saves);
    p.Port.ReadPortAddress(p.Saves);
    p.Port.InitPortImage();
    // A port that cannot be opened is told now, with the settings, before a
    // window's transfers fail on it.
    if (const std::string noPort = p.Port.WhyNoPort(); !noPort.empty()) p.Saves.TellOnce("printer port", noPort);
}

void Main::Command1_Click() {
    WorkingWindowKind kind = WorkingWindowKind::DDcTool;
    if (Option1->Checked()) {
        kind = WorkingWindowKind::Debug830;
    } else if (Option2->Checked()) {
        kind = WorkingWindowKind::KSX7310Debug;
    }
    program_.ShowWorkingWindow(kind);
    Hide();  // unloaded: the working window remains as the only window
}

void Main::Command2_Click() { program_.EndProgram(); }

}  // namespace probe
