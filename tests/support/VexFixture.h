#pragma once
// A vexbench program object on the simulated board, for headless window
// tests: scripted dialogs, a manual clock, a private system folder, and a
// recorder in place of starting other programs. Seed the registry through
// `app.registry` before Start() to test the start-up restore.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "board/SimBoard.h"
#include "link/Config.h"
#include "link/Delay.h"
#include "link/VexBench.h"
#include "platform/Clock.h"
#include "tests/support/TestDialogs.h"

namespace testing_support {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "benchdesk-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

struct StartedProgram {
    std::filesystem::path program;
    std::vector<std::string> arguments;
};

struct VexFixture {
    VexFixture()
        : app(vex::VexServices{
              clock, dialogs, systemFolder.Path() / "system", systemFolder.Path() / "program", board.printerPort,
              board.usbBridge, [this](int com) { return com == 1 ? board.serialPeer.DevicePath() : "/nonexistent/ttyS9"; },
              [this](const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     std::string* error) {
                  started.push_back({program, arguments});
                  if (!startSucceeds && error) *error = "Cannot start " + program.string() + ": test refusal";
                  return startSucceeds;
              }}) {
        std::filesystem::create_directories(systemFolder.Path() / "system");
        std::filesystem::create_directories(systemFolder.Path() / "program");
        vex::SetSpinPercentForTests(0);
    }

    // Creates the windows; the connection window's show restores the settings.
    void Start() {
        app.CreateWindows();
        app.fConfigForm->Show();
    }

    uint32_t Stored(const std::string& name) { return app.settings.Load(name); }
    void Seed(const std::string& name, uint32_t value) { app.settings.Store(name, value); }

    TempFolder systemFolder;
    board::SimBoard board;
    platform::ManualClock clock;
    TestDialogs dialogs;
    std::vector<StartedProgram> started;
    bool startSucceeds = true;
    vex::VexBench app;
};

}  // namespace testing_support
