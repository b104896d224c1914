// vexbench on a printer port that other programs share (the simulated
// board's port, claimed as a ppdev port is between processes): an action
// while another program holds the port is told within a few seconds and
// sends nothing, and works once the port is let go; an ISP run keeps one
// claim from its first step to its last. On RS-232 with no printer port on
// the machine, a page Read that came by frames raises no printer-port box;
// an action that needs the port still gets it. A refused action says only
// that; one refused part-way (a script) says what went out.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AdvancedSettingsWindow.h"
#include "bench/ControlRegisterPage.h"
#include "bench/MainWindow.h"
#include "bench/TimingControlPage.h"
#include "isp/SerialFlashWindow.h"
#include "link/LinkKind.h"
#include "board/PrinterPortWiring.h"
#include "platform/LockFileClaim.h"
#include "platform/SharedPort.h"
#include "tools/DebugMessagePage.h"
#include "bench/PageFiles.h"
#include "bench/ReadingMessageWindow.h"
#include "tests/bench/MainWindowBench.h"
#include "tests/support/ClaimBounds.h"
#include "tests/support/FileContents.h"
#include "tests/support/LinkFailures.h"
#include "tests/support/PortHolder.h"
#include "tests/support/SpawnedProgram.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDialogs.h"
#include "tools/DccPage.h"
#include "tools/DitherPage.h"
#include "tools/GammaPage.h"
#include "tools/HdcpPage.h"
#include "tools/ManualPhaseWindow.h"
#include "tools/OdPage.h"
#include "tools/OsdPage.h"
#include "tools/PhaseSearchPage.h"
#include "ui/ScriptedDialogs.h"
#include "ui/UserInput.h"
#include "tests/support/Unprivileged.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Label.h"
#include "ui/Panel.h"
#include "ui/RadioGroup.h"
#include "ui/StringGrid.h"

namespace port_claim {

using testing_support::MainWindowBench;
using Events = std::vector<std::string>;

// The bench with its printer port shared through a lock file of its own, as
// the program shares it with the other programs on the simulated board; the
// claims it makes, as the port sees them, and their bounds.
struct SharedBench : MainWindowBench {
    // shownBy: the program's dialogs in place of the bench's scripted ones.
    explicit SharedBench(ui::ScriptedDialogs* shownBy = nullptr, int model = 1)
        : MainWindowBench(model, shownBy,
                          [](platform::PortIo& wiring) { return std::make_shared<testing_support::ClaimBounds>(wiring); }),
          shown(shownBy != nullptr ? *shownBy : dialogs) {
        board.printerPort.ShareClaimsThrough(lockFile);
        board.printerPort.SetClaimObserver([this](const std::string& event, int writes) {
            claims.push_back(event == "released" ? event + " " + std::to_string(writes) : event);
        });
    }

    vex::ControlRegisterPage& Page() { return *Main().controlRegister; }
    std::vector<std::string> Boxes() {
        std::vector<std::string> boxes;
        for (const ui::DialogCall& call : shown.Calls()) {
            const bool fileDialog = call.kind == ui::DialogKind::OpenFile || call.kind == ui::DialogKind::SaveFile;
            if (!fileDialog) boxes.push_back("[" + call.caption + "] " + call.text);
        }
        return boxes;
    }
    // The busy notice as the port's box shows it.
    static std::string Busy(platform::SentBefore sent = platform::SentBefore::Nothing) {
        return "[Printer Port] " + platform::PrinterPortBusy("of the simulated board", sent);
    }
    // A script file the Open button runs.
    void RunScript(const std::string& text) {
        const std::filesystem::path script = folder / "run.pro";
        testing_support::WriteBytes(script, text);
        shown.AnswerOpenFile(script.string(), vex::PageFiles::kScriptFilter);
        Main().tlOpen->Click();
    }

    ui::ScriptedDialogs& shown;

    testing_support::TempFolder folder;
    std::filesystem::path lockFile = folder / "simulated-printer-port.lock";
    Events claims;
    // The bounds of the claims asked for.
    const std::vector<std::chrono::milliseconds>& ClaimBoundsAsked() const {
        return static_cast<const testing_support::ClaimBounds&>(*port).bounds;
    }
};

TEST(PrinterPortClaim, AReadWhileAnotherProgramHoldsThePortIsToldWithinTheBoundSendsNothingAndWorksOnceLetGo) {
    SharedBench b;
    testing_support::PortHolder other(b.lockFile);
    ASSERT_TRUE(other.Holding());
    const int writesBefore = b.board.printerPort.PortWrites();

    const auto start = std::chrono::steady_clock::now();
    b.Page().bbRead->Click();
    const auto waited = std::chrono::steady_clock::now() - start;

    EXPECT_EQ(b.Boxes(), std::vector<std::string>{"[Printer Port] " + platform::PrinterPortBusy("of the simulated board")});
    EXPECT_EQ(b.Page().lbStatus->Caption(), "  Read failed");
    EXPECT_TRUE(b.Page().bbRead->Enabled()) << "the window is left as after any failed Read";
    EXPECT_EQ(b.board.printerPort.PortWrites(), writesBefore) << "nothing sent";
    EXPECT_TRUE(b.board.pcBus.Log().empty());
    EXPECT_TRUE(b.claims.empty());
    // One whole bound for the action and no claim after its refusal: told
    // at the bound, not after a bound for each of its steps.
    EXPECT_GE(waited, platform::SharedPort::kClaimBound);
    EXPECT_EQ(b.ClaimBoundsAsked(), std::vector<std::chrono::milliseconds>{platform::SharedPort::kClaimBound});

    other.Release();
    b.ClearLogs();
    b.Page().bbRead->Click();
    EXPECT_EQ(b.Boxes(), std::vector<std::string>{});
    EXPECT_EQ(b.Page().lbStatus->Caption(), "  O.K.");
    // Each hold of the bus is one claim, released after it: the halt, the
    // model detection and the page read.
    EXPECT_EQ(b.claims.size(), 6u);
    for (size_t i = 0; i < b.claims.size(); ++i) EXPECT_EQ(b.claims[i].rfind(i % 2 == 0 ? "claimed" : "released", 0), 0u);
    EXPECT_EQ(b.board.printerPort.UnclaimedAccesses(), 0);
}

// Every user action waits the whole bound and is told on its own, whether
// it starts as a click (Read) or as a key in a cell (Enter): the Enter after
// a Read that was told is not cut to a quick try and left unsaid.
TEST(PrinterPortClaim, EachActionWhileAnotherProgramHoldsThePortIsToldOnceClickOrKey) {
    SharedBench b;
    b.Page().bbRead->Click();
    ASSERT_EQ(b.Page().lbStatus->Caption(), "  O.K.");
    testing_support::PortHolder other(b.lockFile);
    ASSERT_TRUE(other.Holding());
    b.ClearLogs();
    const std::string busy = "[Printer Port] " + platform::PrinterPortBusy("of the simulated board");

    b.Page().bbRead->Click();
    EXPECT_EQ(b.Boxes(), std::vector<std::string>{busy});

    b.ClearLogs();
    const auto start = std::chrono::steady_clock::now();
    ui::StringGrid& grid = *b.Page().sgCR;
    grid.ClickCell(0x31 % 16 + 1, 0x31 / 16 + 1);
    grid.TypeText("A5\r");
    EXPECT_GE(std::chrono::steady_clock::now() - start, platform::SharedPort::kClaimBound);
    EXPECT_EQ(b.Boxes(), std::vector<std::string>{busy});
    EXPECT_EQ(b.Page().lbStatus->Caption(), "  Write failed");
    EXPECT_TRUE(b.board.pcBus.Log().empty()) << "nothing sent";
}

// The serial-flash run's steps are many holds of the bus: the run keeps the
// claim its first step made until its last, so no other program's byte can
// come between them.
TEST(PrinterPortClaim, AnIspRunKeepsOneClaimFromItsFirstStepToItsLast) {
    SharedBench b;
    // No monitor restarts after the run: its claims are its own.
    b.Main().debugMessage->chkbAutoStart->SetChecked(false);
    vex::TfISP_Form& w = *b.app.fISP_Form;
    b.app.fAdvancedSettingForm->UseHotKey->SetChecked(true);
    w.Show();
    for (int bank = 0; bank < 8; ++bank) w.chkBk[bank]->SetChecked(false);
    const int writesBefore = b.board.printerPort.PortWrites();
    b.app.fConfigForm->OnHotKey();
    ASSERT_EQ(w.PassNg->Caption(), "PASS");
    const int written = b.board.printerPort.PortWrites() - writesBefore;
    EXPECT_GT(written, 0);
    EXPECT_EQ(b.claims, (Events{"claimed", "released " + std::to_string(written)}));
    EXPECT_EQ(b.board.printerPort.UnclaimedAccesses(), 0);
}

// A laptop with a USB serial adapter and no printer port: the page comes by
// frames, and the steps that go the printer-port way on RS-232 (the Read's
// model detection, register 0x52, the page register, a window's halt and
// link check before frames) are not the action's to fail or to tell. An
// action that needs the port is told.
TEST(PrinterPortClaim, OnRs232WithoutAPrinterPortAReadIsOkWithoutAPortBoxAndGetTypeIsTold) {
    MainWindowBench b(9);
    const std::string unopened = "Cannot open parallel port /dev/parport0: No such file or directory";
    b.app.link.SetPortUnopened(unopened);
    b.board.SetLinkConnected(board::SimBoard::Link::PrinterPort, false);
    b.app.fConfigForm->rgCom->SetItemIndex(vex::kCommRs232);
    b.app.fConfigForm->ButtonConfigurationClick();
    vex::ControlRegisterPage& page = *b.Main().controlRegister;
    page.Timinginfo->SetChecked(false);
    b.board.scaler.Set(0x31, 0x5A);
    for (int read = 1; read <= 2; ++read) {
        b.ClearLogs();
        page.bbRead->Click();
        EXPECT_EQ(page.lbStatus->Caption(), "  O.K.") << read;
        EXPECT_EQ(page.sgCR->Cells(2, 4), "5A") << read;
        EXPECT_TRUE(b.dialogs.Calls().empty()) << read;
    }
    // The Timing Control tab halts and checks over the printer port before
    // reading its control bytes by frames.
    b.Main().timingControl->bbTCON->Click();
    EXPECT_TRUE(b.dialogs.Calls().empty());
    EXPECT_FALSE(b.board.serialPeer.ReceivedFrames().empty());
    b.ClearLogs();
    page.gettype->Click();
    ASSERT_EQ(b.dialogs.Calls().size(), 2u);
    EXPECT_EQ(b.dialogs.Calls()[0].caption, "Printer Port");
    EXPECT_EQ(b.dialogs.Calls()[0].text, platform::PrinterPortProblem(unopened));
}

// The helper of the test below, a process of its own that the test starts
// as another user: vexbench on the simulated board, its port shared as the
// program shares it; reads a page twice and writes what it saw to
// $BENCHDESK_TEST_SEEN: the status after each Read, the boxes, and whether
// another program of the user holding the lock keeps the port from it.
TEST(PrinterPortClaimAsAnotherUser, ReadsAPageTwice) {
    const char* seen = std::getenv("BENCHDESK_TEST_SEEN");
    if (seen == nullptr) GTEST_SKIP() << "started only by PrinterPortClaim.TheSimulatedPortAnswersAnotherUser...";
    MainWindowBench b;
    b.board.printerPort.ShareClaimsWithThisUsersPrograms();  // as the program's start does
    vex::ControlRegisterPage& page = *b.Main().controlRegister;
    std::string result;
    for (int read = 0; read < 2; ++read) {
        page.bbRead->Click();
        result += page.lbStatus->Caption() + "|";
    }
    for (const std::string& message : b.dialogs.Messages()) result += "box: " + message + "|";
    if (const auto lock = board::PrinterPortWiring::ProgramsLockFile()) {
        platform::LockFileClaim other(*lock);
        const bool held = other.Claim(std::chrono::milliseconds(1000)).Granted();
        const bool kept = b.board.printerPort.Claim(std::chrono::milliseconds(50)).outcome ==
                          platform::PortClaimResult::Outcome::Busy;
        struct stat status {};
        const bool own = ::stat(lock->c_str(), &status) == 0 && status.st_uid == ::geteuid();
        result += (held && kept ? "met at " : "not met at ") + lock->string() + (own ? "" : " (not the user's)");
    }
    testing_support::WriteBytes(seen, result);
}

// The simulated board's port as another user runs vexbench (the tests run
// as root; the program runs as "nobody"), the system folder of its
// environment root's: with no session folder (ssh, cron, sudo -u), another
// user's (su without "-"), or a lock folder or file a program run as root
// left, the port is shared through a lock of the user's own and a page Read
// is "  O.K."; where no lock can be had at all, the port answers for the
// program alone, said once on standard error, and the Read is "  O.K." all
// the same. No printer-port box either way.
TEST(PrinterPortClaim, TheSimulatedPortAnswersAnotherUserWhateverLockItFinds) {
    namespace fs = std::filesystem;
    using namespace std::chrono_literals;
    if (::geteuid() != 0) GTEST_SKIP() << "another user needs root to play";
    using testing_support::kNobody;
    const std::string fallback = "tmp/runtime-" + testing_support::NobodysName();
    const std::string lockName = "/benchdesk/simulated-printer-port.lock";
    const struct {
        const char* name;
        bool session;  // XDG_RUNTIME_DIR set to "run"
        // Made by root before the program starts, as the user's own but
        // rootMade, which stays root's.
        std::vector<std::string> made;
        std::string rootMade;
        std::string lock;  // where the programs meet; empty: no lock
    } cases[] = {
        {"no session folder", false, {}, "", fallback + lockName},
        {"another user's session folder", true, {"run"}, "run", fallback + lockName},
        {"a lock folder made by root", true, {"run", "run/benchdesk"}, "run/benchdesk", fallback + lockName},
        {"a lock file made by root", true, {"run", "run/benchdesk", "run" + lockName}, "run" + lockName,
         "run" + lockName},
        {"no lock to be had", false, {fallback}, fallback, ""},
    };
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempFolder scratch;
        fs::create_directories(scratch / "tmp");
        fs::create_directories(scratch / "out");
        fs::permissions(scratch / "tmp", fs::perms::all | fs::perms::sticky_bit);
        fs::permissions(scratch / "out", fs::perms::all);
        for (const std::string& made : c.made) {
            const fs::path path = scratch / made;
            if (made.ends_with(".lock")) {
                testing_support::WriteBytes(path, "");
            } else {
                fs::create_directory(path);
            }
            const uid_t owner = made == c.rootMade ? 0 : kNobody;
            ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
            fs::permissions(path, made.ends_with(".lock") ? fs::perms::owner_read | fs::perms::owner_write
                                                          : fs::perms::owner_all);
        }
        const fs::path seen = scratch / "out" / "seen";
        const fs::path errors = scratch / "out" / "errors";
        const pid_t helper = testing_support::Spawn(
            testing_support::kSetpriv, testing_support::AsNobody({self, "--gtest_filter=PrinterPortClaimAsAnotherUser.*"}),
            {{"BENCHDESK_TEST_SEEN", seen.string()},
             {"XDG_RUNTIME_DIR", c.session ? std::optional((scratch / "run").string()) : std::nullopt},
             {"TMPDIR", (scratch / "tmp").string()},
             {"BENCHDESK_SYSDIR", scratch.path().string()},  // root's
             {"QT_QPA_PLATFORM", "offscreen"}},
            errors);
        ASSERT_GT(helper, 0);
        int status = -1;
        if (!testing_support::WaitFor([&] { return ::waitpid(helper, &status, WNOHANG) == helper; }, 120s)) {
            ::kill(helper, SIGKILL);
            ::waitpid(helper, &status, 0);
        }
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;

        EXPECT_EQ(testing_support::Contents(seen),
                  "  O.K.|  O.K.|" + (c.lock.empty() ? std::string() : "met at " + (scratch / c.lock).string()));
        const std::string said = testing_support::Contents(errors);
        const size_t first = said.find("simulated board: ");
        if (c.lock.empty()) {
            EXPECT_NE(said.find("the port answers for this program alone"), std::string::npos) << said;
            EXPECT_EQ(said.find("simulated board: ", first + 1), std::string::npos) << "said once\n" << said;
        } else {
            EXPECT_EQ(first, std::string::npos) << said;
        }
    }
}

// A register script runs each record as one bus operation, so another
// program may take the port between two of them. Refused at its first
// record nothing was sent, and the port's box says only that; refused at its
// third, the box says the earlier steps went out, and the script names where
// it stopped and the two lines that were sent.
TEST(PrinterPortClaim, AScriptRefusedPartWaySaysWhereItStoppedAndThatItsEarlierLinesWereSent) {
    const std::string script =
        "*/\n_SET, 0x01, _N, 0x10, 0x11,\n_SET, 0x01, _N, 0x11, 0x22,\n_SET, 0x01, _N, 0x12, 0x33,\n_END,";
    using Writes = std::vector<std::pair<uint8_t, uint8_t>>;
    for (const bool atThirdLine : {false, true}) {
        SCOPED_TRACE(atThirdLine ? "taken after the second line" : "held from the start");
        SharedBench b;
        std::optional<testing_support::PortHolder> other;
        // The other program takes the port once the second line's operation
        // has let it go.
        testing_support::FaultOnWrite takeThePort(b.board, 0x11, std::nullopt, [&] {
            b.app.link.BusMutex().AfterRelease([&] { other.emplace(b.lockFile); });
        });
        if (!atThirdLine) other.emplace(b.lockFile);
        const size_t mark = b.board.scaler.Writes().size();
        b.RunScript(script);
        ASSERT_TRUE(other && other->Holding());
        const auto& all = b.board.scaler.Writes();
        const Writes written(all.begin() + static_cast<long>(mark), all.end());
        if (atThirdLine) {
            EXPECT_EQ(b.Boxes(), (std::vector<std::string>{
                                     SharedBench::Busy(platform::SentBefore::EarlierSteps),
                                     "[error] Line 4: the printer port is in use by another program, so the script "
                                     "stopped there. The 2 lines before it (lines 2 to 3) were sent."}));
            EXPECT_EQ(written, (Writes{{0x10, 0x11}, {0x11, 0x22}}));
        } else {
            EXPECT_EQ(b.Boxes(), std::vector<std::string>{SharedBench::Busy()});
            EXPECT_EQ(written, Writes{});
        }
    }
}

// Scripted dialogs that note what the IIC Device tab's status shows as each
// message box opens.
struct StatusNotingDialogs : ui::ScriptedDialogs {
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
        if (status) statusAtBoxes.push_back(status());
        return ui::ScriptedDialogs::MessageBox(text, caption, flags);
    }
    std::function<std::string()> status;
    std::vector<std::string> statusAtBoxes;
};
struct StatusNotingBench : private StatusNotingDialogs, SharedBench {
    StatusNotingBench() : SharedBench(this) {}
    StatusNotingDialogs& Noting() { return *this; }
};

// A direct-mode Write or Enter while another program holds the port sent
// nothing: the port's box alone tells it (no "the device did not take the
// bytes"), opened while the tab says it writes, not under the "  O.K." of
// the mode switch before it; the cells keep what the read showed.
TEST(PrinterPortClaim, ADirectModeWriteRefusedShowsTheBusyNoticeOnly) {
    for (const bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "Enter" : "Write");
        StatusNotingBench b;
        b.PickTab(vex::TfMainForm::kTabIicDevice);
        vex::IicDevicePage& tab = *b.Main().iicDevice;
        tab.rgDevice->SetItemIndex(vex::IicDevicePage::kDirectModeOne);
        ASSERT_EQ(tab.lbEE->Caption(), "  O.K.");
        const std::string cell = tab.sgIIC->Cells(4, 2);
        b.ClearLogs();
        b.Noting().status = [&tab] { return tab.lbEE->Caption(); };
        testing_support::PortHolder other(b.lockFile);
        ASSERT_TRUE(other.Holding());

        if (enter) {
            tab.sgIIC->ClickCell(4, 2);  // offset 0x13
            tab.sgIIC->TypeText(cell == "5A" ? "A5\r" : "5A\r");
        } else {
            tab.bbIICWrite->Click();
        }
        EXPECT_EQ(b.Boxes(), std::vector<std::string>{SharedBench::Busy()});
        EXPECT_EQ(b.Noting().statusAtBoxes, std::vector<std::string>{"Writing"});
        EXPECT_EQ(tab.lbEE->Caption(), "  Write failed");
        EXPECT_EQ(tab.sgIIC->Cells(4, 2), cell);
        EXPECT_TRUE(b.board.pcBus.Log().empty()) << "nothing sent";
    }
}

// Every action whose failure text follows a refused claim: the port's box
// is all the user is told (the status or result field still shows the
// failure), never a text that blames the board, the link or the device.
// Leaving a direct mode names the port as the reason the mode stays.
TEST(PrinterPortRefusedAction, EachActionShowsTheBusyNoticeAndNoOtherCause) {
    using Tab = vex::TfMainForm;
    const struct {
        const char* name;
        std::function<void(SharedBench&)> before;  // with the port free
        std::function<void(SharedBench&)> act;
        std::vector<std::string> after;  // boxes after the busy notice
    } actions[] = {
        {"Get Type", {}, [](SharedBench& b) { b.Page().gettype->Click(); }, {}},
        {"the manual phase window's step", {}, [](SharedBench& b) { b.app.TestForm->Button1->Click(); }, {}},
        {"Read All", {},
         [](SharedBench& b) {
             b.shown.AnswerModal(ui::mrNone, [](ui::Form& box) {
                 static_cast<vex::TWaittingMessageBox&>(box).TimerWaittingMessage.Fire();
             });
             b.Page().ReadAll->Click();
         },
         {"[WaittingMessage] "}},
        {"F5 on the IIC Device tab", [](SharedBench& b) { b.PickTab(Tab::kTabIicDevice); },
         [](SharedBench& b) { ui::SendKey(*b.Main().iicDevice->sgIIC, Qt::Key_F5); }, {}},
        {"Timing Control's Read", [](SharedBench& b) { b.PickTab(Tab::kTabTimingControl); },
         [](SharedBench& b) { b.Main().timingControl->bbTCON->Click(); }, {}},
        {"DCC READ", [](SharedBench& b) { b.PickTab(Tab::kTabDcc); },
         [](SharedBench& b) { b.Main().dcc->Button1->Click(); }, {}},
        {"Dither Write To IC", [](SharedBench& b) { b.PickTab(Tab::kTabDither); },
         [](SharedBench& b) { b.Main().dither->Btn_ToIC->Click(); }, {}},
        {"Enable Gamma", [](SharedBench& b) { b.PickTab(Tab::kTabGamma); },
         [](SharedBench& b) { b.Main().gamma->Btn_Enable->Click(); }, {}},
        {"OSD Draw", [](SharedBench& b) { b.PickTab(Tab::kTabOsd); },
         [](SharedBench& b) { b.Main().osd->bbDraw->Click(); }, {}},
        {"OD Write All To IC",
         [](SharedBench& b) {
             b.PickTab(Tab::kTabOd);
             // A table typed in: blank cells would send nothing.
             for (int column = 1; column <= 33; ++column) {
                 for (int row = 1; row <= 33; ++row) b.Main().od->ODGrid->SetCells(column, row, "0");
             }
         },
         [](SharedBench& b) { b.Main().od->WriteToIC->Click(); }, {}},
        {"HDCP Read", [](SharedBench& b) { b.PickTab(Tab::kTabHdcp); },
         [](SharedBench& b) { b.Main().hdcp->btnSubHDCPReadRead->Click(); }, {}},
        {"Phase Search CRC test", [](SharedBench& b) { b.PickTab(Tab::kTabPhaseSearch); },
         [](SharedBench& b) { b.Main().phaseSearch->Button32->Click(); }, {}},
        {"Run F/W", [](SharedBench& b) { b.PickTab(Tab::kTabDebugMessage); },
         [](SharedBench& b) { b.Main().debugMessage->RunFWClick(); }, {}},
        {"leaving a direct mode",
         [](SharedBench& b) {
             b.PickTab(Tab::kTabIicDevice);
             b.Main().iicDevice->rgDevice->SetItemIndex(vex::IicDevicePage::kDirectModeOne);
         },
         [](SharedBench& b) { b.PickTab(Tab::kTabControlRegister); },
         {"[] The MCU could not be switched back from \"7310/7320 Direct Connect\": the printer port is in use by "
          "another program. The board stays in the direct mode."}},
    };
    // One program for all of them: each action is a user action of its own,
    // waited for the whole bound; the other program lets go between them.
    SharedBench b;
    std::optional<testing_support::PortHolder> other;
    for (const auto& a : actions) {
        SCOPED_TRACE(a.name);
        other.reset();
        if (a.before) a.before(b);
        b.ClearLogs();
        other.emplace(b.lockFile);
        ASSERT_TRUE(other->Holding());
        a.act(b);
        std::vector<std::string> boxes{SharedBench::Busy()};
        boxes.insert(boxes.end(), a.after.begin(), a.after.end());
        EXPECT_EQ(b.Boxes(), boxes);
    }
}

// Dialogs where the user answers the port's box only after the other
// program let go of the port (whileShown lets go), as at a bench where the
// box waits while the other program finishes its run.
struct AnsweredLater : testing_support::TestDialogs {
    std::function<void()> whileShown;
    int MessageBox(const std::string& text, const std::string& caption, unsigned flags) override {
        if (whileShown) std::exchange(whileShown, {})();
        return TestDialogs::MessageBox(text, caption, flags);
    }
};

// Every action whose status line follows the first step's claim, with the
// port's box answered once the port is free: the action ends at the refused
// step and its status line says it failed, never "  O.K." over a halt that
// was not sent. Only the refused step's box is told, and nothing more goes
// out.
TEST(PrinterPortRefusedAction, AStatusLineNeverSaysOkAfterTheBoxIsAnsweredLate) {
    using Tab = vex::TfMainForm;
    struct Action {
        const char* name;
        std::function<void(SharedBench&)> before;  // with the port free
        std::function<void(SharedBench&)> act;
        std::function<std::string(SharedBench&)> status;
        const char* failed;
    };
    const auto pageStatus = [](SharedBench& b) { return b.Page().lbStatus->Caption(); };
    const auto iicStatus = [](SharedBench& b) { return b.Main().iicDevice->lbEE->Caption(); };
    const auto iicTab = [](SharedBench& b) {
        b.PickTab(Tab::kTabIicDevice);
        b.Main().iicDevice->edLength->SetText("03");
        b.Main().iicDevice->bbIICReadClick();
    };
    const Action actions[] = {
        {"Read", {}, [](SharedBench& b) { b.Page().bbRead->Click(); }, pageStatus, "  Read failed"},
        {"F6", {}, [](SharedBench& b) { b.Press(Qt::Key_F6); }, pageStatus, "  Read failed"},
        {"Page Select", {}, [](SharedBench& b) { testing_support::MainWindowBench::Pick(*b.Page().PageSelect, 1); },
         pageStatus, "  Read failed"},
        {"the IIC Device tab's Read", iicTab, [](SharedBench& b) { b.Main().iicDevice->bbIICReadClick(); }, iicStatus,
         "  Read failed"},
        {"the IIC Device tab's Write", iicTab, [](SharedBench& b) { b.Main().iicDevice->bbIICWriteClick(); },
         iicStatus, "  Write failed"},
    };
    for (const Action& a : actions) {
        SCOPED_TRACE(a.name);
        AnsweredLater dialogs;
        SharedBench b(&dialogs, 8);  // a model with pages
        b.Page().bbRead->Click();
        if (a.before) a.before(b);
        ASSERT_EQ(a.status(b), "  O.K.");
        testing_support::PortHolder other(b.lockFile);
        ASSERT_TRUE(other.Holding());
        dialogs.whileShown = [&other] { other.Release(); };
        b.ClearLogs();
        b.claims.clear();
        a.act(b);
        EXPECT_EQ(b.Boxes(), std::vector<std::string>{SharedBench::Busy()});
        EXPECT_EQ(a.status(b), a.failed);
        EXPECT_TRUE(b.board.pcBus.Log().empty()) << "sent after the refusal";
        EXPECT_TRUE(b.claims.empty()) << "the port claimed after the refusal";
    }
}

}  // namespace port_claim
