// flashpen's start-up, the security window, the chooser and the Setting
// window, headless on the simulated wiring.

#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "flashwriter/Form1.h"
#include "flashwriter/Form2.h"
#include "flashwriter/Form3.h"
#include "flashwriter/PageBox.h"
#include "flashwriter/Version.h"
#include "platform/Clock.h"
#include "platform/HardwareSettings.h"
#include "platform/PortIo.h"
#include "probe/port/IicDelay.h"
#include "probe/port/PortAtAddress.h"
#include "probe/KeyUpEdit.h"
#include "tests/flashwriter/FlashPenProgramFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/UnreadFiles.h"
#include "tests/support/UnopenableDevices.h"
#include "tests/support/Unprivileged.h"
#include "ui/Button.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/RadioButton.h"
#include "ui/TrackBar.h"
#include "tests/support/WindowCheck.h"

namespace {

using flashwriter_test::FlashPenProgramFixture;
using testing_support::Contents;
namespace fs = std::filesystem;

fs::perms Permissions(const fs::path& file) { return fs::status(file).permissions() & fs::perms::all; }

// A message about security.cod names the way out of a folder flashpen may
// not use: a folder of the user's own, named in BENCHDESK_PROGDIR.
std::string WithRemedy(const std::string& problem) {
    return problem + "\n\nCopy the folder \"Initial\" into a folder of your own and name that folder in "
                     "BENCHDESK_PROGDIR (see the README).";
}

// flashpen started on this machine's printer port, BENCHDESK_PARPORT naming
// `device`, with its folders in `folder`.
struct OnTheMachinesPort {
    OnTheMachinesPort(const fs::path& folder, const fs::path& device)
        : sysdir("BENCHDESK_SYSDIR", folder.string()),
          parport("BENCHDESK_PARPORT", device.string()),
          program({dialogs, ports, clock, loop, folder / "Initial", folder, warnings, {}}) {
        program.ShowStartWindow();
    }

    const testing_support::ScopedEnv sysdir;
    const testing_support::ScopedEnv parport;
    std::ostringstream warnings;
    probe::HardwarePortAtAddress ports{warnings};
    platform::ManualClock clock;
    probe::VirtualDelayLoop loop{clock, nullptr};
    testing_support::TestDialogs dialogs;
    flashpen::FlashPenProgram program;
};

// The messages of flashpen's start on this machine's printer port.
std::string StartMessagesOnTheMachinesPort(const fs::path& folder, const fs::path& device) {
    OnTheMachinesPort started(folder, device);
    std::string seen;
    for (const std::string& message : started.dialogs.Messages()) seen += message + "\n";
    return seen;
}

// "Initial" in folder, with the files that come with the program and the
// simulated PLQ chip's security.cod.
fs::path ShippedInitialIn(const fs::path& folder) {
    const fs::path initial = folder / "Initial";
    fs::create_directories(initial);
    for (const char* name : {"InitPort.csv", "CurrIspBoard.csv"})
        fs::copy_file(fs::path(FLASHPEN_INITIAL_SOURCE) / name, initial / name);
    testing_support::WriteBytes(initial / "security.cod", flashwriter_test::kPlqSecurity);
    return initial;
}

// Started from the desktop on a machine whose printer-port device is missing
// or not the user's, flashpen says at its start which device, why and what
// to do, before any run fails on it.
TEST(FlashPenStartTest, APortThatCannotBeOpenedIsToldAtStartWithTheReasonAndWhatToDo) {
    for (const testing_support::UnopenableDevice& c : testing_support::kUnopenableDevices) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder folder;
        const fs::path initial = ShippedInitialIn(folder.path());
        for (const fs::path& f : {folder.path(), initial, initial / "security.cod"}) fs::permissions(f, fs::perms::all);
        const fs::path device = folder / "parport0";
        const std::string seen = testing_support::OpenAsTheUser(
            c, device, [&] { return StartMessagesOnTheMachinesPort(folder.path(), device); });
        const testing_support::ScopedEnv sysdir("BENCHDESK_SYSDIR", folder.path().string());
        EXPECT_EQ(seen, platform::PrinterPortProblem("Cannot open parallel port " + device.string() + ": " + c.reason) +
                            "\n");
    }
}

// The descriptors of this process open on `device`.
int OpenHandlesOn(const fs::path& device) {
    int handles = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
        std::error_code unreadable;
        if (fs::read_symlink(entry.path(), unreadable) == device) ++handles;
    }
    return handles;
}

// flashpen keeps one open device for its port (two descriptors: the one
// its requests go to, and the one the programs' claim between them is taken
// on), through its start, a run's claims and the addresses applied in
// "Setting"; a device that is no parallel port refuses the claim, told with
// what to do at every press; another address without a ppdev device closes it and 378
// opens it again.
TEST(FlashPenStartTest, ThePortIsOneOpenDeviceThroughStartRunsAndAddresses) {
    testing_support::TempFolder folder;
    ShippedInitialIn(folder.path());
    const fs::path device = folder / "parport0";
    testing_support::WriteBytes(device, "");
    constexpr int kOnePort = 2;
    OnTheMachinesPort started(folder.path(), device);
    flashpen::FlashPenProgram& program = started.program;
    testing_support::TestDialogs& dialogs = started.dialogs;
    EXPECT_EQ(OpenHandlesOn(device), kOnePort);
    EXPECT_TRUE(dialogs.Messages().empty());

    program.StartWindow()->Command1->Click();
    flashpen::Form1& plq = *program.LoadedPlqWindow();
    for (int run = 0; run < 2; ++run) {
        plq.Option4->SetChecked(false);
        plq.Option4->SetChecked(true);
        EXPECT_EQ(OpenHandlesOn(device), kOnePort);
    }
    const std::string refused = platform::PrinterPortProblem("Cannot claim parallel port " + device.string() +
                                                             ": Inappropriate ioctl for device");
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>(2, refused)) << "told at every press";

    const auto apply = [&](const std::string& address) {
        program.ShowAbout();
        program.About()->Text3->SetText(address);
        program.About()->Enter_Click();
        return OpenHandlesOn(device);
    };
    EXPECT_EQ(apply("378"), kOnePort);
    EXPECT_EQ(apply("278"), 0);
    EXPECT_EQ(apply("378"), kOnePort);
}

TEST(FlashPenStartTest, FirstStartMakesInitialAndAnEmptySecurityFileAndAsksBeforeTheChooser) {
    FlashPenProgramFixture f(false);
    bool chooserShownFirst = true;
    f.dialogs.AnswerModal(ui::mrCancel, [&](ui::Form& form) {
        EXPECT_EQ(form.Caption(), "Form3");
        chooserShownFirst = f.program.StartWindow() != nullptr && f.program.StartWindow()->Visible();
        static_cast<flashpen::Form3&>(form).Command2->Click();  // "Exit"
    });
    f.program.ShowStartWindow();

    EXPECT_FALSE(chooserShownFirst);
    EXPECT_TRUE(f.program.StartWindow()->Visible());
    EXPECT_TRUE(f.trace.empty()) << "start-up touches no port";
    ASSERT_TRUE(fs::is_regular_file(f.initial / "security.cod"));
    EXPECT_EQ(fs::file_size(f.initial / "security.cod"), 0u);
    EXPECT_EQ(Permissions(f.initial / "security.cod"), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(f.Pen().SecurityCode[0], 0);
    // The calibration's count, on a clock whose delay loop turns once a
    // microsecond, is in the hidden PLQ window's page box.
    ASSERT_NE(f.program.LoadedPlqWindow(), nullptr);
    EXPECT_FALSE(f.program.LoadedPlqWindow()->Visible());
    EXPECT_EQ(f.program.LoadedPlqWindow()->Text1->PageText(), " 1000");
    EXPECT_EQ(f.program.WriterMode, flashpen::kNoWriterOpen);
    EXPECT_EQ(f.program.Timing.IicSpeed, 2);
    EXPECT_EQ(f.program.IspOperation, 3);
    EXPECT_EQ(f.Pen().HwCrc, -1);
    EXPECT_EQ(f.Pen().ImageBuf.Data[0x1234], 0xFF);
}

TEST(FlashPenStartTest, AFilledSecurityFileIsReadWithoutTheWindow) {
    FlashPenProgramFixture f;
    f.Start();
    EXPECT_TRUE(f.dialogs.Calls().empty());
    EXPECT_EQ(f.Pen().SecurityCode[0], 0x94);
    EXPECT_EQ(f.Pen().SecurityCode[4], 0x3C);
    EXPECT_EQ(f.Pen().SecurityCode[5], 0);
}

TEST(FlashPenStartTest, SecurityWindowWritesTheFileOrDeletesIt) {
    struct Case {
        std::vector<std::string> boxes;  // Text1 to Text6
        std::string file;                // bytes; "-" when deleted
        std::string message;
    };
    const std::string byteMessage = "please input two word HEX number:(00-FF)";
    const std::string countMessage = "please input two word HEX number:(01-04)";
    const std::vector<Case> cases{
        {{"94", "01", "5a", "", "", ""}, std::string("\x94\x01\x5A\x00", 4), ""},
        {{" 94 ", "02", "5A", "C3", "", ""}, std::string("\x94\x02\x5A\xC3", 4), ""},
        {{"94", "04", "5A", "C3", "3C", "11"}, std::string("\x94\x04\x5A\xC3\x3C\x11", 6), ""},
        {{"94", "05", "5A", "", "", ""}, "-", countMessage},
        {{"94", "00", "5A", "", "", ""}, "-", countMessage},
        {{"9", "01", "5A", "", "", ""}, "-", byteMessage},
        {{"ZZ", "01", "5A", "", "", ""}, "-", ""},
        {{"", "01", "5A", "", "", ""}, "-", ""},
        {{"94", "02", "5A", "", "", ""}, "-", ""},
        {{"94", "01", "5", "", "", ""}, "-", byteMessage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.boxes[0] + "/" + c.boxes[1] + "/" + c.boxes[2] + "/" + c.boxes[3]);
        FlashPenProgramFixture f(true, nullptr);
        testing_support::WriteBytes(f.initial / "security.cod", "");
        flashpen::Form3 form(f.program);
        form.Show();
        ui::Edit* boxes[] = {form.Text1, form.Text2, form.Text3, form.Text4, form.Text5, form.Text6};
        for (int i = 0; i < 6; ++i) boxes[i]->SetText(c.boxes[static_cast<size_t>(i)]);
        form.Command1->Click();
        const fs::path file = f.initial / "security.cod";
        if (c.file == "-") {
            EXPECT_FALSE(fs::exists(file));
            EXPECT_TRUE(form.Visible()) << "the window stays open with its texts";
            EXPECT_EQ(form.Text1->Text(), c.boxes[0]);
        } else {
            EXPECT_EQ(Contents(file), c.file);
            EXPECT_EQ(Permissions(file), fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_FALSE(form.Visible());
        }
        const auto messages = f.dialogs.Messages();
        EXPECT_EQ(messages, c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message});
    }
}

// A full disk: Check says why the file was not written, the file stays as
// it was (never deleted first) and the window stays open; with room, Check
// writes it.
TEST(FlashPenStartTest, ASecurityFileThatCannotBeWrittenStaysAsItWas) {
    FlashPenProgramFixture f;
    const fs::path file = f.initial / "security.cod";
    flashpen::Form3 form(f.program);
    form.Show();
    form.Text1->SetText("94");
    form.Text2->SetText("01");
    form.Text3->SetText("77");
    {
        const testing_support::FileSizeLimit disk(2);
        form.Command1->Click();
    }
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{WithRemedy("Cannot write " + file.string() + ": File too large")});
    EXPECT_EQ(Contents(file), flashwriter_test::kPlqSecurity);
    EXPECT_TRUE(form.Visible());
    for (const auto& entry : fs::directory_iterator(f.initial)) {
        EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file was left: " << entry.path();
    }

    form.Command1->Click();
    EXPECT_EQ(Contents(file), std::string("\x94\x01\x77\x00", 4));
    EXPECT_FALSE(form.Visible());
}

// A security.cod that is no file to read is told at start-up and counts as
// empty, without waiting on it (the test would hang) or reading it; the
// chooser still opens.
TEST(FlashPenStartTest, ASecurityFileThatCannotBeReadIsToldAndCountsAsEmpty) {
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a 1 GB file");
        FlashPenProgramFixture f(true, nullptr);
        const fs::path file = f.initial / "security.cod";
        if (fifo) {
            testing_support::MakeFifo(file);
        } else {
            testing_support::MakeSparseFile(file);
        }
        const testing_support::ReadMeter meter;
        f.Start();
        EXPECT_LT(meter.BytesRead(), 64 * 1024) << meter.Report();
        EXPECT_EQ(f.dialogs.Messages(),
                  std::vector<std::string>{WithRemedy(fifo ? "Cannot use " + file.string() + ": not a regular file"
                                                           : "Cannot read " + file.string() + ": larger than 1024 bytes")});
        EXPECT_EQ(f.Pen().SecurityCode[0], 0);
        EXPECT_TRUE(f.program.StartWindow()->Visible());
    }
}

// The user's own "Initial" folder where a run with sudo left a
// security.cod the user may not read: the start says so with whose it is
// and the command that gives it back, not with a copy of the folder. Run as
// root, the user is "nobody".
TEST(FlashPenStartTest, ASecurityFileARunWithSudoLeftIsToldWithTheCommandThatGivesItBack) {
    if (!testing_support::TestsRunAsRoot()) GTEST_SKIP() << testing_support::kNeedsRoot;
    FlashPenProgramFixture f;
    const fs::path file = f.initial / "security.cod";
    ASSERT_EQ(::chown(f.initial.c_str(), testing_support::kNobody, testing_support::kNobody), 0);
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    const std::string seen = testing_support::RunUnprivileged([&f] {
        f.Start();
        std::string shown;
        for (const std::string& message : f.dialogs.Messages()) shown += message + "|";
        return shown;
    });
    EXPECT_EQ(seen, "Cannot read " + file.string() + ": Permission denied\n\n" + file.string() +
                        " belongs to root, not to you (a run with sudo leaves its files so). Give it back with:\nsudo "
                        "chown " + testing_support::NobodysName() + ": " + file.string() + "|");
}

// The settings files flashpen reads that are there but cannot be read (a
// folder, a FIFO, a 1 GB file whose head would read as data) are refused
// unread: the program starts on its defaults, tells the start-up's files in
// one box with the reason and what is used instead, hardware.ini when the
// port is first opened, and leaves every file as it was.
TEST(FlashPenStartTest, SettingsFilesThatCannotBeReadAreToldOnceEachAndLeftAsTheyWere) {
    for (const auto kind : testing_support::kUnreadableKinds) {
        SCOPED_TRACE(testing_support::KindName(kind));
        FlashPenProgramFixture f;
        const testing_support::ScopedEnv systemFolder("BENCHDESK_SYSDIR", f.system.string());
        const struct {
            fs::path file;
            const char* instead;
        } files[] = {
            {f.system / "chipport.log", "the port address 0x378 is used"},
            {f.initial / "InitPort.csv", "no ISP board profiles are read"},
            {f.initial / "CurrIspBoard.csv", "board 0 is used"},
            {f.system / "hardware.ini", "the default devices are used"},
        };
        std::vector<testing_support::UnreadableFile> made;
        std::vector<std::string> lines;
        for (const auto& c : files) {
            fs::remove(c.file);
            made.push_back(testing_support::MakeUnreadableFile(c.file, kind, " 1\r\n"));
            lines.push_back("Cannot read " + c.file.string() + ": " + made.back().reason + "; " + c.instead);
        }
        const testing_support::ReadMeter meter;
        f.Start();
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{lines[0] + "\n\n" + lines[1] + "\n\n" + lines[2]});
        EXPECT_EQ(f.dialogs.Calls()[0].caption, flashpen::kProgramTitle);
        // The port at 0x378 reads hardware.ini when it is first opened.
        EXPECT_EQ(platform::ParallelPortDevice(), "/dev/parport0");
        EXPECT_EQ(f.dialogs.Messages().size(), 2u);
        EXPECT_EQ(f.dialogs.Messages().back(), lines[3]);
        // Qt's first window reads some files of its own; a read of a settings
        // file, even one stopped at its bound, takes 1 MB.
        EXPECT_LT(meter.BytesRead(), 512 * 1024) << meter.Report();

        EXPECT_TRUE(f.program.StartWindow()->Visible());
        EXPECT_EQ(f.program.Port.PortAddress, 888);
        EXPECT_EQ(f.program.Port.IspBoardCount, 0);
        EXPECT_EQ(f.program.Port.CurrIspBoard, 0);
        EXPECT_EQ(f.Pen().SecurityCode[0], 0x94) << "security.cod is read as ever";
        for (const auto& file : made) EXPECT_TRUE(file.Unchanged()) << file.path;
    }
}

// A security.cod that cannot be created is told with its path and why (a
// file where the folder "Initial" belongs, which holds for root too), that
// file is left, and the chooser still opens.
TEST(FlashPenStartTest, ASecurityFileThatCannotBeCreatedIsToldWithTheReason) {
    FlashPenProgramFixture f(false);
    testing_support::WriteBytes(f.initial, "not a folder");
    f.Start();
    EXPECT_EQ(f.dialogs.Messages(),
              std::vector<std::string>{
                  WithRemedy("Cannot create " + (f.initial / "security.cod").string() + ": Not a directory")});
    EXPECT_EQ(Contents(f.initial), "not a folder");
    EXPECT_TRUE(f.program.StartWindow()->Visible());
}

TEST(FlashPenStartTest, CheckAtFirstStartFillsTheSecurityCodes) {
    FlashPenProgramFixture f(true, nullptr);
    f.dialogs.AnswerModal(ui::mrCancel, [](ui::Form& form) {
        auto& security = static_cast<flashpen::Form3&>(form);
        security.Text1->SetText("94");
        security.Text2->SetText("01");
        security.Text3->SetText("5A");
        security.Command1->Click();
    });
    f.Start();
    EXPECT_EQ(Contents(f.initial / "security.cod"), std::string("\x94\x01\x5A\x00", 4));
    const auto& code = f.Pen().SecurityCode;
    EXPECT_EQ((std::vector<int>{code[0], code[1], code[2], code[3], code[4]}), (std::vector<int>{0x94, 1, 0x5A, 0, 0}));
}

TEST(FlashPenStartTest, ChooserKeepsAtMostOneWriterWindowOpen) {
    FlashPenProgramFixture f;
    f.Start();
    flashpen::KSX7310Write& ksx = f.OpenKsx();
    EXPECT_TRUE(ksx.Visible());
    EXPECT_EQ(f.program.WriterMode, flashpen::kKsxWriterOpen);
    f.program.StartWindow()->Command3->Click();  // already open: nothing
    EXPECT_EQ(f.program.LoadedKsxWindow(), &ksx);

    flashpen::Form1& plq = f.OpenPlq(0);
    EXPECT_TRUE(plq.Visible());
    EXPECT_EQ(f.program.LoadedKsxWindow(), nullptr) << "the KSX7310 writer was unloaded";
    EXPECT_EQ(f.program.WriterMode, flashpen::kPlqWriterOpen);
    EXPECT_TRUE(plq.Option1->Checked());
    EXPECT_EQ(f.Pen().ChipSelect, 0);

    f.program.StartWindow()->Command2->Click();  // the open window takes the other chip
    EXPECT_EQ(f.program.LoadedPlqWindow(), &plq);
    EXPECT_TRUE(plq.Option2->Checked());
    EXPECT_EQ(f.Pen().ChipSelect, 1);

    flashpen::KSX7310Write& again = f.OpenKsx();
    EXPECT_TRUE(again.Visible());
    EXPECT_EQ(f.program.LoadedPlqWindow(), nullptr);
    EXPECT_EQ(f.program.WriterMode, flashpen::kKsxWriterOpen);

    again.exit_Click();
    EXPECT_EQ(f.program.WriterMode, flashpen::kNoWriterOpen);
    // A reloaded PLQ window starts from its design: PLQ830M shown and used.
    flashpen::Form1& fresh = f.OpenPlq(0);
    EXPECT_TRUE(fresh.Option1->Checked());
    EXPECT_EQ(f.Pen().ChipSelect, 0);
}

TEST(FlashPenStartTest, ExitAndClosingTheChooserEndTheProgramWithoutTheWritersCloseHandling) {
    for (bool viaExit : {true, false}) {
        SCOPED_TRACE(viaExit);
        FlashPenProgramFixture f;
        f.Start();
        flashpen::Form1& plq = f.OpenPlq(0);
        if (viaExit) {
            f.program.StartWindow()->Command4->Click();
        } else {
            f.program.StartWindow()->Close();
        }
        EXPECT_EQ(f.ends, 1);
        EXPECT_TRUE(f.program.Ended());
        EXPECT_FALSE(plq.Visible());
        EXPECT_EQ(f.program.WriterMode, flashpen::kPlqWriterOpen) << "no writer close handler ran";
        EXPECT_TRUE(f.trace.empty()) << "no quit command was sent";
    }
}

TEST(FlashPenStartTest, SettingShowsVersionAddressAndSpeedAndAppliesThem) {
    FlashPenProgramFixture f;
    f.Start();
    f.OpenPlq(0).About_Click();
    flashpen::Form2& setting = *f.program.About();
    EXPECT_EQ(setting.Caption(), "Setting");
    EXPECT_EQ(setting.Label2->Caption(), "Version V310");
    EXPECT_EQ(setting.Text3->Text(), "378");
    EXPECT_EQ(setting.HScroll1->Position(), 2);
    EXPECT_EQ(setting.Text2->Text(), "2");

    f.program.LoadedPlqWindow()->Text1->SetPageText("x");
    const uint32_t before = f.clock.TickCount();
    setting.HScroll1->SetPosition(7);
    const uint32_t took = f.clock.TickCount() - before;
    EXPECT_EQ(f.program.Timing.IicSpeed, 7);
    EXPECT_EQ(setting.Text2->Text(), "7");
    EXPECT_GE(took, 1000u);
    EXPECT_LT(took, 2000u) << "one calibration";
    EXPECT_EQ(f.program.LoadedPlqWindow()->Text1->PageText(), " 1000");
    EXPECT_TRUE(f.trace.empty());

    setting.Text3->SetText("12345");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(setting.Text3, &release);
    EXPECT_EQ(f.dialogs.Messages().back(), "Parallel Address must be a hex number from 1 to FFFF");
    EXPECT_EQ(f.program.Port.PortAddress, 0x378);

    setting.Text3->SetText("0");
    setting.Enter->Click();
    EXPECT_EQ(f.dialogs.Messages().back(), "Parallel Address Modify is 0x378");
    EXPECT_EQ(Contents(f.system / "chipport.log"), std::string("\x03\x78", 2));
    EXPECT_FALSE(setting.Visible());
}

// The address apply is ddcprobe's: a chipport.log that cannot be written
// (a full disk) is told in the box and on standard error, and so is an
// address where no port answers (the simulated port is at 0x378 alone).
TEST(FlashPenStartTest, SettingSaysWhenTheAddressCannotBeStored) {
    FlashPenProgramFixture f;
    f.Start();
    f.OpenPlq(0).About_Click();
    flashpen::Form2& setting = *f.program.About();
    setting.Text3->SetText("278");
    {
        testing_support::FileSizeLimit fullDisk(1);
        setting.Enter->Click();
    }
    const std::string file = (f.system / "chipport.log").string();
    EXPECT_EQ(f.dialogs.Messages().back(), "Parallel Address Modify is 0x278 for this run only.\nCannot write " + file +
                                               ": File too large\n\nNo parallel port at 0x278: the port is at 0x378");
    EXPECT_EQ(f.program.Port.PortAddress, 0x278);
    EXPECT_EQ(Contents(f.system / "chipport.log"), std::string("\x03\x78", 2));
    EXPECT_NE(f.warnings.str().find("Cannot write " + file), std::string::npos);
}

TEST(FlashPenStartTest, TheSpeedIsBackToTwoAtTheNextStart) {
    FlashPenProgramFixture f;
    f.Start();
    f.program.Timing.IicSpeed = 7;
    flashpen::FlashPenProgram second{flashpen::FlashPenServices{f.dialogs, f.ports, f.clock, f.loop, f.initial,
                                                                f.system, f.warnings, [] {}}};
    second.ShowStartWindow();
    EXPECT_EQ(second.Timing.IicSpeed, 2);
}

// Every window of the program in the font a user sees, with files loaded
// and the PLQ window's ISP mode tried on a board where no chip answers.
TEST(FlashPenStartTest, EveryWindowFitsAndNamesItsControls) {
    FlashPenProgramFixture f;
    f.Start();
    flashpen::KSX7310Write& ksx = f.OpenKsx();
    const testing_support::TempFolder images("benchdesk-images");
    testing_support::WriteBytes(images / "bank1.bin", std::string(40000, '\x5A'));
    f.dialogs.AnswerOpenFile((images / "bank1.bin").string());
    ksx.Com64K->Click();
    flashpen::Form1& plq = f.OpenPlq(0);
    testing_support::WriteBytes(images / "image.bin", std::string(30000, '\x3C'));
    f.dialogs.AnswerOpenFile((images / "image.bin").string());
    plq.Command1->Click();
    plq.Option4->SetChecked(true);
    f.program.ShowAbout();
    flashpen::Form3 security(f.program);
    testing_support::WindowCheck check("flashpen");
    check.CheckOpenWindows();
}

}  // namespace
