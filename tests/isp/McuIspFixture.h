#pragma once
// An MCU ISP unit's surroundings for tests: the program's services on the
// simulated board (a manual clock, a pacer that does not spin, the
// connection window's link choice as a plain field, "Err message" texts
// recorded, message boxes in the scripted dialogs), the host of the units
// and runs they are built with (Services), and what a unit shows and logs
// as the tests read it. The services answer every call into other windows
// with nothing; a unit's or bank set's notices reach the recorded hints and
// the dialogs as a window would show them once Shown.

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "board/SimBoard.h"
#include "context/AdvancedSettings.h"
#include "context/BoardAccess.h"
#include "context/IspCoordinator.h"
#include "context/MonitorControl.h"
#include "context/Notices.h"
#include "context/ProgramWindows.h"
#include "context/SettingsStore.h"
#include "app/VexServices.h"
#include "isp/FileDate.h"
#include "isp/IspRunLog.h"
#include "isp/IspRunSteps.h"
#include "isp/IspServices.h"
#include "isp/WriterEntryKey.h"
#include "isp/protocol/McuIspUnit.h"
#include "link/BoardLink.h"
#include "link/LinkKind.h"
#include "link/Pacer.h"
#include "platform/Clock.h"
#include "platform/IniFile.h"
#include "platform/Registry.h"
#include "tests/support/RecordingLinkHost.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDialogs.h"

namespace testing_support {

// The context's board link, built before the board access that holds it.
struct McuIspBoardLink {
    McuIspBoardLink(vex::LinkHost& host, const vex::VexServices& services)
        : boardLink(host, services.clock, services.pacer, services.port, services.usbLibrary, services.deviceForCom) {}
    vex::BoardLink boardLink;
};

class McuIspContext : private McuIspBoardLink,
                      public vex::BoardAccess,
                      public vex::Notices,
                      public vex::AdvancedSettings,
                      public vex::IspCoordinator,
                      public vex::MonitorControl,
                      public vex::ProgramWindows,
                      public vex::IspHost {
public:
    McuIspContext(const vex::VexServices& services, vex::LinkHost& host)
        : McuIspBoardLink(host, services),
          BoardAccess(boardLink, services.clock, services.pacer),
          Notices(services.dialogs),
          link(boardLink),
          registry(services.systemFolder / "registry.txt"),
          settings(registry, services.systemFolder, services.programFolder) {}

    // The link the units are built with, as app/ hands it to them.
    vex::BoardLink& link;
    platform::Registry registry;
    vex::SettingsStore settings;
    int linkChoice = vex::kCommIic;
    std::vector<std::string> hints;
    // The start steps runs took (the preparation or the monitor stopped alone).
    int startSteps = 0;

    // What a unit and its runs are built with.
    vex::IspBoard Services() { return {link, clock, pacer, *this}; }
    vex::IspServices WindowServices() { return {*this, *this, settings, *this, *this, *this, *this, Services()}; }
    // The log's notices told as a window tells them: hints recorded, messages
    // in the dialogs.
    void Shown(vex::IspLog& log) { vex::ShowIspNotices(log, *this); }

    vex::LinkKind LinkChoice() override { return vex::LinkOf(linkChoice); }
    void ShowHint(const std::string& message) override { hints.push_back(message); }
    std::string HelpFilePathSetting() override { return {}; }
    int IicSpeedPosition() override { return 0; }
    void SetUsbRatePosition(int) override {}
    bool AutoSearchExtendFiles() override { return true; }
    bool IspHotKeyEnabled() override { return true; }
    int IspChoice() override { return 0; }
    void ShowIspWindowOfChoice() override {}
    void RunIspWindow(int) override {}
    void SendUsbRate(uint8_t) override {}
    void RestoreUsbRate() override {}
    void StopDebugMonitor() override {}
    void StartDebugMonitor() override {}
    bool DebugMonitorRunning() override { return false; }
    bool AutoStartAfterIsp() override { return false; }
    bool DebugPageActive() override { return false; }
    void ShowConnectionWindow() override {}
    void ShowAboutWindow() override {}
    void ShowMainWindow() override {}
    void PrepareForIspRun() override {
        ++startSteps;
        vex::IspRunStart(WindowServices());
    }
    void RecoverFromIspRun() override { vex::IspRunEnd(WindowServices()); }
    void StopMonitorForIspRun() override {
        ++startSteps;
        vex::StopMonitorForIsp(WindowServices());
    }
    void RepaintDuringIspRun() override { ProcessMessages(); }
    uint16_t WriterEntryKey() override {
        return vex::ReadWriterEntryKey(platform::IniFile(settings.DefaultIniFilePath()));
    }
    std::optional<std::string> FileTimeText(const std::string& path) override { return vex::FileDateText(path); }
};

// The log lines of a unit up to the first empty one.
inline std::vector<std::string> LinesOf(vex::McuIspUnit& unit) {
    std::vector<std::string> lines;
    for (const auto& line : unit.RunLog().Lines()) {
        if (line.empty()) break;
        lines.push_back(line);
    }
    return lines;
}

// What a unit's loads gave its window to show since last asked: "File1",
// "Prom0", "Sum2" ... with their texts.
inline std::map<std::string, std::string> ShownBy(vex::McuIspUnit& unit) {
    const vex::McuShown shown = unit.TakeShown();
    std::map<std::string, std::string> texts;
    for (int bank = 0; bank < vex::McuShown::kBanks; ++bank) {
        const auto at = static_cast<size_t>(bank);
        if (shown.fileLength[at]) texts["File" + std::to_string(bank)] = *shown.fileLength[at];
        if (shown.promLength[at]) texts["Prom" + std::to_string(bank)] = *shown.promLength[at];
        if (shown.sum[at]) texts["Sum" + std::to_string(bank)] = *shown.sum[at];
    }
    return texts;
}

struct McuIspFixture {
    McuIspFixture()
        : app(vex::VexServices{clock, pacer, dialogs, folder.path() / "system", folder.path() / "program",
                               board.printerPort, board.usbBridge,
                               [](int) { return std::string("/nonexistent/ttyS0"); },
                               [](const std::filesystem::path&, const std::vector<std::string>&, std::string*) {
                                   return false;
                               }},
              host) {}

    TempFolder folder;
    board::SimBoard board;
    platform::ManualClock clock;
    vex::Pacer pacer{0};
    TestDialogs dialogs;
    RecordingLinkHost host;
    McuIspContext app;

    // Every line a unit's log was given, in order, with its line number: "3 text".
    std::vector<std::string> written;
    void Record(vex::McuIspUnit& unit) {
        unit.RunLog().Listen([this, &unit](int line) {
            if (line >= 0) written.push_back(std::to_string(line) + " " + unit.RunLog().Lines()[static_cast<size_t>(line)]);
        });
    }
};

}  // namespace testing_support
