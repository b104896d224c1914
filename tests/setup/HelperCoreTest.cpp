/*
 * Tests drvprep_helper::RunHelper against a fresh temporary folder: its "root" subfolder is used
 * as the filesystem root, and its "install" subfolder is the helper's own folder. A runner records
 * each command and reports success, so nothing is executed. Each test calls Run with a command
 * line, then checks the files under root, the recorded commands in order, the exit code and the
 * lines written to errors. The exit codes seen are 0 on success, 1 when a step fails, and 2 for a
 * bad command line.
 */
#include "setup/helper/HelperCore.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/FileContents.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnreadFiles.h"

namespace {

namespace fs = std::filesystem;
using testing_support::Contents;
using testing_support::TempFolder;
using testing_support::WriteBytes;
using Command = std::vector<std::string>;

// Each test builds a new fixture, so the folders, the recorded commands and the error stream all
// start empty.
class HelperCore : public ::testing::Test {
protected:
    HelperCore() {
        // Both folders exist before any test runs. BadCommandLinesWriteAndRunNothing relies on
        // this, because fs::is_empty throws on a path that does not exist.
        fs::create_directories(root / "");
        fs::create_directories(own / "");
        env.root = root;
        env.ownFolder = own;
        // The runner records the command and returns 0, so the tests see the exact order in which
        // commands were asked for. ReenumerateReplaysUsbAddEventsAndReportsAFailedCommand replaces
        // it with one that returns 1.
        env.run = [this](const Command& command) {
            commands.push_back(command);
            return 0;
        };
        // The helper's error lines go to this stream. Tests that run more than once reset it with
        // errors.str("") between runs.
        env.errors = &errors;
    }

    int Run(const Command& args) { return drvprep_helper::RunHelper(args, env); }

    // Reads the modification time through stat so that its nanoseconds can be checked. A failing
    // stat is reported together with the path, and the zero-initialised info then yields a zero
    // time.
    static timespec MtimeOf(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mtim;
    }

    // Declared first because members are initialised in declaration order, and root and own are
    // built from this folder's path.
    TempFolder folder;
    fs::path root = folder / "root";
    fs::path own = folder / "install";
    drvprep_helper::HelperEnvironment env;
    std::vector<Command> commands;
    std::ostringstream errors;
};

TEST_F(HelperCore, PortWritesTheModuleListAndRuleThenLoadsTheModules) {
    EXPECT_EQ(Run({"port"}), 0);
    EXPECT_EQ(Contents(root / "etc/modules-load.d/benchdesk.conf"), "parport_pc\nppdev\n");
    EXPECT_EQ(Contents(root / "etc/udev/rules.d/60-benchdesk-parport.rules"),
              "KERNEL==\"parport[0-9]*\", GROUP=\"lp\", MODE=\"0660\", TAG+=\"uaccess\"\n");
    // The rules are reloaded before either module is loaded, and the modules are loaded in the
    // order they are listed in the file.
    EXPECT_EQ(commands, (std::vector<Command>{{"/bin/udevadm", "control", "--reload"},
                                              {"/sbin/modprobe", "parport_pc"},
                                              {"/sbin/modprobe", "ppdev"}}));
}

TEST_F(HelperCore, UsbWritesTheBridgeRuleAndReloadsTheRules) {
    // The vendor and product ids are copied into the rule exactly as given. This step issues only
    // a reload and no modprobe.
    EXPECT_EQ(Run({"usb", "04b4", "8613"}), 0);
    EXPECT_EQ(Contents(root / "etc/udev/rules.d/60-benchdesk-bridge.rules"),
              "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"04b4\", ATTR{idProduct}==\"8613\", MODE=\"0660\", "
              "TAG+=\"uaccess\"\n");
    EXPECT_EQ(commands, (std::vector<Command>{{"/bin/udevadm", "control", "--reload"}}));
}

// Runs as root: a rename over a device node, FIFO, socket or link where a
// rule belongs would replace it, so such a target is refused and stays.
TEST_F(HelperCore, AWrittenFileReplacesOnlyARegularFile) {
    const fs::path rules = root / "etc/udev/rules.d";
    fs::create_directories(rules);
    const fs::path bridge = rules / "60-benchdesk-bridge.rules";
    for (const char* kind : {"FIFO", "socket", "link"}) {
        SCOPED_TRACE(kind);
        // Removes what the previous iteration left, so that each kind is made fresh at the same
        // path.
        fs::remove(bridge);
        const std::string k = kind;
        if (k == "FIFO") testing_support::MakeFifo(bridge);
        if (k == "socket") testing_support::MakeSocket(bridge);
        if (k == "link") {
            WriteBytes(folder / "elsewhere.rules", "kept");
            fs::create_symlink(folder / "elsewhere.rules", bridge);
        }
        // symlink_status reports the link itself rather than its target, so the check after the
        // run proves the link was not replaced.
        const auto type = fs::symlink_status(bridge).type();
        errors.str("");
        EXPECT_EQ(Run({"usb", "04b4", "8613"}), 1);
        EXPECT_EQ(errors.str(), "drvprep-helper: cannot write " + bridge.string() + ": not a regular file\n");
        EXPECT_EQ(fs::symlink_status(bridge).type(), type);
        // Exactly one entry is left in the folder: the refused target, with no temporary file
        // beside it.
        EXPECT_EQ(std::distance(fs::directory_iterator(rules), fs::directory_iterator()), 1);
    }
    // The link's target keeps its content, so nothing was written through the link.
    EXPECT_EQ(Contents(folder / "elsewhere.rules"), "kept");
    // A refused write ends the step before the rules are reloaded.
    EXPECT_TRUE(commands.empty());
}

TEST_F(HelperCore, BadCommandLinesWriteAndRunNothing) {
    // The cases are: a five-digit id, a non-hex digit, path characters, an uppercase product id, a
    // missing product id, an extra argument to usb, an argument to port, an unknown command, and
    // no command at all.
    const std::vector<Command> cases = {
        {"usb", "12345", "0000"}, {"usb", "G000", "0000"}, {"usb", "../x", "0000"}, {"usb", "0000", "ABCD"},
        {"usb", "0000"},          {"usb", "0000", "0000", "x"}, {"port", "extra"}, {"shell"}, {},
    };
    for (const Command& args : cases) {
        // A vector cannot be streamed directly, so the failure message names each case by its
        // first word and its argument count.
        EXPECT_EQ(Run(args), 2) << (args.empty() ? "(none)" : args[0]) << " " << args.size();
    }
    EXPECT_TRUE(fs::is_empty(root));
    EXPECT_TRUE(commands.empty());
}

TEST_F(HelperCore, FirmwareCopiesTheStampWithItsTimeAndTheFirmwareFiles) {
    WriteBytes(own / "brivane.spt", "stamp");
    const timespec past[2] = {{1000000000, 0}, {1000000000, 123456789}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (own / "brivane.spt").c_str(), past, 0), 0);
    fs::create_directories(own / "firmware/sub");
    WriteBytes(own / "firmware/loader.hex", "hex");

    EXPECT_EQ(Run({"firmware"}), 0);
    const fs::path target = root / "var/lib/benchdesk";
    // The stamp named brivane.spt beside the helper is installed under the name Brivane.spt.
    EXPECT_EQ(Contents(target / "Brivane.spt"), "stamp");
    EXPECT_EQ(MtimeOf(target / "Brivane.spt").tv_sec, 1000000000);
    EXPECT_EQ(MtimeOf(target / "Brivane.spt").tv_nsec, 123456789);
    EXPECT_EQ(Contents(target / "loader.hex"), "hex");
    EXPECT_FALSE(fs::exists(target / "sub"));
    EXPECT_TRUE(commands.empty());
}

// Runs as root: a link to a private file elsewhere, or a FIFO, must not be
// read. Each is skipped with a line, and the step is not done: no stamp, so
// the next start tries again. Every copy gets the same mode.
TEST_F(HelperCore, FirmwareCopiesOnlyRegularFilesWithAFixedModeAndALinkOrFifoFailsTheStep) {
    const fs::path secret = folder / "secret";
    WriteBytes(secret, "private");
    fs::permissions(secret, fs::perms::owner_read | fs::perms::owner_write);
    WriteBytes(own / "brivane.spt", "stamp");
    fs::permissions(own / "brivane.spt", fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directories(own / "firmware");
    WriteBytes(own / "firmware/loader.hex", "hex");
    fs::permissions(own / "firmware/loader.hex", fs::perms::owner_read | fs::perms::owner_write);
    const fs::path target = root / "var/lib/benchdesk";

    for (const char* name : {"link.hex", "pipe.hex"}) {
        SCOPED_TRACE(name);
        const fs::path odd = own / "firmware" / name;
        if (std::string(name) == "link.hex") {
            fs::create_symlink(secret, odd);
        } else {
            ASSERT_EQ(::mkfifo(odd.c_str(), 0644), 0);
        }
        errors.str("");
        EXPECT_EQ(Run({"firmware"}), 1);
        EXPECT_FALSE(fs::exists(target / "Brivane.spt"));
        // exists on the symlink_status finds nothing at the target name, not even a dangling link.
        EXPECT_FALSE(fs::exists(fs::symlink_status(target / name)));
        EXPECT_NE(errors.str().find("skipped " + odd.string() + ": not a regular file"), std::string::npos)
            << errors.str();
        EXPECT_NE(errors.str().find("Brivane.spt not installed"), std::string::npos) << errors.str();
        fs::remove(odd);
    }

    EXPECT_EQ(Run({"firmware"}), 0);
    EXPECT_EQ(Contents(target / "Brivane.spt"), "stamp");
    EXPECT_EQ(Contents(target / "loader.hex"), "hex");
    for (const char* name : {"Brivane.spt", "loader.hex"}) {
        EXPECT_EQ(fs::status(target / name).permissions(), fs::perms(0644)) << name;
    }

    // A stamp that is a link is not read either: the step fails.
    fs::remove(target / "Brivane.spt");
    fs::remove(own / "brivane.spt");
    fs::create_symlink(secret, own / "brivane.spt");
    EXPECT_EQ(Run({"firmware"}), 1);
    EXPECT_FALSE(fs::exists(target / "Brivane.spt"));
    EXPECT_NE(errors.str().find("skipped " + (own / "brivane.spt").string()), std::string::npos) << errors.str();
}

// The installed stamp says the firmware is up to date, so it goes in last:
// when a firmware file cannot be copied (a full disk, or a source far larger
// than firmware, refused unread) the old stamp and files stay and the step
// fails; the next run, with room, installs both.
TEST_F(HelperCore, FirmwareKeepsTheOldStampUntilEveryFileIsIn) {
    const fs::path target = root / "var/lib/benchdesk";
    fs::create_directories(target);
    fs::create_directories(own / "firmware");
    WriteBytes(own / "brivane.spt", "new stamp");
    const std::string image(64 * 1024, 'F');

    for (const bool fullDisk : {true, false}) {
        SCOPED_TRACE(fullDisk ? "full disk" : "a 1 GB source");
        WriteBytes(target / "Brivane.spt", "old stamp");
        WriteBytes(target / "loader.hex", "old hex");
        errors.str("");
        if (fullDisk) {
            WriteBytes(own / "firmware/loader.hex", image);
            const testing_support::FileSizeLimit disk(4096);
            EXPECT_EQ(Run({"firmware"}), 1);
        } else {
            fs::remove(own / "firmware/loader.hex");
            testing_support::MakeSparseFile(own / "firmware/loader.hex");
            // The meter checks that the oversized source was refused without its content being
            // read.
            const testing_support::ReadMeter meter;
            EXPECT_EQ(Run({"firmware"}), 1);
            EXPECT_TRUE(meter.RefusedUnread()) << meter.Report();
            EXPECT_NE(errors.str().find("cannot read " + (own / "firmware/loader.hex").string() +
                                        ": larger than 4194304 bytes"),
                      std::string::npos)
                << errors.str();
        }
        EXPECT_EQ(Contents(target / "Brivane.spt"), "old stamp");
        EXPECT_EQ(Contents(target / "loader.hex"), "old hex");
        EXPECT_NE(errors.str().find("Brivane.spt not installed"), std::string::npos) << errors.str();
    }

    WriteBytes(own / "firmware/loader.hex", image);
    EXPECT_EQ(Run({"firmware"}), 0);
    EXPECT_EQ(Contents(target / "Brivane.spt"), "new stamp");
    EXPECT_EQ(Contents(target / "loader.hex"), image);
    // Only the stamp and loader.hex remain in the target, so no partial copy was left by either
    // failed run.
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 2) << "no temporary file left";
}

// The stamp comes only from brivane.spt beside the helper: a Brivane.spt
// among the firmware files is no stamp, so a later file that fails leaves
// none installed, and a good run installs the one beside the helper.
TEST_F(HelperCore, AStampAmongTheFirmwareFilesIsNeverInstalled) {
    const fs::path target = root / "var/lib/benchdesk";
    WriteBytes(own / "brivane.spt", "the stamp");
    fs::create_directories(own / "firmware");
    WriteBytes(own / "firmware/Brivane.spt", "a firmware file's stamp");
    WriteBytes(own / "firmware/a-loader.hex", "hex");
    testing_support::MakeSparseFile(own / "firmware/z-loader.hex");  // refused unread
    EXPECT_EQ(Run({"firmware"}), 1);
    EXPECT_FALSE(fs::exists(target / "Brivane.spt"));
    // The firmware folder's own Brivane.spt is reported as skipped, not copied.
    EXPECT_NE(errors.str().find("skipped " + (own / "firmware/Brivane.spt").string()), std::string::npos)
        << errors.str();

    fs::remove(own / "firmware/z-loader.hex");
    EXPECT_EQ(Run({"firmware"}), 0);
    // The installed stamp has the content of the stamp beside the helper, not the content of the
    // one among the firmware files.
    EXPECT_EQ(Contents(target / "Brivane.spt"), "the stamp");
    EXPECT_EQ(Contents(target / "a-loader.hex"), "hex");
}

TEST_F(HelperCore, FirmwareWithoutAStampFailsAndSaysSo) {
    EXPECT_EQ(Run({"firmware"}), 1);
    EXPECT_FALSE(fs::exists(root / "var/lib/benchdesk/Brivane.spt"));
    // The message names the missing source in lower case, as it is spelled in the install folder.
    EXPECT_NE(errors.str().find("brivane.spt"), std::string::npos) << errors.str();
}

TEST_F(HelperCore, ReenumerateReplaysUsbAddEventsAndReportsAFailedCommand) {
    EXPECT_EQ(Run({"reenumerate"}), 0);
    // Reenumeration is a single udevadm trigger that replays add events for the usb subsystem
    // only.
    EXPECT_EQ(commands, (std::vector<Command>{{"/bin/udevadm", "trigger", "--action=add", "--subsystem-match=usb"}}));
    env.run = [](const Command&) { return 1; };
    // A nonzero status from the runner fails the step, and the error line names the command that
    // failed.
    EXPECT_EQ(Run({"reenumerate"}), 1);
    EXPECT_NE(errors.str().find("udevadm trigger"), std::string::npos) << errors.str();
}

}  // namespace
