// When Stop returns, no monitor transaction is in flight: the real worker
// runs while messages stream, and Start, Pause, "Run F/W" and Stop come at
// moments a seeded generator picks, counted in what the firmware has seen.

#include <QEvent>
#include <QObject>
#include <algorithm>
#include <array>
#include <limits>
#include <random>

#include "app/AdvancedSettingsWindow.h"
#include "board/SerialFlashProgrammer.h"
#include "isp/SerialFlashWindow.h"
#include "link/LinkKind.h"
#include "tests/bench/DebugMessageBench.h"
#include "tests/support/FileContents.h"
#include "tests/support/TempFolder.h"

namespace {

using board::DebugFirmware;
using testing_support::DebugMessageBench;

// Keeps two messages pending: each acknowledge brings another.
void StreamMessages(DebugMessageBench& f) {
    // Two messages are queued at the start so the worker has something to take at once. The
    // observer then queues one more on every 0x2A event, so the stream never runs dry over the
    // rounds. Each test clears the observer with SetObserver({}) once its streaming part is over.
    auto& firmware = f.Firmware();
    firmware.QueueMessage(DebugFirmware::TextFrame("first", 1));
    firmware.QueueMessage(DebugFirmware::TextFrame("second", 2));
    firmware.SetObserver([&firmware](int event) {
        if (event == 0x2A) firmware.QueueMessage(DebugFirmware::TextFrame("more", 3));
    });
}

// The worker may be held: then the firmware sees nothing more.
void LetTheFirmwareSee(DebugMessageBench& f, int events) {
    // The target counts from the events already seen, so asking for 0 returns at once. For
    // example, with 300 seen and 50 asked, it waits for 350. The wait also ends when the worker
    // reports a pause reached or has exited, because then the count would stop growing.
    const int target = f.Firmware().Events() + events;
    ASSERT_TRUE(DebugMessageBench::WaitFor([&] {
        return f.Firmware().Events() >= target || f.Page().Monitor().PauseReached.load() != 0 ||
               !f.Page().Monitor().WorkerAlive();
    }));
}

// Stands for "no end" when given as a log bound, and in RestartMark for "not noted yet".
constexpr size_t kLogEnd = std::numeric_limits<size_t>::max();

// From the first stop request on (up to the ends given), only this thread
// is on the bus.
void ExpectNothingOfTheWorkerAfterTheStopRequest(DebugMessageBench& f, size_t busMark, size_t bridgeMark,
                                                 size_t busEnd = kLogEnd, size_t bridgeEnd = kLogEnd) {
    // Checking starts at busMark. The scan switches to stopping at the first entry that this
    // thread tagged "2F+". From then on every entry must belong to this thread, so any worker
    // write after the stop request fails. std::min keeps the bound inside the log when the end is
    // kLogEnd.
    const auto me = std::this_thread::get_id();
    const auto bus = f.board.pcBus.TaggedLog();
    bool stopping = false;
    for (size_t i = busMark; i < std::min(busEnd, bus.size()); ++i) {
        if (bus[i].token == "2F+" && bus[i].thread == me) stopping = true;
        if (stopping) {
            ASSERT_EQ(bus[i].thread, me) << "bus entry " << i << " " << bus[i].token;
        }
    }
    // The bridge log is checked the same way. Stopping starts at this thread's first outgoing
    // entry whose second byte is 0x2F. Incoming or one-byte entries never start it, but after it
    // every entry, in or out, must be this thread's.
    const auto bridge = f.board.usbBridge.Log();
    stopping = false;
    for (size_t i = bridgeMark; i < std::min(bridgeEnd, bridge.size()); ++i) {
        if (!bridge[i].in && bridge[i].bytes.size() > 1 && bridge[i].bytes[1] == 0x2F && bridge[i].thread == me)
            stopping = true;
        if (stopping) {
            ASSERT_EQ(bridge[i].thread, me) << "bridge entry " << i;
        }
    }
}

// Checks both sides of the stop: the worker thread has exited, Start is enabled, Stop is disabled
// and MonitorRun is 0.
void ExpectStopped(DebugMessageBench& f) {
    EXPECT_FALSE(f.Page().Monitor().WorkerAlive());
    EXPECT_FALSE(f.Page().MonitorStop->Enabled());
    EXPECT_TRUE(f.Page().MonitorStart->Enabled());
    EXPECT_EQ(f.Page().Monitor().MonitorRun.load(), 0);
}

// The suite is parameterised on the link kind, so each TEST_P below runs once over IIC and once
// over USB, named by the generator.
class DebugMonitorStopContract : public ::testing::TestWithParam<int> {};

INSTANTIATE_TEST_SUITE_P(Links, DebugMonitorStopContract, ::testing::Values(vex::kCommIic, vex::kCommUsb),
                         [](const auto& info) { return std::string(info.param == vex::kCommIic ? "IIC" : "USB"); });

// Each seed fixes the whole run of waits and actions, so a failure can be replayed from the seed
// and round in the trace. In each round the test starts the monitor, lets up to 119 events pass,
// and picks one of four actions: pause, Run F/W, pause then Run F/W, or nothing. It then lets up
// to 59 more events pass before it stops and checks.
TEST_P(DebugMonitorStopContract, SeededStartsPausesRunsAndStopsEachFollowedByARegisterRead) {
    constexpr int kSeeds = 6;
    constexpr int kRounds = 6;
    for (int seed = 1; seed <= kSeeds; ++seed) {
        DebugMessageBench f;
        vex::SetCommType(f.app.link, GetParam());
        f.Page().CheckBox2->SetChecked(false);  // no auto stop: the test stops
        StreamMessages(f);
        // mt19937 gives the same draws for a given seed on every platform, so seeds 1 to 6 replay
        // exactly.
        std::mt19937 random(static_cast<uint32_t>(seed));
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " round " << round);
            f.Page().MonitorStartClick();
            ASSERT_TRUE(f.Page().Monitor().WorkerAlive());
            // Gives 0 to 119 events, where 0 means the stop may follow the start at once.
            LetTheFirmwareSee(f, static_cast<int>(random() % 120));
            // Draw 3 falls to default, which leaves the worker streaming so Stop arrives with no
            // pause or run before it.
            switch (random() % 4) {
                case 0: f.Page().pauseClick(); break;
                case 1: f.Page().RunFWClick(); break;
                case 2:
                    f.Page().pauseClick();
                    LetTheFirmwareSee(f, static_cast<int>(random() % 40));
                    f.Page().RunFWClick();
                    break;
                default: break;
            }
            LetTheFirmwareSee(f, static_cast<int>(random() % 60));
            // Both marks are taken just before Stop, so only this round's stop is checked, not
            // earlier rounds.
            const size_t busMark = f.board.pcBus.TaggedLog().size();
            const size_t bridgeMark = f.board.usbBridge.Log().size();
            f.Page().MonitorStopClick();
            ExpectStopped(f);
            // A register read right after Stop must succeed on this thread, and it must match the
            // scaler's register view at 0x00.
            std::array<uint8_t, 16> id{};
            EXPECT_TRUE(f.app.link.RegRead(0x00, 1, true, id));
            EXPECT_EQ(id[0], f.board.scaler.View()[0x00]);
            ExpectNothingOfTheWorkerAfterTheStopRequest(f, busMark, bridgeMark);
        }
        // The observer is cleared first so no more messages are queued. Each interleaving check
        // returns empty text when its log has no interleaving.
        f.Firmware().SetObserver({});
        EXPECT_EQ(board::CheckBusInterleaving(f.board.pcBus.TaggedLog()), "");
        EXPECT_EQ(board::CheckBridgeInterleaving(f.board.usbBridge.Log()), "");
    }
}

// The firmware's state is in place before "Pause" and lasts until the
// monitor answers it (a pause point until "go on", a message until it is
// taken, and the message comes only after "Pause"), so the worker reaches
// the hold whichever thread runs first.
TEST_P(DebugMonitorStopContract, StopWhileHeldEndsTheHoldThenSendsTheStopRequests) {
    // The three pause points reach the hold by different paths. For 0xFC and 0xF9 the pause is
    // queued before Start. For 0xF1 the hold comes from a message queued only after Pause.
    // FirmwareState must then read 1, 2 and 3 respectively.
    for (uint8_t pausePoint : {0xFC, 0xF1, 0xF9}) {
        SCOPED_TRACE(testing::Message() << "pause point " << std::hex << int{pausePoint});
        DebugMessageBench f;
        vex::SetCommType(f.app.link, GetParam());
        f.Page().CheckBox2->SetChecked(false);
        if (pausePoint != 0xF1) f.Firmware().QueuePause(pausePoint);
        f.Page().MonitorStartClick();
        f.Page().pauseClick();
        if (pausePoint == 0xF1) f.Firmware().QueueMessage(DebugFirmware::TextFrame("held", 1));
        ASSERT_TRUE(DebugMessageBench::WaitFor([&] { return f.Page().Monitor().PauseReached.load() != 0; }));
        EXPECT_EQ(f.Page().Monitor().FirmwareState.load(), pausePoint == 0xFC ? 1 : pausePoint == 0xF1 ? 2 : 3);
        // A second "Pause" finds the hold at once: "Find" and "Save" come on.
        f.Page().pauseClick();
        // LetQueuedCallsRun runs the calls the worker queued to this thread, and Find is enabled
        // through them, so the wait must pump them.
        ASSERT_TRUE(DebugMessageBench::WaitFor([&] {
            DebugMessageBench::LetQueuedCallsRun();
            return f.Page().Find->Enabled();
        }));
        EXPECT_TRUE(f.Page().Save->Enabled());
        // Both logs and the event count are recorded together. After 1000 yields neither may have
        // grown, which shows the held worker stays off the bus.
        const size_t held = f.board.pcBus.TaggedLog().size() + f.board.usbBridge.Log().size();
        const int heldEvents = f.Firmware().Events();
        for (int turn = 0; turn < 1000; ++turn) std::this_thread::yield();
        EXPECT_EQ(f.board.pcBus.TaggedLog().size() + f.board.usbBridge.Log().size(), held) << "held: no bus traffic";
        EXPECT_EQ(f.Firmware().Events(), heldEvents);
        // A stop from the hold must end the hold, send exactly one 0x2F request, and leave the
        // PauseRequest and PauseReached flags at 0.
        f.Page().MonitorStopClick();
        ExpectStopped(f);
        EXPECT_EQ(f.Firmware().Count(0x2F), 1);
        EXPECT_EQ(f.Page().Monitor().PauseRequest.load(), 0);
        EXPECT_EQ(f.Page().Monitor().PauseReached.load(), 0);
    }
}

// This test is not parameterised, so it runs on the bench's default link. A bridge mark of 0
// checks the whole bridge log from the first stop request on.
TEST(DebugMonitorStopContract, EdidUpdateStopsTheStreamingMonitorBeforeItsOwnBusWork) {
    DebugMessageBench f;
    f.Page().CheckBox2->SetChecked(false);
    StreamMessages(f);
    f.Page().MonitorStartClick();
    LetTheFirmwareSee(f, 50);
    const size_t busMark = f.board.pcBus.TaggedLog().size();
    f.app.fConfigForm->ButtonEDIDClick();
    ExpectStopped(f);
    std::array<uint8_t, 16> id{};
    // The result is not checked here. The read only adds this thread's traffic after the stop, so
    // it must not be interleaved with the worker's.
    f.app.link.RegRead(0x00, 1, true, id);
    ExpectNothingOfTheWorkerAfterTheStopRequest(f, busMark, 0);
    f.Firmware().SetObserver({});
    EXPECT_EQ(board::CheckBusInterleaving(f.board.pcBus.TaggedLog()), "");
}

// Notes the logs' lengths when "Stop" comes on again: the moment the
// monitor restarts, before its worker exists.
struct RestartMark : QObject {
    // The filter is installed in the constructor and removed in the destructor, so watching lasts
    // as long as the object. Returning false passes every event on to the button.
    explicit RestartMark(DebugMessageBench& f) : f(f) { f.Page().MonitorStop->installEventFilter(this); }
    ~RestartMark() override { f.Page().MonitorStop->removeEventFilter(this); }
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        // Only the first change that finds Stop enabled is noted, because bus stays kLogEnd until
        // then. If Stop never comes on again, both marks stay kLogEnd and the caller's check
        // covers the whole log.
        if (event->type() == QEvent::EnabledChange && f.Page().MonitorStop->Enabled() && bus == kLogEnd) {
            bus = f.board.pcBus.TaggedLog().size();
            bridge = f.board.usbBridge.Log().size();
        }
        return false;
    }
    DebugMessageBench& f;
    size_t bus = kLogEnd;
    size_t bridge = kLogEnd;
};

// Only the case with both auto start and page showing set expects the monitor running after the
// flash run. The cases get seeds 1 to 4 in order.
TEST_P(DebugMonitorStopContract, SerialFlashRunStopsTheStreamingMonitorAndRestartsItOnlyWithBothFlags) {
    struct Case {
        bool autoStart;
        bool pageShowing;
        bool runningAfter;
    };
    const Case cases[] = {{false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
    uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "auto start " << c.autoStart << " page showing " << c.pageShowing);
        DebugMessageBench f;
        vex::SetCommType(f.app.link, GetParam());
        f.Page().CheckBox2->SetChecked(false);
        vex::TfISP_Form& isp = *f.app.fISP_Form;
        testing_support::TempFolder files;
        f.app.fAdvancedSettingForm->CheckBoxAutoSearch->SetChecked(false);
        // Only banks 0 and 1 are checked, and each gets a raw file of 0x120 bytes of 0xA5.
        for (int bank = 0; bank < 8; ++bank) isp.chkBk[bank]->SetChecked(bank < 2);
        const std::vector<uint8_t> data(0x120, 0xA5);
        for (int bank = 0; bank < 2; ++bank) {  // bank 0's button clears the others: it goes first
            const auto path = files / ("bank" + std::to_string(bank) + ".bin");
            testing_support::WriteBytes(path, std::string(data.begin(), data.end()));
            f.dialogs.AnswerOpenFile(path.string(), vex::TfISP_Form::kRawFile);
            isp.BankButtonClick(bank);
        }
        ASSERT_TRUE(isp.bbTCON->Enabled());
        f.Page().chkbAutoStart->SetChecked(c.autoStart);

        StreamMessages(f);
        f.Page().MonitorStartClick();
        // The page's flag as it stands when another page shows; picking one
        // would stop the monitor before the run.
        if (!c.pageShowing) f.Main().DebugPageActive = 0;
        // seed++ gives each case its own seed, so the wait before the run differs between cases
        // but repeats from one test run to the next.
        std::mt19937 random(seed++);
        // The wait is at least 10 events and at most 129, so the worker is streaming when the run
        // starts.
        LetTheFirmwareSee(f, 10 + static_cast<int>(random() % 120));
        const size_t busMark = f.board.pcBus.TaggedLog().size();
        const size_t bridgeMark = f.board.usbBridge.Log().size();
        // The mark is built before the run so it sees the restart. Its marks end the stop check
        // where the restarted worker may write again.
        RestartMark restart(f);
        isp.bbTCONClick();

        EXPECT_EQ(isp.PassNg->Caption(), "PASS");
        // The flash at 0x10000 must hold the same 0x120 bytes that were written to the bank files.
        EXPECT_EQ(f.board.SerialFlashIsp()->Flash().Read(0x10000, 0x120), data);
        EXPECT_EQ(f.Firmware().Count(0x2F), 1) << "the run stopped the monitor";
        ExpectNothingOfTheWorkerAfterTheStopRequest(f, busMark, bridgeMark, restart.bus, restart.bridge);
        EXPECT_EQ(f.Page().Monitor().WorkerAlive(), c.runningAfter);
        EXPECT_EQ(f.app.DebugMonitorRunning(), c.runningAfter);
        // restart.bus changes only if Stop came on again, so it must agree with whether the
        // monitor restarted.
        EXPECT_EQ(restart.bus != kLogEnd, c.runningAfter);
        if (c.runningAfter) {
            // The restarted worker polls again.
            const int seen = f.Firmware().Events();
            EXPECT_TRUE(DebugMessageBench::WaitFor([&] { return f.Firmware().Events() > seen; }));
        }
        // The monitor is stopped whether or not the run restarted it, so every case ends in the
        // state ExpectStopped checks.
        f.Page().StopMonitorIfRunning();
        ExpectStopped(f);
        f.Firmware().SetObserver({});
        EXPECT_EQ(board::CheckBusInterleaving(f.board.pcBus.TaggedLog()), "");
        EXPECT_EQ(board::CheckBridgeInterleaving(f.board.usbBridge.Log()), "");
    }
}

// With auto stop on and ComboBox3 at "0", the observer moves the clock 1000 ms on each event -1.
// That makes the worker's own auto stop fire.
TEST(DebugMonitorStopContract, AutoStopOnTheWorkerThenAStopClickOnlyJoins) {
    DebugMessageBench f;
    f.Page().CheckBox2->SetChecked(true);
    f.Page().ComboBox3->SetText("0");  // any whole second without a message
    f.Page().ComboBox3Change();
    f.Firmware().SetObserver([&](int event) {
        if (event == -1) f.clock.Advance(1000);
    });
    f.Page().MonitorStartClick();
    ASSERT_TRUE(DebugMessageBench::WaitFor([&] { return !f.Page().Monitor().WorkerAlive(); }));
    EXPECT_EQ(f.Firmware().Count(0x2F), 1) << "the worker ran the stop sequence";
    // The worker already sent the stop, so this call must only join it, and the count of 0x2F
    // stays at 1.
    f.Page().StopMonitorIfRunning();  // "Stop" may still show enabled until the rows land
    DebugMessageBench::LetQueuedCallsRun();
    EXPECT_EQ(f.Firmware().Count(0x2F), 1) << "one stop sequence at a time";
    ExpectStopped(f);
    // The stop marker row is added when the worker stops by itself, not only on a Stop click.
    EXPECT_EQ(f.Rows().back().content, vex::DebugMonitor::kStopRow);
    f.Firmware().SetObserver({});
    // Start joins the finished worker and runs a fresh one.
    f.Page().CheckBox2->SetChecked(false);
    // Auto stop is turned off first, so the fresh worker stays alive long enough for the check.
    f.Page().MonitorStartClick();
    EXPECT_TRUE(f.Page().Monitor().WorkerAlive());
    f.Page().MonitorStopClick();
    ExpectStopped(f);
}

}  // namespace
