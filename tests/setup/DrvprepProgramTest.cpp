#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/AsciiText.h"
#include "platform/HardwareSettings.h"
#include "setup/ComponentProbe.h"
#include "setup/DrvprepApp.h"
#include "setup/Exports.h"
#include "setup/LinuxSetupActions.h"
#include "setup/ProgressDialog.h"
#include "setup/SetupActions.h"
#include "platform/StartProgram.h"
#include "setup/helper/HelperCore.h"
#include "tests/setup/FakeSystem.h"
#include "tests/support/FileContents.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ShownMessageBoxes.h"
#include "tests/support/SpawnedProgram.h"
#include "tests/support/SignalLoop.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnreadFiles.h"
#include "tests/support/WindowCheck.h"
#include "ui/Label.h"
#include "ui/ProgressBar.h"
#include "ui/QtDialogs.h"
#include "ui/ScriptedDialogs.h"

namespace {

namespace fs = std::filesystem;
using Calls = std::vector<std::string>;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Records every operation, from whichever thread calls it.
// A run that did not succeed says why: "the STEP step's reason".
class RecordingActions final : public setup::SetupActions {
public:
    setup::StepResult RunPort95() override { return Record("Port"), setup::StepResult{0}; }
    setup::StepResult RunSetupBat() override { return Record("SetupBat"), Result(setupStatus, "usb"); }
    setup::StepResult RunFirmwareBat() override { return Record("Firmware"), Result(firmwareStatus, "firmware"); }
    void RemoveDevices() override { Record("Remove"); }
    bool RefreshOemInfs() override { return Record("Refresh"), false; }
    setup::StepResult ReenumerateDevices() override { return Record("Reenumerate"), setup::StepResult{0}; }
    void WaitNoPendingInstallEvents(uint32_t ms) override { Record("Wait" + std::to_string(ms)); }
    setup::StepResult LaunchMain() override { return Record("LaunchMain"), setup::StepResult{0}; }

    Calls Recorded() {
        std::lock_guard lock(mutex_);
        return calls_;
    }

    std::optional<int> setupStatus = 0;
    std::optional<int> firmwareStatus = 0;
    // Runs in each operation, named as recorded, on the worker's thread.
    std::function<void(const std::string& call)> during;

private:
    static setup::StepResult Result(std::optional<int> status, const std::string& step) {
        return {status, status == 0 ? "" : "the " + step + " step's reason"};
    }
    void Record(const std::string& call) {
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(call);
        }
        if (during) during(call);
    }
    std::mutex mutex_;
    Calls calls_;
};

// Scripted boxes; a modal form runs in its own event loop, as on screen.
class RunningDialogs final : public ui::ScriptedDialogs {
public:
    RunningDialogs() : ScriptedDialogs([](const std::string& m) { ADD_FAILURE() << m; }) {}
    int ShowModal(ui::Form& form) override {
        captions.push_back(form.Caption());
        return form.ExecModal();
    }
    std::vector<std::string> captions;
};

// A system root, an install folder and a system folder below one temporary
// folder; t is a last-write time in seconds.
class Machine {
public:
    Machine() : paths(setup::SetupPathsUnder(folder / "root", folder / "install", folder / "home")) {
        for (const fs::path& f : {paths.installFolder, folder / "home", paths.installedFirmwareStamp.parent_path()}) {
            fs::create_directories(f);
        }
    }
    void PortLoaded() { fs::create_directories(paths.portLibrary); }
    void Marker() { WriteBytes(paths.usbMarker, ""); }
    static void Stamp(const fs::path& path, long t) {
        WriteBytes(path, "stamp");
        const timespec times[2] = {{t, 0}, {t, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }

    TempFolder folder;
    setup::SetupPaths paths;
    setup::FileProbe probe;
    RecordingActions actions;
    RunningDialogs dialogs;
};

// pkexec played by the helper's own code on the machine's temporary root, so
// the firmware files really land where the next start looks; the programs
// the helper runs answer 0. What the helper says goes to pkexec's standard
// error, as the real one passes it on, and into helperErrors.
void PlayPkexecWithTheHelper(testing_support::FakeSystem& system, const Machine& m, std::ostream& helperErrors) {
    system.play = [&m, &helperErrors](const testing_support::Started& run, std::string& output) -> std::optional<int> {
        if (run.program != setup::kPkexec) return 0;
        drvprep_helper::HelperEnvironment env;
        env.root = m.folder / "root";
        env.ownFolder = m.paths.installFolder;
        env.run = [](const std::vector<std::string>&) { return 0; };
        std::ostringstream said;
        env.errors = &said;
        const int status = drvprep_helper::RunHelper({run.arguments.begin() + 1, run.arguments.end()}, env);
        output += said.str();
        helperErrors << said.str();
        return status;
    };
}

TEST(DrvprepCommandLine, OnlyTheExactSingleArgumentGivesReinstallMode) {
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{"ReInstall"}, true},         {{}, false},       {{"reinstall"}, false}, {{"ReInstall "}, false},
        {{"ReInstall", "x"}, false}, {{""}, false},
    };
    for (const auto& [arguments, reinstall] : cases) {
        EXPECT_EQ(setup::IsReInstallCommandLine(arguments), reinstall) << (arguments.empty() ? "" : arguments[0]);
    }
}

const Calls kUsbSteps = {"Remove", "SetupBat", "Refresh", "Firmware", "Reenumerate", "Wait15000", "LaunchMain"};
const Calls kUsbStepsTwiceFirmware = {"Remove",   "SetupBat",    "Refresh",   "Firmware",
                                      "Firmware", "Reenumerate", "Wait15000", "LaunchMain"};
const std::vector<int> kUsbBars = {30, 40, 50, 60, 70, 80, 100};

struct Scenario {
    const char* name;
    bool reinstall = false;
    bool portLoaded = true;
    bool marker = true;
    std::optional<long> toInstall;  // last-write time of the stamp to install
    std::optional<long> installed;  // of the installed stamp
    bool installedReadOnly = false;
    std::optional<int> setupStatus = 0;
    // Expected:
    Calls calls;
    std::vector<int> bars;  // empty: no window
    bool replug = false;
    bool markerAfter = true;
    std::optional<int> firmwareStatus = 0;
    const char* notInstalled = nullptr;  // the part the window names
    const char* reason = nullptr;        // and the box's reason for it
};

// The message of a run that left one part not installed, for these reasons.
std::string NotInstalledMessage(const std::string& part, const std::vector<std::string>& reasons) {
    std::string message = "Not installed:\n- " + part + ":";
    for (const std::string& reason : reasons) message += "\n  " + reason;
    return message + "\ndrvprep tries again at its next start.";
}

TEST(DrvprepRun, StepsBarsMessageAndMarkerFollowWhatIsOnDisk) {
    const Scenario scenarios[] = {
        {"all present", false, true, true, 100, 100, false, 0, {"LaunchMain"}, {}, false, true},
        {"reinstall with all present", true, true, true, 100, 100, false, 0, {"LaunchMain"}, {}, false, true},
        {"equal times, installed stamp read-only", false, true, true, 100, 100, true, 0, {"LaunchMain"}, {}, false,
         true},
        {"stamp to install missing", false, true, true, std::nullopt, 100, false, 0, {"LaunchMain"}, {}, false, true},
        {"no stamp at all: nothing to install", false, true, true, std::nullopt, std::nullopt, false, 0, {"LaunchMain"},
         {}, false, true},
        {"only the port missing", false, false, true, 100, 100, false, 0, {"Port", "LaunchMain"}, {30, 100}, false,
         true},
        {"marker missing", false, true, false, 100, 100, false, 0, kUsbSteps, kUsbBars, false, true},
        {"marker missing, reinstall", true, true, false, 100, 100, false, 0, kUsbStepsTwiceFirmware, kUsbBars, true,
         true},
        {"installed stamp missing", false, true, true, 100, std::nullopt, false, 0, kUsbSteps, kUsbBars, true, true},
        {"stamp to install newer", false, true, true, 101, 100, false, 0, kUsbSteps, kUsbBars, true, true},
        {"marker missing, usb step failed", false, true, false, 100, 100, false, 1, kUsbSteps, kUsbBars, false, false,
         0, "USB bridge access", "the usb step's reason"},
        {"marker missing, usb step not started", false, true, false, 100, 100, false, std::nullopt, kUsbSteps,
         kUsbBars, false, false, 0, "USB bridge access", "the usb step's reason"},
        {"marker missing, firmware step failed", false, true, false, 100, 100, false, 0, kUsbSteps, kUsbBars, false,
         false, 1, "bridge firmware", "the firmware step's reason"},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        Machine m;
        if (s.portLoaded) m.PortLoaded();
        if (s.marker) m.Marker();
        if (s.toInstall) Machine::Stamp(m.paths.firmwareStampToInstall, *s.toInstall);
        if (s.installed) Machine::Stamp(m.paths.installedFirmwareStamp, *s.installed);
        if (s.installedReadOnly) fs::permissions(m.paths.installedFirmwareStamp, fs::perms::owner_read);
        m.actions.setupStatus = s.setupStatus;
        m.actions.firmwareStatus = s.firmwareStatus;

        setup::CDrvprepApp app(m.paths, m.probe, m.actions, m.dialogs);
        app.m_bReInstall = s.reinstall;
        setup::CProgDialog dialog(app);
        std::vector<int> bars;
        QObject::connect(dialog.ProgressBar1, &QProgressBar::valueChanged, [&](int v) { bars.push_back(v); });

        const int result = dialog.DoModal();

        EXPECT_EQ(result, s.bars.empty() ? -1 : 0);
        EXPECT_EQ(m.actions.Recorded(), s.calls);
        EXPECT_EQ(bars, s.bars);
        EXPECT_EQ(m.dialogs.captions, s.bars.empty() ? std::vector<std::string>{}
                                                      : std::vector<std::string>{"Update Progress"});
        std::vector<std::string> messages;
        if (s.notInstalled != nullptr) messages.push_back(NotInstalledMessage(s.notInstalled, {s.reason}));
        if (s.replug) messages.push_back("Please re-plug in the usb device");
        EXPECT_EQ(m.dialogs.Messages(), messages);
        EXPECT_EQ(dialog.StepText->Caption(), s.bars.empty()             ? ""
                                              : s.notInstalled != nullptr ? "Not installed: " + std::string(s.notInstalled)
                                                                          : "Starting vexbench...");
        EXPECT_EQ(fs::exists(m.paths.usbMarker), s.markerAfter);
        EXPECT_FALSE(dialog.Visible());
    }
}

// The Linux backend on a machine with everything but the marker and no
// [USB] Bridge, with and without firmware to install; pkexec is played by the
// helper's own code on the temporary root, so the firmware files really land
// where the next start looks.
TEST(DrvprepRun, WithoutABridgeTheFirstStartRunsTheStepsOnceAndTheNextStartsVexbenchAtOnce) {
    using testing_support::Started;
    enum Shipped { kStampAndFiles, kFilesWithoutStamp, kNothing };
    for (const Shipped shipped : {kStampAndFiles, kFilesWithoutStamp, kNothing}) {
        SCOPED_TRACE(shipped == kStampAndFiles       ? "firmware shipped"
                     : shipped == kFilesWithoutStamp ? "firmware files without their stamp"
                                                     : "no firmware shipped");
        const bool firmwareShipped = shipped == kStampAndFiles;
        Machine m;
        m.PortLoaded();
        if (firmwareShipped) Machine::Stamp(m.paths.firmwareStampToInstall, 100);
        if (shipped != kNothing) {
            fs::create_directories(m.paths.installFolder / "firmware");
            WriteBytes(m.paths.installFolder / "firmware/loader.hex", "hex");
        }
        testing_support::FakeSystem system(m.paths.installFolder);
        if (firmwareShipped) system.owners[m.paths.firmwareStampToInstall.string()] = testing_support::kRootFile;
        std::ostringstream helperErrors;
        PlayPkexecWithTheHelper(system, m, helperErrors);
        const auto startDrvprep = [&] {
            setup::LinuxSetupActions actions(m.paths, std::nullopt, system.Services());
            setup::CDrvprepApp app(m.paths, m.probe, actions, m.dialogs);
            setup::CProgDialog dialog(app);
            return dialog.DoModal();
        };
        const std::string helper = m.paths.helper.string();
        const Started vexbench{m.paths.mainProgram, {}};

        EXPECT_EQ(startDrvprep(), 0);
        std::vector<Started> runs{{setup::kPkexec, {helper, "reenumerate"}},
                                  {setup::kUdevadm, {"settle", "--timeout=15"}}};
        std::string errors = "drvprep: usb step skipped: hardware.ini names no [USB] Bridge\n";
        if (firmwareShipped) {
            runs.insert(runs.begin(), {setup::kPkexec, {helper, "firmware"}});
        } else {
            errors += "drvprep: firmware step skipped: no brivane.spt in " + m.paths.installFolder.string() + "\n";
        }
        EXPECT_EQ(system.runs, runs);
        EXPECT_EQ(system.starts, std::vector<Started>{vexbench});
        EXPECT_EQ(system.errors.str(), errors);
        EXPECT_EQ(helperErrors.str(), "");
        EXPECT_TRUE(fs::exists(m.paths.usbMarker));
        EXPECT_EQ(m.dialogs.captions, std::vector<std::string>{"Update Progress"});
        EXPECT_TRUE(m.dialogs.Messages().empty());

        system.runs.clear();
        EXPECT_EQ(startDrvprep(), -1);
        EXPECT_TRUE(system.runs.empty()) << "no helper, no password";
        EXPECT_EQ(system.starts, (std::vector<Started>{vexbench, vexbench}));
        EXPECT_EQ(m.dialogs.captions, std::vector<std::string>{"Update Progress"}) << "no second window";
    }
}

// The installed stamp tells a start that the firmware is up to date. A
// firmware file the helper cannot copy (a full disk, after the small stamp
// would have fitted) leaves no stamp, so the window says so and the next
// start runs the firmware step again; with room it installs, and the start
// after that has nothing to do.
TEST(DrvprepRun, AFailedFirmwareCopyIsToldAndTriedAgainAtTheNextStart) {
    using testing_support::Started;
    Machine m;
    m.PortLoaded();
    m.Marker();
    Machine::Stamp(m.paths.firmwareStampToInstall, 100);
    fs::create_directories(m.paths.installFolder / "firmware");
    WriteBytes(m.paths.installFolder / "firmware/loader.hex", std::string(64 * 1024, 'F'));
    testing_support::FakeSystem system(m.paths.installFolder);
    system.owners[m.paths.firmwareStampToInstall.string()] = testing_support::kRootFile;
    std::ostringstream helperErrors;
    PlayPkexecWithTheHelper(system, m, helperErrors);
    const Started firmware{setup::kPkexec, {m.paths.helper.string(), "firmware"}};
    std::string stepLine;
    const auto startDrvprep = [&] {
        system.runs.clear();
        m.dialogs.ClearCalls();
        setup::LinuxSetupActions actions(m.paths, std::nullopt, system.Services());
        setup::CDrvprepApp app(m.paths, m.probe, actions, m.dialogs);
        setup::CProgDialog dialog(app);
        const int result = dialog.DoModal();
        stepLine = dialog.StepText->Caption();
        return result;
    };
    const auto ranFirmware = [&] { return std::count(system.runs.begin(), system.runs.end(), firmware); };

    const std::vector<std::string> reasons = {
        "cannot write " + (m.paths.installedFirmwareStamp.parent_path() / "loader.hex").string() + ": File too large",
        "Brivane.spt not installed: the firmware files are not all in"};
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE("start " + std::to_string(start) + " on a full disk");
        const testing_support::FileSizeLimit disk(4096);
        EXPECT_EQ(startDrvprep(), 0);
        EXPECT_EQ(ranFirmware(), 1);
        EXPECT_EQ(stepLine, "Not installed: bridge firmware");
        EXPECT_EQ(m.dialogs.Messages(), (std::vector<std::string>{NotInstalledMessage("bridge firmware", reasons),
                                                                  "Please re-plug in the usb device"}));
        EXPECT_FALSE(fs::exists(m.paths.installedFirmwareStamp));
    }
    EXPECT_NE(helperErrors.str().find("Brivane.spt not installed"), std::string::npos) << helperErrors.str();

    EXPECT_EQ(startDrvprep(), 0);
    EXPECT_EQ(ranFirmware(), 1);
    EXPECT_EQ(stepLine, "Starting vexbench...");
    EXPECT_EQ(m.dialogs.Messages(), std::vector<std::string>{"Please re-plug in the usb device"});
    EXPECT_EQ(testing_support::Contents(m.paths.installedFirmwareStamp), "stamp");

    EXPECT_EQ(startDrvprep(), -1) << "up to date: no window";
    EXPECT_EQ(ranFirmware(), 0);
}

// A link or a FIFO among the firmware files is skipped by the helper, never
// read: the firmware is then not all in, so the step fails, no stamp is
// installed and the box names the file and why; the next start tries again,
// and once the file is a real one the firmware goes in.
TEST(DrvprepRun, ALinkOrFifoAmongTheFirmwareFilesInstallsNoStampAndTheBoxSaysWhy) {
    using testing_support::Started;
    for (const char* odd : {"link", "FIFO"}) {
        SCOPED_TRACE(odd);
        Machine m;
        m.PortLoaded();
        m.Marker();
        Machine::Stamp(m.paths.firmwareStampToInstall, 100);
        const fs::path files = m.paths.installFolder / "firmware";
        fs::create_directories(files);
        WriteBytes(files / "loader.hex", "hex");
        WriteBytes(m.folder / "elsewhere.hex", "not firmware");
        const fs::path oddFile = files / "second.hex";
        if (std::string(odd) == "link") {
            fs::create_symlink(m.folder / "elsewhere.hex", oddFile);
        } else {
            testing_support::MakeFifo(oddFile);
        }
        testing_support::FakeSystem system(m.paths.installFolder);
        system.owners[m.paths.firmwareStampToInstall.string()] = testing_support::kRootFile;
        std::ostringstream helperErrors;
        PlayPkexecWithTheHelper(system, m, helperErrors);
        const auto startDrvprep = [&] {
            m.dialogs.ClearCalls();
            setup::LinuxSetupActions actions(m.paths, std::nullopt, system.Services());
            setup::CDrvprepApp app(m.paths, m.probe, actions, m.dialogs);
            setup::CProgDialog dialog(app);
            return dialog.DoModal();
        };

        for (int start = 1; start <= 2; ++start) {
            SCOPED_TRACE("start " + std::to_string(start));
            EXPECT_EQ(startDrvprep(), 0);
            EXPECT_EQ(m.dialogs.Messages(),
                      (std::vector<std::string>{
                          NotInstalledMessage("bridge firmware",
                                              {"skipped " + oddFile.string() + ": not a regular file",
                                               "Brivane.spt not installed: the firmware files are not all in"}),
                          "Please re-plug in the usb device"}));
            EXPECT_FALSE(fs::exists(m.paths.installedFirmwareStamp));
        }
        EXPECT_NE(system.errors.str().find("skipped " + oddFile.string()), std::string::npos)
            << "standard error still has the helper's lines";

        fs::remove(oddFile);
        WriteBytes(oddFile, "hex too");
        EXPECT_EQ(startDrvprep(), 0);
        EXPECT_EQ(m.dialogs.Messages(), std::vector<std::string>{"Please re-plug in the usb device"});
        EXPECT_EQ(testing_support::Contents(m.paths.installedFirmwareStamp), "stamp");
        EXPECT_EQ(testing_support::Contents(m.paths.installedFirmwareStamp.parent_path() / "second.hex"), "hex too");
        EXPECT_EQ(startDrvprep(), -1) << "up to date: no window";
    }
}

// A step that pkexec refuses or that is not run at all: the box names the
// part and pkexec's words, or why the helper was not run (a pkexec not
// installed: the package to install).
TEST(DrvprepRun, TheBoxNamesWhyAStepWasNotDone) {
    struct Case {
        const char* name;
        std::function<void(testing_support::FakeSystem&, const Machine&)> arrange;
        std::vector<std::string> reasons;
    };
    const std::string pkexecRefused = "Error executing command as another user: Not authorized";
    const std::vector<Case> cases = {
        {"password refused",
         [&](testing_support::FakeSystem& system, const Machine&) {
             system.runStatus = 126;
             system.runOutput = pkexecRefused + "\n\nThis incident has been reported.\n";
         },
         {pkexecRefused, "This incident has been reported."}},
        {"helper owned by a user",
         [](testing_support::FakeSystem& system, const Machine& m) {
             system.owners[m.paths.helper.string()] = platform::FileOwner{1000, false, true, false};
         },
         {}},
        {"no pkexec: the package that brings it",
         [](testing_support::FakeSystem& system, const Machine&) { system.runStatus = std::nullopt; },
         {"skipped: Cannot start " + std::string(setup::kPkexec),
          std::string(setup::kPkexec) +
              " is not installed: it comes with the package \"pkexec\" (sudo apt-get install pkexec)"}},
        {"a pkexec that is there but does not start",
         [](testing_support::FakeSystem& system, const Machine&) {
             system.runStatus = std::nullopt;
             system.owners[setup::kPkexec] = testing_support::kRootFile;
         },
         {"skipped: Cannot start " + std::string(setup::kPkexec)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Machine m;  // only the port is missing
        m.Marker();
        Machine::Stamp(m.paths.installedFirmwareStamp, 100);
        testing_support::FakeSystem system(m.paths.installFolder);
        c.arrange(system, m);
        setup::LinuxSetupActions actions(m.paths, std::nullopt, system.Services());
        setup::CDrvprepApp app(m.paths, m.probe, actions, m.dialogs);
        setup::CProgDialog dialog(app);
        EXPECT_EQ(dialog.DoModal(), 0);
        const std::vector<std::string> reasons =
            c.reasons.empty() ? std::vector<std::string>{"skipped: " + m.paths.helper.string() + " is not owned by root"}
                              : c.reasons;
        EXPECT_EQ(m.dialogs.Messages(), std::vector<std::string>{NotInstalledMessage("printer port access", reasons)});
        EXPECT_EQ(dialog.StepText->Caption(), "Not installed: printer port access");
    }
}

// However much a step says, the box stays on the screen: a part shows its
// first four reasons and how many more there are, and a reason is cut (at a
// character's start) to 160 bytes. Ten FIFOs among the firmware files give
// the helper's own eleven lines; pkexec's one long line of text in another
// script is cut. Standard error keeps everything.
TEST(DrvprepRun, TheBoxStaysOnTheScreenWhateverAStepSays) {
    const std::string longLine = std::string(158, 'x') + "\xE9\x94\x99" + std::string(1000, 'y');
    for (const bool fifos : {true, false}) {
        SCOPED_TRACE(fifos ? "ten FIFOs among the firmware files" : "one long line");
        Machine m;
        m.PortLoaded();
        m.Marker();
        Machine::Stamp(m.paths.firmwareStampToInstall, 100);
        fs::create_directories(m.paths.installFolder / "firmware");
        for (int i = 0; i < 10; ++i) {
            testing_support::MakeFifo(m.paths.installFolder / "firmware" / (std::to_string(i) + ".hex"));
        }
        testing_support::FakeSystem system(m.paths.installFolder);
        system.owners[m.paths.firmwareStampToInstall.string()] = testing_support::kRootFile;
        std::ostringstream helperErrors;
        if (fifos) {
            PlayPkexecWithTheHelper(system, m, helperErrors);
        } else {
            system.runStatus = 127;
            system.runOutput = longLine + "\n";
        }
        setup::LinuxSetupActions actions(m.paths, std::nullopt, system.Services());
        setup::CDrvprepApp app(m.paths, m.probe, actions, m.dialogs);
        setup::CProgDialog dialog(app);
        EXPECT_EQ(dialog.DoModal(), 0);
        const std::vector<std::string> messages = m.dialogs.Messages();
        ASSERT_FALSE(messages.empty());
        std::vector<std::string> shown;
        for (const std::string_view line : platform::SplitLines(messages.front())) shown.emplace_back(line);
        if (fifos) {
            ASSERT_EQ(shown.size(), 8u) << messages.front();
            for (size_t i = 2; i < 6; ++i) {
                EXPECT_TRUE(shown[i].starts_with("  skipped " + (m.paths.installFolder / "firmware").string()) &&
                            shown[i].ends_with(".hex: not a regular file"))
                    << shown[i];
            }
            EXPECT_EQ(shown[6], "  and 7 more");
            const std::string said = helperErrors.str();
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 11);
        } else {
            const std::string cut = "  " + std::string(158, 'x') + "...";
            EXPECT_EQ(shown, (std::vector<std::string>{"Not installed:", "- bridge firmware:", cut,
                                                       "- USB device restart:", cut,
                                                       "drvprep tries again at its next start."}));
            EXPECT_NE(system.errors.str().find(longLine), std::string::npos);
        }
    }
}

// vexbench missing from the install folder: drvprep is started from the
// desktop, where standard error is seen by nobody, so with or without its
// window it says in a box that vexbench could not be started, and why.
TEST(DrvprepRun, AVexbenchThatCannotBeStartedIsToldWithOrWithoutTheWindow) {
    for (const bool window : {false, true}) {
        SCOPED_TRACE(window ? "after the steps" : "with nothing to install");
        Machine m;
        m.PortLoaded();
        if (!window) m.Marker();
        testing_support::FakeSystem system(m.paths.installFolder);
        setup::SystemServices services = system.Services();
        services.start = platform::StartProgram;
        setup::LinuxSetupActions actions(m.paths, std::nullopt, services);
        setup::CDrvprepApp app(m.paths, m.probe, actions, m.dialogs);
        setup::CProgDialog dialog(app);
        EXPECT_EQ(dialog.DoModal(), window ? 0 : -1);
        EXPECT_EQ(m.dialogs.Messages(), std::vector<std::string>{"Cannot start " + m.paths.mainProgram.string() +
                                                                 ": No such file or directory"});
        if (window) {
            EXPECT_EQ(dialog.StepText->Caption(), "vexbench not started");
        }
    }
}

TEST(DrvprepRun, InitInstanceReadsTheModeAndEndsTheProgram) {
    Machine m;
    m.PortLoaded();
    setup::CDrvprepApp app(m.paths, m.probe, m.actions, m.dialogs);
    EXPECT_FALSE(app.InitInstance({"ReInstall"}));
    EXPECT_TRUE(app.m_bReInstall);
    EXPECT_EQ(m.actions.Recorded(), kUsbStepsTwiceFirmware);
    EXPECT_EQ(m.dialogs.Messages(), std::vector<std::string>{"Please re-plug in the usb device"});
}

// A hardware.ini that is there but cannot be read (a folder, a FIFO, a 1 GB
// file whose head names a bridge) is refused unread when the program reads
// the bridge's id at start: no bridge rule can be made, and the program
// tells it in a box with the reason before it goes on; the file stays.
TEST(DrvprepRun, AHardwareIniThatCannotBeReadIsToldInABox) {
    for (const auto kind : testing_support::kUnreadableKinds) {
        SCOPED_TRACE(testing_support::KindName(kind));
        Machine m;
        m.PortLoaded();
        m.Marker();
        const testing_support::ScopedEnv systemFolder("BENCHDESK_SYSDIR", (m.folder / "home").string());
        const testing_support::UnreadableFile file = testing_support::MakeUnreadableFile(
            m.folder / "home" / "hardware.ini", kind, "[USB]\r\nBridge=1234:ABCD\r\n");
        EXPECT_EQ(platform::UsbBridgeId(), std::nullopt);
        setup::CDrvprepApp app(m.paths, m.probe, m.actions, m.dialogs);
        EXPECT_FALSE(app.InitInstance({}));
        EXPECT_EQ(m.dialogs.Messages(), std::vector<std::string>{"Cannot read " + file.path.string() + ": " +
                                                                 file.reason + "; the default devices are used"});
        EXPECT_EQ(m.actions.Recorded(), Calls{"LaunchMain"});
        EXPECT_TRUE(file.Unchanged());
    }
}

TEST(DrvprepRun, CloseAndEscapeAreIgnoredUntilTheWorkerHasEnded) {
    Machine m;
    m.Marker();
    Machine::Stamp(m.paths.installedFirmwareStamp, 100);
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    m.actions.during = [&](const std::string& call) {
        if (call != "Port") return;
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return released; });
    };
    setup::CDrvprepApp app(m.paths, m.probe, m.actions, m.dialogs);
    setup::CProgDialog dialog(app);
    bool stillOpen = false;
    QTimer::singleShot(0, &dialog, [&] {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&dialog, &escape);
        dialog.close();
    });
    QTimer::singleShot(0, &dialog, [&] {
        stillOpen = dialog.Visible() && dialog.InModalRun() && !dialog.WorkerEnded();
        std::lock_guard lock(mutex);
        released = true;
        changed.notify_all();
    });

    EXPECT_EQ(dialog.DoModal(), 0);
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(dialog.WorkerEnded());
    EXPECT_EQ(m.actions.Recorded(), (Calls{"Port", "LaunchMain"}));
}

// SIGTERM is a close of the window: while a step runs it is ignored as a
// close is, and the step goes to its end; then nothing more starts (no step,
// which would ask for the password again, no box, no vexbench) and the
// program ends with the dialog.
TEST(DrvprepRun, ASignalWhileAStepRunsLetsItEndAndStartsNothingMore) {
    const struct {
        const char* step;
        bool portLoaded, marker;
        Calls calls;
    } cases[] = {
        {"Port", false, true, {"Port"}},
        {"Port", false, false, {"Port"}},
        {"SetupBat", true, false, {"Remove", "SetupBat", "Refresh"}},
        {"Firmware", true, false, {"Remove", "SetupBat", "Refresh", "Firmware"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.step) + (c.marker ? "" : ", marker missing"));
        Machine m;
        if (c.portLoaded) m.PortLoaded();
        if (c.marker) m.Marker();
        Machine::Stamp(m.paths.installedFirmwareStamp, 100);
        m.actions.setupStatus = 1;  // a box would follow
        testing_support::SignalLoop loop;
        std::mutex mutex;
        std::condition_variable changed;
        bool released = false;
        m.actions.during = [&](const std::string& call) {
            if (call != c.step) return;
            std::raise(SIGTERM);  // on the worker's thread
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return released; });
        };
        setup::CDrvprepApp app(m.paths, m.probe, m.actions, m.dialogs, &loop.signalClose);
        setup::CProgDialog dialog(app);
        bool stillOpen = false;
        QTimer answered;
        QObject::connect(&answered, &QTimer::timeout, &dialog, [&] {
            if (!loop.signalClose.Asked()) return;
            answered.stop();
            stillOpen = dialog.Visible() && dialog.InModalRun() && !dialog.WorkerEnded();
            std::lock_guard lock(mutex);
            released = true;
            changed.notify_all();
        });
        answered.start(5);
        EXPECT_EQ(dialog.DoModal(), 0);
        EXPECT_TRUE(stillOpen);
        EXPECT_EQ(m.actions.Recorded(), c.calls);
        EXPECT_TRUE(m.dialogs.Messages().empty());
        EXPECT_EQ(fs::exists(m.paths.usbMarker), c.marker) << "no marker made by steps not run";
    }
}

// A signal while the window waits on a box (a real one, as on screen): the
// box is answered, the next one not shown, vexbench not started, and the
// dialog ends at once. A second signal is not needed.
TEST(DrvprepRun, ASignalWhileABoxIsOpenAnswersItAndEndsWithoutVexbench) {
    const struct {
        const char* box;
        std::optional<int> setupStatus;
        Calls calls;
    } cases[] = {
        // The "Not installed" box; the re-plug box would follow it.
        {"Not installed", 1, {"Remove", "SetupBat", "Refresh", "Firmware", "Reenumerate", "Wait15000"}},
        {"Please re-plug", 0, {"Remove", "SetupBat", "Refresh", "Firmware", "Reenumerate", "Wait15000"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        Machine m;
        m.PortLoaded();
        m.Marker();
        Machine::Stamp(m.paths.firmwareStampToInstall, 100);  // and none installed: firmware and re-plug due
        m.actions.setupStatus = c.setupStatus;
        testing_support::SignalLoop loop;
        ui::QtDialogs dialogs("drvprep");
        setup::CDrvprepApp app(m.paths, m.probe, m.actions, dialogs, &loop.signalClose);
        setup::CProgDialog dialog(app);
        std::vector<std::string> shown;
        QTimer raise;
        QObject::connect(&raise, &QTimer::timeout, [&] {
            const std::vector<QMessageBox*> boxes = testing_support::ShownMessageBoxes();
            if (boxes.empty()) return;
            shown.push_back(boxes.front()->text().toStdString());
            raise.stop();
            std::raise(SIGTERM);
        });
        raise.start(5);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(loop.Run([&dialog] { return dialog.DoModal(); }), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        // A dialog that did not end leaves its worker waiting on this thread:
        // served here, so that such a failure ends the test, not hangs it.
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
             !dialog.WorkerEnded() && std::chrono::steady_clock::now() < until;) {
            QCoreApplication::processEvents();
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind(c.box, 0), 0u) << shown[0];
        EXPECT_TRUE(testing_support::ShownMessageBoxes().empty());
        EXPECT_EQ(m.actions.Recorded(), c.calls) << "no vexbench";
        EXPECT_TRUE(dialog.WorkerEnded());
    }
}

// A signal before the window shows: nothing is installed or started.
TEST(DrvprepRun, ASignalBeforeTheWindowRunsNothing) {
    Machine m;
    testing_support::SignalLoop loop;
    setup::CDrvprepApp app(m.paths, m.probe, m.actions, m.dialogs, &loop.signalClose);
    setup::CProgDialog dialog(app);
    std::raise(SIGTERM);
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_TRUE(m.actions.Recorded().empty());
    EXPECT_TRUE(m.dialogs.captions.empty());
}

// The processes whose environment holds `variable` ("NAME=value").
std::vector<pid_t> ProcessesWithVariable(const std::string& variable) {
    std::vector<pid_t> found;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string environment = testing_support::Contents(entry.path() / "environ");
        for (std::string_view rest = environment; !rest.empty();) {
            const size_t end = std::min(rest.find('\0'), rest.size());
            if (rest.substr(0, end) == variable) found.push_back(std::stoi(name));
            rest.remove_prefix(std::min(end + 1, rest.size()));
        }
    }
    return found;
}

// drvprep itself, started as a user starts it, with steps that cannot run
// (neither pkexec nor udevadm on its PATH): it shows its "Not installed" box
// and waits there. Each signal that asks it to end ends it within a few
// seconds, by itself (status 0), as every program with a box open ends.
TEST(DrvprepProgram, ASignalEndsItWhileItsBoxIsOpen) {
    using namespace std::chrono_literals;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(::strsignal(signal));
        TempFolder folder;
        fs::create_directories(folder / "bin");
        const fs::path errors = folder / "errors";
        const pid_t drvprep = testing_support::Spawn(BENCHDESK_DRVPREP_PROGRAM, {},
                                                     {{"BENCHDESK_SYSDIR", (folder / "sys").string()},
                                                      {"PATH", (folder / "bin").string()},
                                                      {"QT_QPA_PLATFORM", "offscreen"}},
                                                     errors);
        ASSERT_GT(drvprep, 0);
        int status = 0;
        const auto ended = [&] { return ::waitpid(drvprep, &status, WNOHANG) == drvprep; };
        // Its last step, the wait for device events, says it was skipped;
        // the box follows at once.
        EXPECT_TRUE(testing_support::WaitFor(
            [&] { return testing_support::Contents(errors).find("wait for device events skipped") != std::string::npos; },
            60s));
        std::this_thread::sleep_for(500ms);
        ASSERT_FALSE(ended()) << "drvprep did not wait on its box\n" << testing_support::Contents(errors);

        ::kill(drvprep, signal);
        const bool endedSoon = testing_support::WaitFor(ended, 5s);
        if (!endedSoon) {
            ::kill(drvprep, SIGKILL);
            ::waitpid(drvprep, &status, 0);
        }
        EXPECT_TRUE(endedSoon) << "still waiting on its box";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "ended by itself, status " << status;
        // A vexbench it started would carry its environment.
        for (const pid_t started : ProcessesWithVariable("BENCHDESK_SYSDIR=" + (folder / "sys").string())) {
            ADD_FAILURE() << "vexbench started, process " << started;
            ::kill(started, SIGKILL);
        }
    }
}

TEST(DrvprepExports, ReInstallRunsTheUsbStepsWithoutFirmwareAndIsUsbStableCounts) {
    Machine m;
    EXPECT_TRUE(setup::ReInstall(m.actions, m.paths));
    EXPECT_EQ(m.actions.Recorded(), (Calls{"Remove", "SetupBat", "Refresh", "Reenumerate", "Wait15000"}));
    EXPECT_TRUE(fs::exists(m.paths.usbMarker));
    EXPECT_TRUE(m.dialogs.Calls().empty());

    EXPECT_TRUE(setup::IsUsbStable(m.actions, [] { return 1; }));
    EXPECT_FALSE(setup::IsUsbStable(m.actions, [] { return 0; }));
    EXPECT_EQ(m.actions.Recorded().back(), "Wait15000");
}

}  // namespace

// The progress window in the font a user sees, at the end of a run.
TEST(DrvprepWindow, EveryWindowFitsAndNamesItsControls) {
    Machine m;
    m.Marker();
    Machine::Stamp(m.paths.installedFirmwareStamp, 100);
    setup::CDrvprepApp app(m.paths, m.probe, m.actions, m.dialogs);
    setup::CProgDialog dialog(app);
    ASSERT_EQ(dialog.DoModal(), 0);
    // The bar and the picture are named for a screen reader; the step line is its text.
    EXPECT_EQ(dialog.ProgressBar1->accessibleName(), "Install progress");
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->pixmap().isNull()) {
            EXPECT_EQ(label->accessibleName(), "Bench Desk");
        }
    }
    testing_support::WindowCheck check("drvprep");
    check.CheckOpenWindows();
}
