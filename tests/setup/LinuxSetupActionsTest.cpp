/*
 * Tests setup::LinuxSetupActions against FakeSystem, which records every program run or started
 * and answers ownership queries from its owners map. Root steps are expected to run drvprep-helper
 * from the install folder through pkexec. They do so only after the helper and its folder pass
 * root-ownership and writability checks. A skip or failure shows up twice: as the reason in the
 * returned StepResult, and as one "drvprep:" line in errors. The helper's own standard error is
 * passed on as it came.
 */
#include "setup/LinuxSetupActions.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/setup/FakeSystem.h"

namespace {

namespace fs = std::filesystem;
using platform::FileOwner;
using setup::LinuxSetupActions;
using testing_support::FakeSystem;
using testing_support::kRootFile;
using testing_support::kRootFolder;
using testing_support::Started;

// The install folder /opt/bench matches FakeSystem's default, so the fake already reports the
// folder and the helper as owned by root.
setup::SetupPaths Paths() { return setup::SetupPathsUnder("/", "/opt/bench", "/home/u/.config/benchdesk"); }

TEST(LinuxSetupActions, RootStepsRunTheHelperThroughPkexec) {
    struct Case {
        const char* name;
        std::function<void(LinuxSetupActions&)> call;
        std::vector<std::string> arguments;
    };
    const std::vector<Case> cases = {
        {"port", [](LinuxSetupActions& a) { a.RunPort95(); }, {"/opt/bench/drvprep-helper", "port"}},
        {"usb", [](LinuxSetupActions& a) { a.RunSetupBat(); }, {"/opt/bench/drvprep-helper", "usb", "04b4", "00af"}},
        {"firmware", [](LinuxSetupActions& a) { a.RunFirmwareBat(); }, {"/opt/bench/drvprep-helper", "firmware"}},
        {"reenumerate", [](LinuxSetupActions& a) { a.ReenumerateDevices(); },
         {"/opt/bench/drvprep-helper", "reenumerate"}},
    };
    for (const Case& c : cases) {
        FakeSystem system;
        // The firmware step is skipped without brivane.spt beside the helper, so the stamp is
        // registered for every case.
        system.owners["/opt/bench/brivane.spt"] = kRootFile;
        // The id {0x04B4, 0xAF} reaches the helper as four lowercase hex digits each: "04b4" and
        // "00af".
        LinuxSetupActions actions(Paths(), setup::UsbId{0x04B4, 0xAF}, system.Services());
        c.call(actions);
        // Exactly one program runs, pkexec, with the helper's full path as its first argument.
        EXPECT_EQ(system.runs, (std::vector<Started>{{"/usr/bin/pkexec", c.arguments}})) << c.name;
        EXPECT_EQ(system.errors.str(), "") << c.name;
    }
}

TEST(LinuxSetupActions, HelperThatOthersCouldChangeIsNotRun) {
    struct Case {
        const char* name;
        const char* path;
        std::optional<FileOwner> owner;
        const char* reason;
    };
    const Case cases[] = {
        {"helper of a user", "/opt/bench/drvprep-helper", FileOwner{1000, false, true, false}, "not owned by root"},
        {"helper group-writable", "/opt/bench/drvprep-helper", FileOwner{0, false, true, true},
         "writable by others than root"},
        {"helper missing", "/opt/bench/drvprep-helper", std::nullopt, "missing"},
        {"helper a folder", "/opt/bench/drvprep-helper", kRootFolder, "not a regular file"},
        {"folder of a user", "/opt/bench", FileOwner{1000, true, false, false}, "not owned by root"},
        {"folder world-writable", "/opt/bench", FileOwner{0, true, false, true}, "writable by others than root"},
        {"folder a file", "/opt/bench", kRootFile, "not a folder"},
    };
    for (const Case& c : cases) {
        FakeSystem system;
        // An empty owner removes the path from the map, so the owner query returns nullopt and the
        // path is reported as missing.
        if (c.owner) {
            system.owners[c.path] = *c.owner;
        } else {
            system.owners.erase(c.path);
        }
        LinuxSetupActions actions(Paths(), setup::UsbId{1, 2}, system.Services());
        const setup::StepResult run = actions.RunPort95();
        // An empty status means the step was skipped without anything being run.
        EXPECT_EQ(run.status, std::nullopt) << c.name;
        EXPECT_EQ(run.reason, std::string("skipped: ") + c.path + " is " + c.reason) << c.name;
        EXPECT_TRUE(system.runs.empty()) << c.name;
        const std::string line = system.errors.str();
        // The error line names the step ("port") before the reason.
        EXPECT_NE(line.find(std::string("port step skipped: ") + c.path), std::string::npos) << c.name << ": " << line;
        EXPECT_NE(line.find(c.reason), std::string::npos) << c.name << ": " << line;
    }
}

TEST(LinuxSetupActions, SkipsAndFailuresAreOneLineEach) {
    FakeSystem system;
    // Without a UsbId the usb step has no rule to write and succeeds without running anything.
    LinuxSetupActions noBridge(Paths(), std::nullopt, system.Services());
    EXPECT_TRUE(noBridge.RunSetupBat().Succeeded()) << "no rule to write: done";
    system.owners["/opt/bench/firmware"] = kRootFolder;
    EXPECT_TRUE(noBridge.RunFirmwareBat().Succeeded()) << "a firmware folder without its stamp: nothing to bring up";
    EXPECT_TRUE(system.runs.empty());
    system.owners["/opt/bench/brivane.spt"] = kRootFile;

    // With no status, the fake run fails to start and sets the error to "Cannot start" followed by
    // the program.
    system.runStatus = std::nullopt;  // no pkexec
    LinuxSetupActions actions(Paths(), setup::UsbId{1, 2}, system.Services());
    setup::StepResult run = actions.RunFirmwareBat();
    EXPECT_EQ(run.status, std::nullopt);
    const std::string install = "/usr/bin/pkexec is not installed: it comes with the package \"pkexec\" (sudo "
                                "apt-get install pkexec)";
    EXPECT_EQ(run.reason, "skipped: Cannot start /usr/bin/pkexec\n" + install);
    system.runStatus = 126;  // authorisation refused, without a word
    run = actions.RunFirmwareBat();
    EXPECT_EQ(run.status, 126);
    // With no standard error from the helper, the reason names the helper command and its status.
    EXPECT_EQ(run.reason, "/opt/bench/drvprep-helper firmware ended with status 126");
    // The helper's own lines are the reason, without their prefix, and still
    // reach standard error as they came.
    system.runStatus = 1;
    system.runOutput = "drvprep-helper: skipped /opt/bench/firmware/a.hex: not a regular file\n\n"
                       "drvprep-helper: Brivane.spt not installed: the firmware files are not all in\n";
    run = actions.RunFirmwareBat();
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.reason, "skipped /opt/bench/firmware/a.hex: not a regular file\n"
                          "Brivane.spt not installed: the firmware files are not all in");
    system.startWorks = false;
    EXPECT_EQ(actions.LaunchMain().reason, "Cannot start /opt/bench/vexbench");

    std::vector<std::string> lines;
    std::istringstream in(system.errors.str());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // There are nine lines: five "drvprep:" skip and failure lines, three helper lines including
    // the blank one, and the line for the failed start.
    ASSERT_EQ(lines.size(), 9u) << system.errors.str();
    EXPECT_EQ(lines[0], "drvprep: usb step skipped: hardware.ini names no [USB] Bridge");
    EXPECT_EQ(lines[1], "drvprep: firmware step skipped: no brivane.spt in /opt/bench");
    EXPECT_EQ(lines[2], "drvprep: firmware step skipped: Cannot start /usr/bin/pkexec; " + install);
    EXPECT_EQ(lines[3], "drvprep: firmware step failed: /opt/bench/drvprep-helper firmware ended with status 126");
    EXPECT_EQ(lines[4], "drvprep-helper: skipped /opt/bench/firmware/a.hex: not a regular file");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "drvprep-helper: Brivane.spt not installed: the firmware files are not all in");
    EXPECT_EQ(lines[7], "drvprep: firmware step failed: /opt/bench/drvprep-helper firmware ended with status 1");
    EXPECT_NE(lines[8].find("/opt/bench/vexbench"), std::string::npos) << lines[8];
}

TEST(LinuxSetupActions, WaitSettlesWithoutRootAndMainStartsWithoutArguments) {
    FakeSystem system;
    LinuxSetupActions actions(Paths(), setup::UsbId{1, 2}, system.Services());
    // 15000 milliseconds are passed to udevadm as --timeout=15, in seconds.
    actions.WaitNoPendingInstallEvents(15000);
    EXPECT_TRUE(actions.LaunchMain().Succeeded());
    actions.RemoveDevices();
    EXPECT_FALSE(actions.RefreshOemInfs());
    // The settle runs directly, not through pkexec. RemoveDevices and RefreshOemInfs run nothing.
    EXPECT_EQ(system.runs, (std::vector<Started>{{"/bin/udevadm", {"settle", "--timeout=15"}}}));
    // The main program is started rather than run, and it gets no arguments.
    EXPECT_EQ(system.starts, (std::vector<Started>{{"/opt/bench/vexbench", {}}}));
    EXPECT_EQ(system.errors.str(), "");

    system.runStatus = std::nullopt;  // no udevadm
    // When udevadm cannot start, the wait writes one skip line with the install hint for the
    // package that provides it.
    actions.WaitNoPendingInstallEvents(15000);
    EXPECT_EQ(system.errors.str(),
              "drvprep: wait for device events skipped: Cannot start /bin/udevadm; /bin/udevadm is not installed: it "
              "comes with the package \"udev\" (sudo apt-get install udev)\n");
}

}  // namespace
