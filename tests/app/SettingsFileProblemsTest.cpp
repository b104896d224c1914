#include <QTabBar>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "app/AdvancedSettingsWindow.h"
#include "app/BoardConnections.h"
#include "bench/MainWindow.h"
#include "context/SettingNames.h"
#include "tests/support/FileContents.h"
#include "tests/support/FileSizeLimit.h"
#include "platform/HardwareSettings.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnreadFiles.h"
#include "tests/support/Unprivileged.h"
#include "tests/support/VexFixture.h"
#include "ui/ComboBox.h"
#include "ui/TrackBar.h"
#include "ui/UserInput.h"

namespace {

namespace fs = std::filesystem;
using testing_support::VexFixture;

fs::path SettingsRegistryFile(VexFixture& f) { return f.app.services.systemFolder / "registry.txt"; }
fs::path SettingsIniFile(VexFixture& f) { return f.app.services.systemFolder / "vexbench.ini"; }

// A click on the main window's tab of page index.
void PickMainTab(vex::TfMainForm& main, int index) {
    QTabBar& bar = *main.sgTC->tabBar();
    ui::ClickAt(bar, bar.tabRect(index).center());
}

// The messages that name the file, each with the reason after it.
std::vector<std::string> MessagesOn(VexFixture& f, const fs::path& file) {
    std::vector<std::string> found;
    for (const std::string& message : f.dialogs.Messages()) {
        if (message.find(file.string() + ": ") != std::string::npos) found.push_back(message);
    }
    return found;
}

// registry.txt and vexbench.ini of 1 GB (their heads would read as a stored
// link and help path) or FIFOs no one writes: each is refused at once without
// being read, named once with the reason, and the program starts on its
// defaults, leaving both files as they were.
TEST(SettingsFileProblems, HugeOrFifoSettingsFilesAreRefusedAndTheProgramStartsOnItsDefaults) {
    constexpr std::uintmax_t kHuge = std::uintmax_t{1} << 30;
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "FIFOs" : "1 GB files");
        VexFixture f;
        if (fifo) {
            testing_support::MakeFifo(SettingsRegistryFile(f));
            testing_support::MakeFifo(SettingsIniFile(f));
        } else {
            testing_support::MakeSparseFile(SettingsRegistryFile(f), kHuge,
                                            "[Quorvex BenchDesk Configuration Parameters]\n"
                                            "\"Communication Type\"=dword:00000001\n");
            testing_support::MakeSparseFile(SettingsIniFile(f), kHuge, "[Help File Path]\r\nFilePathName=/opt/x.chm\r\n");
        }
        const testing_support::ReadMeter meter;
        f.Start();
        // Qt's first start reads some files of its own; a read of either
        // settings file, even one stopped at its bound, takes 1 MB.
        EXPECT_LT(meter.BytesRead(), 512 * 1024) << meter.Report();
        EXPECT_LT(meter.PeakGrowthKb(), 64 * 1024) << meter.Report();
        EXPECT_LT(meter.Seconds(), testing_support::ReadMeter::kAtOnceSeconds) << meter.Report();

        EXPECT_TRUE(f.app.fConfigForm->Visible());
        EXPECT_EQ(f.app.fConfigForm->rgCom->ItemIndex(), 0);
        EXPECT_EQ(f.app.fAdvancedSettingForm->TrackBar1->Position(), 2);
        EXPECT_NE(f.app.fAdvancedSettingForm->Edit1->Text(), "/opt/x.chm");
        const std::string reason = fifo ? ": not a regular file." : ": larger than 1048576 bytes.";
        for (const fs::path& file : {SettingsRegistryFile(f), SettingsIniFile(f)}) {
            const std::vector<std::string> told = MessagesOn(f, file);
            ASSERT_EQ(told.size(), 1u) << file;
            EXPECT_EQ(told[0].rfind("Cannot read " + file.string() + reason, 0), 0u) << told[0];
            if (fifo) {
                EXPECT_TRUE(fs::is_fifo(file));
            } else {
                EXPECT_EQ(fs::file_size(file), kHuge);
            }
        }
        EXPECT_EQ(f.dialogs.Messages().size(), 2u);
    }
}

// A settings file the program cannot write (a folder stands where it
// belongs, which holds for root too): one message names it and the reason,
// and every choice the user makes holds for the run, also where the program
// loads the setting again (the connection window shown again, the main
// window's tabs).
TEST(SettingsFileProblems, AnUnwritableSettingsFileIsToldOnceAndEveryChoiceHoldsForTheRun) {
    VexFixture f;
    fs::create_directory(SettingsRegistryFile(f));
    fs::create_directory(SettingsIniFile(f));
    f.Start();
    ASSERT_EQ(MessagesOn(f, SettingsRegistryFile(f)).size(), 1u);
    ASSERT_EQ(MessagesOn(f, SettingsIniFile(f)).size(), 1u);
    EXPECT_EQ(MessagesOn(f, SettingsRegistryFile(f))[0].rfind("Cannot read " + SettingsRegistryFile(f).string() + ": Is a directory.\n", 0),
              0u);
    const size_t told = f.dialogs.Messages().size();

    auto& config = *f.app.fConfigForm;
    auto& advanced = *f.app.fAdvancedSettingForm;
    config.rgCom->SetItemIndex(1);
    advanced.cbBaud->SetItemIndex(3);
    advanced.cbBaudChange();
    advanced.Edit1->SetText("/opt/bench/help.chm");
    config.Show();  // loads every setting again
    EXPECT_EQ(config.rgCom->ItemIndex(), 1);
    EXPECT_EQ(advanced.cbBaud->ItemIndex(), 3);
    EXPECT_EQ(advanced.Edit1->Text(), "/opt/bench/help.chm");

    config.ButtonConfiguration->Click();
    vex::TfMainForm& main = *f.app.fMainForm;
    PickMainTab(main, vex::TfMainForm::kTabTimingControl);
    advanced.TrackBar2->SetPosition(7);
    PickMainTab(main, vex::TfMainForm::kTabIicDevice);
    EXPECT_EQ(advanced.TrackBar2->Position(), 6);
    PickMainTab(main, vex::TfMainForm::kTabControlRegister);
    EXPECT_EQ(advanced.TrackBar2->Position(), 7) << "the tab switch loads the rate the user chose";

    EXPECT_EQ(f.dialogs.Messages().size(), told) << "told once per run";
    EXPECT_TRUE(fs::is_empty(SettingsRegistryFile(f)));
    EXPECT_TRUE(fs::is_empty(SettingsIniFile(f)));
}

// The system folder is one the user may not write (root's, the program run
// as "nobody", when root runs the tests): the stored settings read, but none
// can be stored. One message names each file with the reason, at its first
// store; every choice holds for the run; registry.txt keeps what was stored.
TEST(SettingsFileProblems, ASystemFolderTheUserMayNotWriteIsToldOnceAndTheChoiceHoldsForTheRun) {
    VexFixture f;
    f.Seed(vex::setting::kCommunicationType, 1);
    const std::string stored = testing_support::Contents(SettingsRegistryFile(f));
    testing_support::KeepFromWriting(f.app.services.systemFolder);
    const std::string seen = testing_support::RunUnprivileged([&f] {
        f.Start();
        auto& config = *f.app.fConfigForm;
        auto& advanced = *f.app.fAdvancedSettingForm;
        std::string shown = std::to_string(config.rgCom->ItemIndex());
        config.rgCom->SetItemIndex(2);
        advanced.cbBaud->SetItemIndex(3);
        advanced.cbBaudChange();
        config.Show();  // loads every setting again
        shown += " " + std::to_string(config.rgCom->ItemIndex()) + " " + std::to_string(advanced.cbBaud->ItemIndex());
        for (const std::string& message : f.dialogs.Messages()) shown += "\n|" + message;
        return shown;
    });
    std::string expected = "1 2 3";
    for (const fs::path& file : {SettingsRegistryFile(f), SettingsIniFile(f)}) {
        expected += "\n|Cannot write " + file.string() +
                    ": cannot create a temporary file in its folder: Permission denied.\nSettings you change are kept "
                    "only until the program ends.";
    }
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(testing_support::Contents(SettingsRegistryFile(f)), stored);
}

// After "sudo -E vexbench" the user's settings are root's: the folder it
// made (the first run was the sudo one), or a file it left that the user may
// not read. Each start tells each file once with the reason, whose it is and
// the command that gives it back; a later store tells nothing more. Run as
// root, the user is "nobody", whose own folder holds the system folder.
TEST(SettingsFileProblems, SettingsARunWithSudoTookOverAreToldWithTheOwnerAndTheCommandThatGivesThemBack) {
    if (!testing_support::TestsRunAsRoot()) GTEST_SKIP() << testing_support::kNeedsRoot;
    struct Case {
        const char* name;
        bool folderIsRoots;  // else registry.txt alone, mode 0600
    };
    for (const Case c : {Case{"the system folder", true}, Case{"registry.txt", false}}) {
        SCOPED_TRACE(c.name);
        VexFixture f;
        f.Seed(vex::setting::kCommunicationType, 1);
        const fs::path system = f.app.services.systemFolder;
        const std::string user = testing_support::NobodysName();
        ASSERT_EQ(::chown(f.systemFolder.path().c_str(), testing_support::kNobody, testing_support::kNobody), 0);
        if (!c.folderIsRoots) {
            ASSERT_EQ(::chown(system.c_str(), testing_support::kNobody, testing_support::kNobody), 0);
            fs::permissions(SettingsRegistryFile(f), fs::perms::owner_read | fs::perms::owner_write);
        }
        const std::string seen = testing_support::RunUnprivileged([&f] {
            f.Start();
            std::string shown;
            for (const std::string& message : f.dialogs.Messages()) shown += message + "\n|";
            f.app.fConfigForm->rgCom->SetItemIndex(2);  // stores again
            f.app.fConfigForm->Show();
            return shown + std::to_string(f.dialogs.Messages().size());
        });
        const auto giveBack = [&](const fs::path& path, bool folder) {
            return "\n" + path.string() + " belongs to root, not to you (a run with sudo leaves its files so). Give "
                   "it back with:\nsudo chown " + (folder ? "-R " : "") + user + ": " + path.string() + "\n|";
        };
        const std::string expected =
            c.folderIsRoots
                ? "Cannot write " + SettingsRegistryFile(f).string() +
                      ": cannot create a temporary file in its folder: Permission denied.\nSettings you change are "
                      "kept only until the program ends." + giveBack(system, true) + "Cannot write " +
                      SettingsIniFile(f).string() +
                      ": cannot create a temporary file in its folder: Permission denied.\nSettings you change are "
                      "kept only until the program ends." + giveBack(system, true) + "2"
                : "Cannot read " + SettingsRegistryFile(f).string() +
                      ": Permission denied.\nThe settings stored there are not used: the program starts with its "
                      "defaults, and settings you change are kept only until it ends." +
                      giveBack(SettingsRegistryFile(f), false) + "1";
        EXPECT_EQ(seen, expected);
    }
}

// A full disk (the files still read, writes fail): the stored values come
// back at start, a change holds for the run, and the write failure is told
// once with the file and the reason; the file keeps its old value.
TEST(SettingsFileProblems, AFullDiskIsToldOnceAndTheChoiceHoldsForTheRun) {
    VexFixture f;
    f.Seed(vex::setting::kCommunicationType, 1);
    f.Start();
    EXPECT_EQ(f.app.fConfigForm->rgCom->ItemIndex(), 1);
    const size_t before = f.dialogs.Messages().size();
    {
        const testing_support::FileSizeLimit full(0);
        f.app.fConfigForm->rgCom->SetItemIndex(2);
        f.app.fAdvancedSettingForm->cbBaud->SetItemIndex(3);
        f.app.fAdvancedSettingForm->cbBaudChange();
    }
    ASSERT_EQ(f.dialogs.Messages().size(), before + 1);
    EXPECT_EQ(f.dialogs.Messages().back(), "Cannot write " + SettingsRegistryFile(f).string() +
                                                ": File too large.\nSettings you change are kept only until the "
                                                "program ends.");
    EXPECT_EQ(f.Stored(vex::setting::kCommunicationType), 2u);
    EXPECT_EQ(f.app.registry.GetDword(vex::SettingsStore::kKey, vex::setting::kCommunicationType), 1u);
    f.app.fConfigForm->Show();
    EXPECT_EQ(f.app.fConfigForm->rgCom->ItemIndex(), 2);
}

// A hardware.ini that is there but cannot be read (a folder, a FIFO, a 1 GB
// file whose head names a bridge) is refused unread when the program opens
// the machine's hardware, before its windows exist: the program starts on
// the default devices and tells it once in a box with the reason, also when
// a serial link reads the file again later, and the file stays as it was.
TEST(SettingsFileProblems, AHardwareIniThatCannotBeReadIsToldOnceInTheWindow) {
    for (const auto kind : testing_support::kUnreadableKinds) {
        SCOPED_TRACE(testing_support::KindName(kind));
        testing_support::TempFolder system;
        const testing_support::ScopedEnv systemFolder("BENCHDESK_SYSDIR", system.path().string());
        // A port device named but not there: nothing of this machine opens.
        const testing_support::ScopedEnv port("BENCHDESK_PARPORT", (system / "parport9").string());
        const testing_support::UnreadableFile file =
            testing_support::MakeUnreadableFile(system / "hardware.ini", kind, "[USB]\r\nBridge=1234:ABCD\r\n");
        const testing_support::ReadMeter meter;
        const vex::BoardConnections hardware = vex::OpenHardwareBoard();
        EXPECT_LT(meter.BytesRead(), 64 * 1024) << meter.Report();
        EXPECT_LT(meter.Seconds(), testing_support::ReadMeter::kAtOnceSeconds) << meter.Report();

        VexFixture f;
        f.Start();
        EXPECT_TRUE(f.app.fConfigForm->Visible());
        const std::string told =
            "Cannot read " + file.path.string() + ": " + file.reason + "; the default devices are used";
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{told});
        EXPECT_EQ(platform::SerialDeviceForCom(1), "/dev/ttyS0");
        EXPECT_EQ(f.dialogs.Messages().size(), 1u);
        EXPECT_TRUE(file.Unchanged());
    }
}

}  // namespace
