#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "board/EdidMcuMemory.h"
#include "board/SampleEdid.h"
#include "platform/Clock.h"
#include "platform/HardwareSettings.h"
#include "platform/PortIo.h"
#include "probe/DDcToolWindow.h"
#include "probe/DdcFiles.h"
#include "probe/HelpWindow.h"
#include "probe/KeyUpEdit.h"
#include "probe/MainWindow.h"
#include "probe/ProbeProgram.h"
#include "probe/Version.h"
#include "probe/port/IicDelay.h"
#include "probe/port/PortAtAddress.h"
#include "tests/probe/PinBench.h"
#include "tests/probe/ProbeProgramBench.h"
#include "tests/support/FileContents.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDialogs.h"
#include "tests/support/UnopenableDevices.h"
#include "tests/support/UnreadFiles.h"
#include "tests/support/Unprivileged.h"
#include "ui/Button.h"
#include "ui/ComboBox.h"
#include "ui/Label.h"
#include "ui/RadioButton.h"
#include "tests/support/WindowCheck.h"

namespace probe {
namespace {

using testing_support::Contents;
using testing_support::WriteBytes;

// A program on the simulated wiring with its settings folder (empty, or
// with the files that come with the program) and its own system folder.
struct ProbeFixture : probe_test::ProbeProgramBench {
    explicit ProbeFixture(bool withShippedFiles)
        : ProbeProgramBench(withShippedFiles ? std::initializer_list<const char*>{"Initial.csv", "InitPort.csv", "new.dat"}
                                             : std::initializer_list<const char*>{}) {
        bench.bus.Attach(0xA2, &eeprom);
    }
    ~ProbeFixture() { bench.bus.Detach(0xA2); }
    ProbeProgram& Start() {
        program.ShowStartWindow();
        return program;
    }
    Form2& About() {
        program.ShowAbout();
        return *program.About();
    }
    void TypeAddress(const std::string& text) {
        Form2& form = *program.About();
        form.Text3->SetText(text);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(form.Text3, &release);
    }

    testing_support::ScriptedI2cDevice eeprom;
};

// The probe on this machine's printer port, BENCHDESK_PARPORT naming
// `device`, with its folders in `folder`: the messages of its start, then
// those of the address 0x1234 applied in "Help".
std::string MessagesOnTheMachinesPort(const std::filesystem::path& folder, const std::filesystem::path& device) {
    const testing_support::ScopedEnv sysdir("BENCHDESK_SYSDIR", folder.string());
    const testing_support::ScopedEnv parport("BENCHDESK_PARPORT", device.string());
    std::ostringstream warnings;
    HardwarePortAtAddress ports(warnings);
    platform::ManualClock clock;
    VirtualDelayLoop loop{clock, nullptr};
    testing_support::TestDialogs dialogs;
    ProbeProgram program({dialogs, ports, clock, loop, folder / "Edid Init", folder, warnings, {}, {}, {}});
    program.ShowStartWindow();
    std::string seen;
    for (const std::string& message : dialogs.Messages()) seen += "start: " + message + "\n";
    dialogs.ClearCalls();
    program.ShowAbout();
    program.About()->Text3->SetText("1234");
    program.About()->CancelButton->Click();
    for (const std::string& message : dialogs.Messages()) seen += "address: " + message + "\n";
    return seen;
}

// Started from the desktop on a machine whose printer-port device is missing
// or not the user's, the probe says at its start which device, why and what
// to do; an address applied where no port is says so too.
TEST(ProbeWindowsTest, APortThatCannotBeOpenedIsToldAtStartWithTheReasonAndWhatToDo) {
    for (const testing_support::UnopenableDevice& c : testing_support::kUnopenableDevices) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder folder;
        for (const std::filesystem::path& f : {folder.path(), folder / "Edid Init"}) {
            std::filesystem::create_directories(f);
            std::filesystem::permissions(f, std::filesystem::perms::all);
        }
        const std::filesystem::path device = folder / "parport0";
        const std::string seen =
            testing_support::OpenAsTheUser(c, device, [&] { return MessagesOnTheMachinesPort(folder.path(), device); });
        const testing_support::ScopedEnv sysdir("BENCHDESK_SYSDIR", folder.path().string());
        const testing_support::ScopedEnv parport("BENCHDESK_PARPORT", device.string());
        EXPECT_EQ(seen, "start: " +
                            platform::PrinterPortProblem("Cannot open parallel port " + device.string() + ": " +
                                                         c.reason) +
                            "\naddress: Parallel Address Modify is 0x1234\n\n" +
                            platform::NoPpdevDeviceAtBase("0x1234") + "\n");
    }
}

// The start opens the port to learn whether it can, but claims it only at
// its first use: a port another program holds would make a claim at the
// start wait, with no window shown, and would keep the other program waiting
// behind a probe that is only open. /dev/null opens and refuses every claim.
TEST(ProbeWindowsTest, TheStartOpensThePortAndClaimsItOnlyAtItsFirstUse) {
    testing_support::TempFolder folder;
    std::filesystem::create_directories(folder / "Edid Init");
    const testing_support::ScopedEnv sysdir("BENCHDESK_SYSDIR", folder.path().string());
    const testing_support::ScopedEnv parport("BENCHDESK_PARPORT", "/dev/null");
    std::ostringstream warnings;
    HardwarePortAtAddress ports(warnings);
    platform::ManualClock clock;
    VirtualDelayLoop loop{clock, nullptr};
    testing_support::TestDialogs dialogs;
    ProbeProgram program({dialogs, ports, clock, loop, folder / "Edid Init", folder.path(), warnings, {}, {}, {}});
    program.ShowStartWindow();
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{});
    EXPECT_EQ(warnings.str(), "");
    platform::PortIo* port = ports.PortAt(0x378);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->ReadPort(0x379), std::nullopt) << "the first access claims the port; /dev/null refuses";
}

TEST(ProbeWindowsTest, StartUpFromAnEmptyFolderTouchesNoPortAndWritesTheDefaults) {
    ProbeFixture f(false);
    f.bench.trace.clear();
    ProbeProgram& program = f.Start();
    EXPECT_EQ(f.bench.Count('W') + f.bench.Count('R'), 0);
    EXPECT_EQ(program.Timing.IicSpeed, 2);
    EXPECT_EQ(program.Timing.BitDelayCount, 10);
    EXPECT_EQ(Contents(f.settings / "Speed.par"), " 2\r\n");
    EXPECT_EQ(Contents(f.system / "chipport.log"), "\x03\x78");
    EXPECT_EQ(program.Port.PortAddress, 888);
    EXPECT_EQ(program.Port.IspBoardCount, 0);
    EXPECT_EQ(program.Items.KsxDebugItemLast, -1);
    EXPECT_EQ(program.StartWindow()->Caption(), "Main");
    EXPECT_TRUE(program.StartWindow()->Option3->Checked());
    EXPECT_TRUE(f.dialogs.Calls().empty());
}

// Settings files that are there but cannot be read (a folder, a FIFO —
// Speed.par a link to one, as it might be to a device —, a 1 GB file whose
// head would read as data) are refused unread, never waited on, and the
// program starts on its defaults. Started from the desktop it has no
// standard error to read, so each file is told in the window once, with the
// reason and what is used instead: the start-up's files in one box, Ddc.par
// when the writer window opens, hardware.ini when a port is first opened.
// Every file stays as it was.
TEST(ProbeWindowsTest, SettingsFilesThatCannotBeReadAreToldOnceEachAndLeftAsTheyWere) {
    for (const auto kind : testing_support::kUnreadableKinds) {
        SCOPED_TRACE(testing_support::KindName(kind));
        ProbeFixture f(false);
        const testing_support::ScopedEnv systemFolder("BENCHDESK_SYSDIR", f.system.string());
        const struct {
            std::filesystem::path file;
            const char* instead;
        } files[] = {
            {f.settings / "Speed.par", "speed 2 is used"},
            {f.settings / "Initial.csv", "the debug windows list no items"},
            {f.settings / "InitPort.csv", "no ISP board profiles are read"},
            {f.settings / "CurrIspBoard.csv", "board 0 is used"},
            {f.system / "chipport.log", "the port address 0x378 is used"},
            {f.settings / "Ddc.par", "the default write settings are used"},
            {f.system / "hardware.ini", "the default devices are used"},
        };
        std::vector<testing_support::UnreadableFile> made;
        std::vector<std::string> lines;
        for (const auto& c : files) {
            if (kind == testing_support::UnreadableKind::Fifo && c.file.filename() == "Speed.par") {
                testing_support::MakeFifo(f.folder / "speed-fifo");
                std::filesystem::create_symlink(f.folder / "speed-fifo", c.file);
                made.push_back({c.file, "not a regular file"});
            } else {
                made.push_back(testing_support::MakeUnreadableFile(c.file, kind, " 7\r\n"));
            }
            lines.push_back("Cannot read " + c.file.string() + ": " + made.back().reason + "; " + c.instead);
        }
        const testing_support::ReadMeter meter;
        ProbeProgram& program = f.Start();
        std::string atStart = lines[0];
        for (size_t i = 1; i < 5; ++i) atStart += "\n\n" + lines[i];
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{atStart});
        EXPECT_EQ(f.dialogs.Calls()[0].caption, probe::kProgramTitle);
        program.StartWindow()->Command1->Click();
        ASSERT_NE(program.WorkingWindow(), nullptr);
        EXPECT_EQ(program.WorkingWindow()->Caption(), "Ddc Write Tool");
        // The supply switch's COM1 and the port at 0x378 read hardware.ini.
        EXPECT_EQ(platform::SerialDeviceForCom(1), "/dev/ttyS0");
        EXPECT_EQ(platform::ParallelPortDevice(), "/dev/parport0");
        EXPECT_EQ(f.dialogs.Messages().size(), 3u);
        EXPECT_EQ(f.dialogs.Messages().at(1), lines[5]);
        EXPECT_EQ(f.dialogs.Messages().at(2), lines[6]);
        // Qt's first window reads some files of its own; a read of a settings
        // file, even one stopped at its bound, takes 1 MB.
        EXPECT_LT(meter.BytesRead(), 512 * 1024) << meter.Report();

        EXPECT_EQ(program.Timing.IicSpeed, 2);
        EXPECT_EQ(program.Port.IspBoardCount, 0);
        EXPECT_EQ(program.Port.CurrIspBoard, 0);
        EXPECT_EQ(program.Port.PortAddress, 888);
        EXPECT_EQ(program.Items.KsxDebugItemLast, -1);
        EXPECT_EQ(DdcParText(program.Ddc.Params), DdcParText(DdcParams{}));
        for (size_t i = 0; i + 1 < made.size(); ++i) {
            EXPECT_NE(f.warnings.str().find(lines[i] + "\n"), std::string::npos) << lines[i] << "\n" << f.warnings.str();
        }
        for (const auto& file : made) EXPECT_TRUE(file.Unchanged()) << file.path;
        if (kind == testing_support::UnreadableKind::Fifo) {
            EXPECT_TRUE(std::filesystem::is_symlink(made[0].path));
        }
    }
}

TEST(ProbeWindowsTest, EnterOpensTheChosenWindowAndClosingItEndsTheProgram) {
    const struct {
        ui::RadioButton* Main::*option;
        const char* caption;
    } cases[] = {{nullptr, "Ddc Write Tool"}, {&Main::Option1, "Debug PLQ830 PLQ840"}, {&Main::Option2, "Debug KSX7310"}};
    for (const auto& c : cases) {
        ProbeFixture f(true);
        Main& main = *f.Start().StartWindow();
        if (c.option != nullptr) (main.*c.option)->SetChecked(true);
        main.Command1->Click();
        ASSERT_NE(f.program.WorkingWindow(), nullptr);
        EXPECT_EQ(f.program.WorkingWindow()->Caption(), c.caption);
        EXPECT_TRUE(f.program.WorkingWindow()->Visible());
        EXPECT_FALSE(main.Visible());
        EXPECT_EQ(f.ends, 0);
        f.program.WorkingWindow()->Close();
        EXPECT_EQ(f.ends, 1);
    }
    ProbeFixture f(true);
    f.Start().StartWindow()->Command2->Click();
    EXPECT_EQ(f.ends, 1);
    ProbeFixture closed(true);
    closed.Start().StartWindow()->Close();
    EXPECT_EQ(closed.ends, 1);
}

TEST(ProbeWindowsTest, ShippedFilesWireTheSimulatedBoardAsBoardZero) {
    ProbeFixture f(true);
    ProbeProgram& program = f.Start();
    EXPECT_EQ(program.Items.InitVersion, "BD-1.00");
    EXPECT_EQ(program.Items.KsxDebugItemLast, 3);
    EXPECT_EQ(program.Items.PlqDebugItemLast, 2);
    ASSERT_EQ(program.Port.IspBoardCount, 2);
    f.bench.slave.readValue = 0x42;
    EXPECT_EQ(program.Master.IicRead(0xA1, 0x05, 1), 0);
    EXPECT_EQ(f.bench.bus.LogText(), "S @A0+ 05+ Sr @A1+ r42- P");
    EXPECT_EQ(f.bench.bus.ProtocolErrors(), 0);
}

TEST(ProbeWindowsTest, HelpShowsVersionBoardsSpeedAndAddress) {
    ProbeFixture f(true);
    WriteBytes(f.settings / "CurrIspBoard.csv", " 1\r\n");
    f.Start();
    Form2& help = f.About();
    EXPECT_EQ(help.Caption(), "Help");
    EXPECT_EQ(help.VersionText(), "V380");
    EXPECT_EQ(help.Label2->text().toStdString(), "Version V380");
    EXPECT_EQ(help.Label3->text().toStdString(), "Date : 2007/12/20");
    EXPECT_EQ(help.Label6->text().toStdString(), "Software Init Ver:BD-1.00");
    EXPECT_EQ(help.Combo1->Items(), (std::vector<std::string>{"Bench adapter", "Inverting adapter"}));
    EXPECT_EQ(help.Combo1->ItemIndex(), 1);
    EXPECT_EQ(help.Combo1->Text(), "Inverting adapter");
    EXPECT_EQ(help.IicSpeed->text().toStdString(), "2");
    EXPECT_EQ(help.Text3->Text(), "378");
    EXPECT_TRUE(help.Visible());
}

TEST(ProbeWindowsTest, AddressBoxAppliesOnEnterAndClose) {
    const struct {
        const char* typed;
        bool close;
        const char* message;
        int32_t address;
        std::string file;
        const char* boxAfter;
        bool open;
    } cases[] = {
        {"0", false, "Parallel Address Modify is 0x378", 888, std::string("\x03\x78", 2), "378", true},
        {" ", false, "Parallel Address Modify is 0x378", 888, std::string("\x03\x78", 2), "378", true},
        {"278", true, "Parallel Address Modify is 0x278", 0x278, std::string("\x02\x78", 2), "278", false},
        {"3bc", false, "Parallel Address Modify is 0x3BC", 0x3BC, std::string("\x03\xBC", 2), "3bc", true},
        {"10000", false, "Parallel Address must be a hex number from 1 to FFFF", 0x2BC,
         std::string("\x02\xBC", 2), "10000", true},
        {"x1", true, "Parallel Address must be a hex number from 1 to FFFF", 0x2BC, std::string("\x02\xBC", 2),
         "x1", true},
    };
    for (const auto& c : cases) {
        ProbeFixture f(true);
        WriteBytes(f.system / "chipport.log", std::string("\x02\xBC", 2));
        f.Start();
        Form2& help = f.About();
        if (c.close) {
            help.Text3->SetText(c.typed);
            help.CancelButton->Click();
        } else {
            f.TypeAddress(c.typed);
        }
        EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{c.message}) << c.typed;
        EXPECT_EQ(f.program.Port.PortAddress, c.address) << c.typed;
        EXPECT_EQ(Contents(f.system / "chipport.log"), c.file) << c.typed;
        EXPECT_EQ(help.Text3->Text(), c.boxAfter) << c.typed;
        EXPECT_EQ(help.Visible(), c.open) << c.typed;
    }
}

// chipport.log cannot be written (the disk is full): the address holds for
// the run, and the box and standard error say that it was not stored.
TEST(ProbeWindowsTest, AnAddressThatCannotBeStoredIsToldAndHoldsForTheRun) {
    ProbeFixture f(true);
    WriteBytes(f.system / "chipport.log", std::string("\x02\xBC", 2));
    f.Start();
    f.About();
    {
        testing_support::FileSizeLimit fullDisk(1);
        f.TypeAddress("278");
    }
    const std::string file = (f.system / "chipport.log").string();
    EXPECT_EQ(f.dialogs.Messages(), std::vector<std::string>{"Parallel Address Modify is 0x278 for this run only.\n"
                                                             "Cannot write " + file + ": File too large"});
    EXPECT_EQ(f.program.Port.PortAddress, 0x278);
    EXPECT_EQ(Contents(f.system / "chipport.log"), std::string("\x02\xBC", 2));
    EXPECT_NE(f.warnings.str().find("Cannot write " + file + ": File too large (BENCHDESK_SYSDIR"), std::string::npos)
        << f.warnings.str();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(f.system), std::filesystem::directory_iterator()), 1)
        << "no temporary file is left";
}

TEST(ProbeWindowsTest, SpeedStepsStopAtTheEndsAndRewriteTheFile) {
    const struct {
        const char* file;
        bool up;
        int16_t speed;
        const char* after;
    } cases[] = {{" 0", false, 0, " 0\r\n"}, {" 10", true, 10, " 10\r\n"}, {" 4", true, 5, " 5\r\n"},
                 {" 4", false, 3, " 3\r\n"}};
    for (const auto& c : cases) {
        ProbeFixture f(true);
        WriteBytes(f.settings / "Speed.par", c.file);
        f.Start();
        Form2& help = f.About();
        (c.up ? help.Command2 : help.Command1)->Click();
        EXPECT_EQ(f.program.Timing.IicSpeed, c.speed);
        EXPECT_EQ(f.program.Timing.BitDelayCount, 5 * c.speed);
        EXPECT_EQ(help.IicSpeed->text().toStdString(), std::to_string(c.speed));
        EXPECT_EQ(Contents(f.settings / "Speed.par"), c.after);
        EXPECT_TRUE(help.Command1->isEnabled() && help.Command2->isEnabled());
    }
}

TEST(ProbeWindowsTest, ChoosingAnotherBoardStoresItForTheNextStart) {
    ProbeFixture f(true);
    f.Start();
    Form2& help = f.About();
    help.Combo1->SetItemIndex(0);
    emit help.Combo1->activated(0);
    EXPECT_EQ(Contents(f.settings / "CurrIspBoard.csv"), "<missing>");
    help.Combo1->SetItemIndex(1);
    emit help.Combo1->activated(1);
    EXPECT_EQ(f.program.Port.CurrIspBoard, 1);
    EXPECT_EQ(Contents(f.settings / "CurrIspBoard.csv"), " 1\r\n");

    ProbeFixture next(true);
    std::filesystem::copy_file(f.settings / "CurrIspBoard.csv", next.settings / "CurrIspBoard.csv");
    next.Start();
    EXPECT_EQ(next.program.Port.CurrIspBoard, 1);
}

// "Edid Init" cannot be written, as an installed program's folder for any
// user but root (here a file stands in its place, which fails for root too):
// the program runs on its defaults; a program started from the desktop has
// no standard error to read, so the first save that fails is told once in
// a box, with the remedy, and each one on the warnings.
TEST(ProbeWindowsTest, ASettingsFolderThatCannotBeWrittenIsToldOnceInTheWindow) {
    ProbeFixture f(false);
    std::filesystem::remove(f.settings);
    WriteBytes(f.settings, "");
    f.Start();
    const std::string speedPar = "Cannot write " + (f.settings / "Speed.par").string();
    ASSERT_EQ(f.dialogs.Messages().size(), 1u);
    EXPECT_EQ(f.dialogs.Messages()[0].rfind(speedPar + ": ", 0), 0u) << f.dialogs.Messages()[0];
    EXPECT_NE(f.dialogs.Messages()[0].find("\n\nThe settings are not kept after this run. Copy the folder \"Edid "
                                           "Init\" into a folder of your own and name that folder in "
                                           "BENCHDESK_PROGDIR (see the README)."),
              std::string::npos)
        << f.dialogs.Messages()[0];
    EXPECT_EQ(f.dialogs.Calls()[0].caption, probe::kProgramTitle);

    // Ddc.par at the writer's start and Speed.par after a step: warnings only.
    f.program.StartWindow()->Command1->Click();
    ASSERT_NE(f.program.WorkingWindow(), nullptr);
    f.About().Command2->Click();
    EXPECT_EQ(f.program.Timing.IicSpeed, 3);
    EXPECT_EQ(f.dialogs.Messages().size(), 1u);
    std::istringstream lines(f.warnings.str());
    std::vector<std::string> told;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("BENCHDESK_PROGDIR") != std::string::npos) told.push_back(line.substr(0, line.find(": ")));
    }
    EXPECT_EQ(told, (std::vector<std::string>{speedPar, "Cannot write " + (f.settings / "Ddc.par").string(), speedPar}))
        << f.warnings.str();
}

// A root-owned install used by another user (run as root, the program runs
// as "nobody"): "Edid Init" and the files shipped in it are root's, the
// system folder is the user's own. The program starts on what it may read,
// and its window tells once that the settings are not kept, with the
// reason and the remedy; the install stays as it was.
TEST(ProbeWindowsTest, ARootOwnedInstallUsedByAnotherUserTellsInTheWindowThatItsSettingsAreNotKept) {
    ProbeFixture f(true);
    std::filesystem::permissions(f.system, std::filesystem::perms::all);
    testing_support::KeepFromWriting(f.settings);
    const std::string speedPar = "Cannot write " + (f.settings / "Speed.par").string() +
                                 ": cannot create a temporary file in its folder: Permission denied";
    const std::string seen = testing_support::RunUnprivileged([&f] {
        f.Start();
        std::string shown = f.program.StartWindow()->Visible() ? "shown" : "not shown";
        for (const auto& call : f.dialogs.Calls()) {
            if (call.kind == ui::DialogKind::MessageBox) shown += "\n|" + call.caption + "|" + call.text;
        }
        return shown;
    });
    EXPECT_EQ(seen, "shown\n|" + std::string(probe::kProgramTitle) + "|" + speedPar +
                        "\n\nThe settings are not kept after this run. Copy the folder \"Edid Init\" into a folder of "
                        "your own and name that folder in BENCHDESK_PROGDIR (see the README).");
    EXPECT_FALSE(std::filesystem::exists(f.settings / "Speed.par"));
}

TEST(ProbeWindowsTest, TheEdidWritersMessagesGoToItsDialogs) {
    ProbeFixture f(true);
    f.Start().StartWindow()->Command1->Click();
    f.dialogs.ClearCalls();
    f.program.Ddc.DdcImage.fill(0);
    f.program.Ddc.DdcImage[0] = 0xE6;
    f.program.Ddc.Check_Sum_128();
    EXPECT_EQ(f.dialogs.Messages(),
              std::vector<std::string>{"DDC Data CheckSum Error,Modify Error Value from0x0 to Right Value 0x1A"});
}

}  // namespace
// Every window of the program in the font a user sees: the start window and
// its settings window, then each working window in a run of its own (the
// DDC tool after reading a monitor's 256-byte EDID, which opens the HDMI
// window too).
TEST(ProbeWindowsTest, EveryWindowFitsAndNamesItsControls) {
    testing_support::WindowCheck check("ddcprobe");
    for (ui::RadioButton* Main::*option : {static_cast<ui::RadioButton* Main::*>(nullptr), &Main::Option1, &Main::Option2}) {
        ProbeFixture f(true);
        board::EdidMcuMemory monitor;
        const auto& sample = board::SampleEdid();
        std::copy(sample.begin(), sample.end(), monitor.Data().begin());
        f.bench.bus.Detach(0xA0);
        f.bench.bus.Attach(0xA0, &monitor);
        Main& main = *f.Start().StartWindow();
        if (option == nullptr) {
            f.program.ShowAbout();
            check.CheckOpenWindows();
            f.program.About()->Hide();
        }
        if (option != nullptr) (main.*option)->SetChecked(true);
        main.Command1->Click();
        ASSERT_NE(f.program.WorkingWindow(), nullptr);
        if (auto* tool = dynamic_cast<DDcTool*>(f.program.WorkingWindow())) tool->smReadHDMIDdc_Click();
        check.CheckOpenWindows();
    }
}

}  // namespace probe
