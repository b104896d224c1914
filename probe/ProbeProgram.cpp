/*
 * Builds the program's shared state from the injected services and owns the windows. The
 * constructor wires the port, timing, bus masters and settings saves, then gives the port the
 * window-yield hook and a warning box. Showing the start, working or settings window again builds
 * a fresh object in place of the old one. EndProgram hides every window once, then calls the end
 * service.
 */
#include "probe/ProbeProgram.h"

#include "probe/DDcToolWindow.h"
#include "probe/Debug830Window.h"
#include "probe/HelpWindow.h"
#include "probe/KSX7310DebugWindow.h"
#include "probe/MainWindow.h"
#include "probe/Version.h"
#include "ui/Dialogs.h"

namespace probe {

std::filesystem::path ProbeSettingsFolder() { return SettingsFolderNamed("Edid Init"); }

// Members are built in declaration order, so Port and Timing exist before Master, and Master
// exists before DebugPort and DdcTransfer. The services are moved into services_ only after the
// earlier members took what they need.
ProbeProgram::ProbeProgram(ProbeServices services)
    : Port(services.ports, services.systemFolder, services.warnings),
      Saves(services.warnings,
            [&dialogs = services.dialogs](const std::string& text) {
                dialogs.MessageBox(text, kProgramTitle, ui::MB_OK | ui::MB_ICONWARNING);
            }),
      Timing(services.clock, services.delayLoop),
      Master(Port, Timing, 257),
      DebugPort(Master),
      DdcTransfer(Master, Ddc),
      services_(std::move(services)),
      hardwareSettingsTold_([this](const std::string& line) {
          Saves.TellReadRefused(platform::HardwareSettingsFile(), line);
      }) {
    Port.YieldToWindows = services_.yieldToWindows;
    Port.TellPortNotice = [this](const std::string& text) {
        services_.dialogs.MessageBox(text, kProgramTitle, ui::MB_OK | ui::MB_ICONWARNING);
    };
}

ProbeProgram::~ProbeProgram() = default;

void ProbeProgram::YieldToWindows() const {
    if (services_.yieldToWindows) services_.yieldToWindows();
}

Main& ProbeProgram::ShowStartWindow() {
    main_ = std::make_unique<Main>(*this);
    main_->Show();
    return *main_;
}

void ProbeProgram::ShowWorkingWindow(WorkingWindowKind kind) {
    // The hook runs before the window is built, so the simulated board can attach the matching
    // device first; replacing working_ destroys any previous working window.
    if (services_.workingWindowOpening) services_.workingWindowOpening(kind);
    switch (kind) {
        case WorkingWindowKind::Debug830: working_ = std::make_unique<Debug830>(*this); break;
        case WorkingWindowKind::KSX7310Debug: working_ = std::make_unique<KSX7310Debug>(*this); break;
        case WorkingWindowKind::DDcTool: working_ = std::make_unique<DDcTool>(*this); break;
    }
    working_->Show();
}

void ProbeProgram::ShowAbout() {
    // A settings window already shown is hidden before the fresh one takes its place.
    if (about_) about_->Hide();
    about_ = std::make_unique<Form2>(*this);
    about_->Show();
}

void ProbeProgram::CloseMainWindow() {
    if (working_) {
        working_->Close();
    } else if (main_) {
        main_->Close();
    } else {
        EndProgram();
    }
}

void ProbeProgram::EndProgram() {
    // Runs once: a later call, such as from a window's close handler, returns at once.
    if (ended_) return;
    ended_ = true;
    if (about_) about_->Hide();
    if (working_) working_->Hide();
    if (main_) main_->Hide();
    if (services_.endProgram) services_.endProgram();
}

}  // namespace probe
