// The debug-message monitor's protocol on the simulated board: the worker
// runs on the test's thread until the firmware has seen what the case needs.

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/ConnectionWindow.h"
#include "link/LinkKind.h"
#include "tests/bench/DebugMessageBench.h"
#include "tests/support/LinkNames.h"
#include "tests/support/PortHolder.h"
#include "tests/support/TempFolder.h"

namespace {

using board::DebugFirmware;
using testing_support::DebugMessageBench;
using testing_support::Row;

// Row the monitor shows first when a run begins; every expected row list below starts with it.
const std::string kStart = vex::DebugMonitor::kStartRow;

// Firmware events with code 0x2A, which the tests count as the monitor's acknowledges of taken
// messages.
int Acks(DebugMessageBench& f) { return f.Firmware().Count(0x2A); }

// Runs the same single message over the printer port and the USB bridge and compares the first
// exchanges each link put on the wire.
TEST(DebugMonitorTraffic, CommandsAndAnswerReadsOnThePrinterPortAndTheBridge) {
    for (int link : {vex::kCommIic, vex::kCommUsb}) {
        DebugMessageBench f;
        vex::SetCommType(f.app.link, link);
        f.Firmware().QueueMessage(DebugFirmware::TextFrame("A", 42));
        f.RunWorkerUntil([&] { return Acks(f) == 1; });
        // Value 42 is shown as decimal in the value column and as its hex byte "2A " in the hex
        // column.
        EXPECT_EQ(f.Rows(), (std::vector<Row>{{kStart, "", ""}, {"A", "42", "2A "}})) << link;
        if (link == vex::kCommIic) {
            const auto t = f.Transactions();
            ASSERT_GE(t.size(), 3u);
            EXPECT_EQ(t[0], "S @6A+ 55+ 00+ Sr @6A+ 00+ Sr @6B+ rF1- P");
            EXPECT_EQ(t[1], "S @6A+ 25+ 00+ Sr @6A+ 00+ Sr @6B+ rFA- P");
            // Last transaction carries the acknowledge with no STOP, since the run ended on the
            // observer right after it.
            EXPECT_EQ(t.back(), "S @6A+ 2A+ 00+") << "the acknowledge ends the run here, left open";
        } else {
            const auto blocks = f.board.usbBridge.OutBlocks();
            ASSERT_GE(blocks.size(), 2u);
            const auto& write = blocks[0].bytes;
            const auto& read = blocks[1].bytes;
            // First seven bytes of the first bridge block are compared; the rest of the block is
            // not checked.
            EXPECT_EQ(std::vector<uint8_t>(write.begin(), write.begin() + 7),
                      (std::vector<uint8_t>{0x6A, 0x55, 0x00, 0x01, 0x81, 0x11, 0x00}));
            EXPECT_EQ(read[0], 0x6A);
            EXPECT_EQ(read[1], 0x00);
            // Byte 4 of the read block holds the read length the bridge asks for.
            EXPECT_EQ(read[4], 16) << "the bridge reads 16 bytes";
            EXPECT_EQ(read[5], 0x04);
            EXPECT_TRUE(f.Transactions().size() > 2u);
        }
    }
}

TEST(DebugMonitorFrames, RowsOfTheFramesEdgeCases) {
    // Builds a frame around raw payload bytes, letting PayloadFrame supply the checksum.
    const auto payload = [](std::vector<uint8_t> bytes) { return DebugFirmware::PayloadFrame(bytes); };
    // Three bytes queued before a text frame; the row must match a clean frame's.
    std::vector<uint8_t> noisy{0x13, 0xF5, 0x37};
    const auto textFrame = DebugFirmware::TextFrame("Hi", 7);
    noisy.insert(noisy.end(), textFrame.begin(), textFrame.end());
    // Each case gives the frame, the state of the unsigned check box and the one row expected
    // after the start row.
    const struct {
        const char* what;
        std::vector<uint8_t> frame;
        bool unsignedValue;
        Row row;
    } cases[] = {
        {"N = 4: no text", payload({0, 0, 0, 5}), false, {"", "5", "05 "}},
        {"N = 0: checksum 0 right after the length", payload({}), false, {"", "0", ""}},
        {"00 00 00 2A", payload({0, 0, 0, 0x2A}), false, {"", "42", "2A "}},
        {"four zero bytes keep one group", payload({0, 0, 0, 0}), false, {"", "0", "00 "}},
        {"FF FF FF FE signed", payload({0xFF, 0xFF, 0xFF, 0xFE}), false, {"", "-2", "FF FF FF FE "}},
        {"FF FF FF FE unsigned", payload({0xFF, 0xFF, 0xFF, 0xFE}), true, {"", "4294967294", "FF FF FF FE "}},
        {"N below 4: low-order bytes", payload({0x01, 0x02}), false, {"", "258", "01 02 "}},
        {"text only", DebugFirmware::TextFrame("Hi", 0xEFFFFFFF), false, {"Hi", "", ""}},
        {"text bytes 1F 41 80 7F 20", DebugFirmware::TextFrame("\x1F" "A\x80\x7F ", 1), false,
         {"?A\xE2\x82\xAC\x7F ", "1", "01 "}},
        {"noise before FA", noisy, false, {"Hi", "7", "07 "}},
        {"F5 in the length place is skipped", {0xFA, 0xF5, 0xF5, 0x04, 0, 0, 0, 9, 9}, false, {"", "9", "09 "}},
    };
    for (const auto& c : cases) {
        DebugMessageBench f;
        // Check box is set before the run, so the value column follows it for this frame.
        f.Page().unsignedcheck->SetChecked(c.unsignedValue);
        f.Firmware().QueueMessage(c.frame);
        f.RunWorkerUntil([&] { return Acks(f) == 1; });
        EXPECT_EQ(f.Rows(), (std::vector<Row>{{kStart, "", ""}, c.row})) << c.what;
    }
}

TEST(DebugMonitorFrames, TheFourthChecksumMismatchGivesTheErrorRowAndTheAcknowledge) {
    DebugMessageBench f;
    // Second argument gives the frame a checksum other than PayloadFrame's own.
    const auto bad = DebugFirmware::PayloadFrame({1, 2, 3, 4}, 0x55);
    f.Firmware().QueueMessage(bad);
    f.Firmware().QueueMessage(DebugFirmware::TextFrame("ok", 1));
    // Two acknowledges: one for the error row after the fourth mismatch, one for "ok".
    f.RunWorkerUntil([&] { return Acks(f) == 2; });
    EXPECT_EQ(f.Rows(), (std::vector<Row>{{kStart, "", ""}, {"Checksum Error.", "", ""}, {"ok", "1", "01 "}}));
    // Each frame byte costs one 0x25 fetch, so the bad frame sent four times plus the good one
    // gives 4 times the bad size plus the good size.
    EXPECT_EQ(f.Firmware().Count(0x25), static_cast<int>(4 * bad.size() + DebugFirmware::TextFrame("ok", 1).size()))
        << "three mismatches are not acknowledged: the frame comes again";
}

// Fetches the link reports as failed in the middle of a frame give no bytes
// of it: the frame is dropped, never finished with bytes the board did not
// give (four zeros would have made a row of value 0 with checksum 0).
TEST(DebugMonitorFrames, FetchesThatFailMidFrameGiveNoRow) {
    DebugMessageBench f;
    f.Firmware().QueueMessage(DebugFirmware::PayloadFrame({0x12, 0x34, 0x56, 0x78}));
    // Fetch commands seen; the first three bring FA, F5 and the length.
    int fetches = 0;
    bool struck = false;
    // Observer makes the board stop answering once, mid-frame, and ends the run at the first event
    // after that.
    f.Firmware().SetObserver([&](int event) {
        if (event == 0x25) ++fetches;
        if (struck) {
            // The board answers again: the failed fetches are behind.
            f.Page().Monitor().MonitorRun = 0;
        } else if (event == -1 && fetches == 3) {
            // FA, F5 and the length came; the next five exchanges (a command
            // write and an answer read each) are not answered.
            f.board.pcBus.SetAbsentFor(f.board.DebugSlaveAddress(), 10);
            struck = true;
        }
    });
    f.Page().Monitor().MonitorRun = 1;
    f.Page().Monitor().RunWorker();
    f.Firmware().SetObserver({});
    f.Page().Monitor().DeliverEvents();
    EXPECT_TRUE(struck);
    // Only the start row: the frame whose fetches failed gives neither a row nor an acknowledge.
    EXPECT_EQ(f.Rows(), (std::vector<Row>{{kStart, "", ""}}));
    EXPECT_EQ(Acks(f), 0) << "no frame was taken";
}

// The firmware's commands in order, answer reads as -1.
std::vector<int> Record(DebugMessageBench& f, const std::function<bool()>& done) {
    std::vector<int> seen;
    f.Firmware().SetObserver([&](int event) {
        seen.push_back(event);
        if (done()) f.Page().Monitor().MonitorRun = 0;
    });
    f.Page().Monitor().MonitorRun = 1;
    f.Page().Monitor().RunWorker();
    f.Firmware().SetObserver({});
    f.Page().Monitor().DeliverEvents();
    return seen;
}

// Zero bytes queued before the frame are fetches that make no progress; 51 of them are tolerated,
// the 52nd starts queries (0x20) for 0xF1, at most 31 of them.
TEST(DebugMonitorResync, AfterFiftyOneFetchesWithoutProgressAndItsThirtyOneQueries) {
    const struct {
        const char* what;
        int noise;
        int wrongAnswers;
        int queries;
        bool success;
    } cases[] = {
        {"51 idle fetches: no resync", 51, 0, 0, true},
        {"the 52nd fetch resyncs; 0xF1 at once", 52, 0, 1, true},
        {"0xF1 at the 31st query", 52, 30, 31, true},
        {"no 0xF1 in 31 queries: back to polling", 52, 31, 31, false},
    };
    for (const auto& c : cases) {
        DebugMessageBench f;
        std::vector<uint8_t> frame(c.noise, 0x00);
        const auto message = DebugFirmware::TextFrame("m", 3);
        frame.insert(frame.end(), message.begin(), message.end());
        f.Firmware().QueueMessage(frame);
        // Each wrong answer is one query answered with 0x00 before the firmware answers 0xF1, so
        // 30 wrong answers give 0xF1 on the 31st query and 31 give none.
        f.Firmware().QueueQueryAnswers(std::vector<uint8_t>(c.wrongAnswers, 0x00));
        const auto seen = Record(f, [&] { return Acks(f) == 1; });
        EXPECT_EQ(f.Firmware().Count(0x20), c.queries) << c.what;
        const auto firstQuery = std::find(seen.begin(), seen.end(), 0x20);
        if (c.queries > 0) {
            // All 52 idle fetches come before the first query.
            EXPECT_EQ(std::count(seen.begin(), firstQuery, 0x25), 52) << c.what;
            // Reverse find then base() - 1 turns the last 0x20 into a forward iterator;
            // lastQuery[1] is its answer read and lastQuery[2] the next command, which the assert
            // makes exist.
            const auto lastQuery = std::find(seen.rbegin(), seen.rend(), 0x20).base() - 1;
            ASSERT_LT(lastQuery + 3, seen.end());
            // After success the next thing is a fetch; after a failure a poll read.
            EXPECT_EQ(lastQuery[2] == 0x25, c.success) << c.what;
        }
        // Message arrives in every case, also after the queries gave up and polling went on.
        EXPECT_EQ(f.Rows().back(), (Row{"m", "3", "03 "})) << c.what;
    }
}

TEST(DebugMonitorAutoStop, HalfAMinuteWithoutMessagesStopsAtTheThirtyFirstSecond) {
    for (bool messageInBetween : {false, true}) {
        DebugMessageBench f;
        // Auto stop on with interval item 0, applied through ComboBox3Change.
        f.Page().CheckBox2->SetChecked(true);
        f.Page().ComboBox3->SetItemIndex(0);  // "0.5"
        f.Page().ComboBox3Change();
        // Moves the clock forward to a multiple of 1000 ticks, e.g. from 2345 to 2345 + 1000000 -
        // 345 = 1002000.
        f.clock.Advance(1000000 - f.clock.TickCount() % 1000);
        // Firmware accepts the first stop command, so a single 0x2F ends the run.
        f.Firmware().SetStopAcceptedAt(1);
        int reads = 0;
        int readsAtStop = -1;
        int readsAtLastAck = 0;
        f.Firmware().SetObserver([&](int event) {
            if (event == -1) {
                ++reads;
                // Each answer read advances the clock by 1000 ticks, so read counts stand for
                // elapsed seconds.
                f.clock.Advance(1000);
                // Message queued at read 20 restarts the idle count at its acknowledge, so the
                // stop still comes 31 reads later.
                if (messageInBetween && reads == 20) f.Firmware().QueueMessage(DebugFirmware::TextFrame("x", 1));
            }
            if (event == 0x2A) readsAtLastAck = reads;
            if (event == 0x2F && readsAtStop < 0) readsAtStop = reads;
        });
        f.Page().Monitor().MonitorRun = 1;
        f.Page().MonitorStop->SetEnabled(true);
        f.Page().Monitor().RunWorker();  // ends by itself
        f.Firmware().SetObserver({});
        f.Page().Monitor().DeliverEvents();
        // Stop comes 31 reads after the last acknowledge (or after read 0 when no message came).
        EXPECT_EQ(readsAtStop - readsAtLastAck, 31) << "the idle clock restarts with each message";
        EXPECT_EQ(f.Rows().back(), (Row{vex::DebugMonitor::kStopRow, "", ""}));
        EXPECT_FALSE(f.Page().MonitorStop->Enabled());
        EXPECT_TRUE(f.Page().MonitorStart->Enabled());
        EXPECT_EQ(f.Page().Monitor().MonitorRun.load(), 0);
    }
}

// Stop retries until the firmware accepts: accepted at try 1 or 3 gives the stop row after that
// many 0x2F, never accepted (0) gives the force row after 10.
TEST(DebugMonitorStop, StopRowAtTheAcceptedTryForceRowAfterTen) {
    const struct {
        int acceptAt;
        int tries;
        const char* row;
    } cases[] = {{1, 1, vex::DebugMonitor::kStopRow}, {3, 3, vex::DebugMonitor::kStopRow},
                 {0, 10, vex::DebugMonitor::kForceRow}};
    for (const auto& c : cases) {
        DebugMessageBench f;
        f.Firmware().SetStopAcceptedAt(c.acceptAt);
        // Notice is disarmed first so the check below shows the stop action armed it again.
        f.app.link.DisarmNotice();
        f.Page().MonitorStopClick();
        EXPECT_EQ(f.Firmware().Count(0x2F), c.tries);
        EXPECT_EQ(f.Rows(), (std::vector<Row>{{c.row, "", ""}}));
        EXPECT_TRUE(f.app.link.NoticeArmed());
        EXPECT_TRUE(f.Page().MonitorStart->Enabled());
        EXPECT_TRUE(f.Page().Find->Enabled());
        EXPECT_TRUE(f.Page().Save->Enabled());
        EXPECT_FALSE(f.Page().MonitorStop->Enabled());
        EXPECT_FALSE(f.Page().pause->Enabled());
    }
}

TEST(DebugMonitorPauseWaiter, EnablesFindAndSaveOnAHoldOrGivesUpAfterTwentyTwoWaits) {
    // Each case sets the run flag and the pause point, and expects how long the waiter slept and
    // whether Find and Save end up enabled.
    const struct {
        const char* what;
        int run;
        int reached;
        bool enabled;
        uint64_t sleptMs;
    } cases[] = {
        {"held", 1, 1, true, 0},
        {"not running", 0, 0, true, 0},
        {"no pause point", 1, 0, false, 22 * 500},
    };
    for (const auto& c : cases) {
        DebugMessageBench f;
        f.Page().Find->SetEnabled(false);
        f.Page().Save->SetEnabled(false);
        f.Page().Monitor().MonitorRun = c.run;
        f.Page().Monitor().PauseReached = static_cast<uint8_t>(c.reached);
        f.Page().Monitor().PauseRequest = 1;
        const uint64_t before = f.clock.SleptMs();
        f.Page().Monitor().RunPauseWaiter();
        f.Page().Monitor().DeliverEvents();
        EXPECT_EQ(f.clock.SleptMs() - before, c.sleptMs) << c.what;
        EXPECT_EQ(f.Page().Find->Enabled(), c.enabled) << c.what;
        EXPECT_EQ(f.Page().Save->Enabled(), c.enabled) << c.what;
        EXPECT_EQ(f.Page().Monitor().PauseRequest.load(), 1) << "the request stays until Run F/W or Stop";
        // Run flag is cleared before the bench goes away at the end of each case.
        f.Page().Monitor().MonitorRun = 0;
    }
}

// Run F/W with the firmware in state 1 queries for 0xF1 up to 31 times: found, the state becomes 2
// and state polling ends; not found, the state stays 1 and one go-on (0x00) is sent.
TEST(DebugMonitorRunFirmware, QueriesTheWaitingFirmwareAtMostThirtyOneTimes) {
    const struct {
        const char* what;
        int wrongAnswers;
        int queries;
        int state;
        bool goOnSent;
    } cases[] = {
        {"0xF1 at once: fetch the message", 0, 1, 2, false},
        {"0xF1 at the 31st query", 30, 31, 2, false},
        {"never 0xF1 or 0xFC: the state stays and the firmware goes on", 40, 31, 1, true},
    };
    for (const auto& c : cases) {
        DebugMessageBench f;
        f.Firmware().QueueMessage(DebugFirmware::TextFrame("m", 1));
        f.Firmware().QueueQueryAnswers(std::vector<uint8_t>(c.wrongAnswers, 0x00));
        f.Page().Monitor().FirmwareState = 1;
        f.Page().Monitor().PauseRequest = 1;
        f.Page().Monitor().PauseReached = 1;
        f.Page().Monitor().StatePolling = 1;
        f.Page().Find->SetEnabled(true);
        f.Page().RunFWClick();
        EXPECT_EQ(f.Firmware().Count(0x20), c.queries) << c.what;
        EXPECT_EQ(f.Page().Monitor().FirmwareState.load(), c.state) << c.what;
        EXPECT_EQ(f.Page().Monitor().StatePolling.load(), c.state == 2 ? 0 : 1) << c.what;
        EXPECT_EQ(f.Firmware().Count(0x00), c.goOnSent ? 1 : 0) << c.what;
        // Whatever the queries found, Run F/W clears both pause flags and disables Find.
        EXPECT_EQ(f.Page().Monitor().PauseRequest.load(), 0);
        EXPECT_EQ(f.Page().Monitor().PauseReached.load(), 0);
        EXPECT_FALSE(f.Page().Find->Enabled());
    }
}

}  // namespace

namespace {

// Every path that lets the firmware run (Start, "Run F/W" while the monitor
// runs, when the worker sends it, and while it is stopped) tells a run the
// link does not deliver (a printer port without a board, an unplugged
// bridge) once, beside the link's own notice; delivered, the MCU runs and
// nothing is said. A monitor started so polls on: once the board answers
// again, its messages come.
TEST(DebugMonitorRunFirmware, ARunTheLinkDoesNotDeliverIsToldOnEveryPath) {
    using Link = board::SimBoard::Link;
    // The three paths that send the run; each is tried on a healthy printer port, a cut printer
    // port and a cut bridge.
    enum class Path { Start, RunWhileRunning, RunWhileStopped };
    const struct {
        Path path;
        const char* name;
        std::string told;
    } paths[] = {
        {Path::Start, "Start", "Start: the run command was not delivered; the firmware may still be held."},
        {Path::RunWhileRunning, "Run F/W while running",
         "Run F/W: the run command was not delivered; the firmware may still be held."},
        {Path::RunWhileStopped, "Run F/W while stopped",
         "Run F/W: the run command was not delivered; the firmware may still be held."},
    };
    const struct {
        int link;
        std::optional<Link> cut;
    } links[] = {{vex::kCommIic, std::nullopt}, {vex::kCommIic, Link::PrinterPort}, {vex::kCommUsb, Link::Usb}};
    for (const auto& p : paths) {
        for (const auto& l : links) {
            SCOPED_TRACE(std::string(p.name) + ", " + testing_support::CommName(l.link) +
                         (l.cut ? " cut" : " healthy"));
            DebugMessageBench f;
            // Both the connection window's radio group and the link are switched so the two agree
            // on the link.
            f.app.fConfigForm->rgCom->SetItemIndex(l.link);
            vex::SetCommType(f.app.link, l.link);
            f.Page().CheckBox2->SetChecked(false);  // no auto stop: the test stops
            // RunWhileRunning needs the monitor running before the MCU is halted and the link cut.
            if (p.path == Path::RunWhileRunning) f.Page().MonitorStartClick();
            {
                const auto lock = f.board.Lock();
                // Halting under the board lock lets a delivered run show as Halted() turning
                // false.
                f.board.mcu.SetHalted(true);
            }
            if (l.cut) f.board.SetLinkConnected(*l.cut, false);
            // Baseline for counting the go-on this path sends.
            const int goOns = f.Firmware().Count(0x00);
            if (p.path == Path::Start) {
                f.Page().MonitorStartClick();
            } else {
                f.Page().RunFWClick();
            }
            if (p.path == Path::RunWhileRunning) {
                // The worker sends the run; what it found reaches the window.
                ASSERT_TRUE(DebugMessageBench::WaitFor([&] { return f.Page().Monitor().ResumeRequest.load() == 0; }));
                ASSERT_TRUE(DebugMessageBench::WaitFor([&] {
                    // Queued calls are run on each check so the worker's message can reach the
                    // dialog log.
                    DebugMessageBench::LetQueuedCallsRun();
                    const std::vector<std::string> shown = f.dialogs.Messages();
                    return !l.cut ? f.Firmware().Count(0x00) > goOns
                                  : std::count(shown.begin(), shown.end(), p.told) > 0;
                }));
                DebugMessageBench::LetQueuedCallsRun();
            }
            const std::vector<std::string> messages = f.dialogs.Messages();
            // Told exactly once on a cut link, never on a healthy one.
            EXPECT_EQ(std::count(messages.begin(), messages.end(), p.told), l.cut ? 1 : 0);
            if (!l.cut) {
                EXPECT_FALSE(f.board.mcu.Halted());
                if (p.path != Path::Start) {
                    EXPECT_EQ(f.Firmware().Count(0x00), goOns + 1) << "the go-on";
                }
            }
            // Start over a cut printer port still leaves the monitor polling; once reconnected, a
            // queued message must arrive as the second row.
            if (p.path == Path::Start && l.cut == Link::PrinterPort) {
                EXPECT_TRUE(f.Page().MonitorStop->Enabled()) << "the monitor runs";
                f.board.SetLinkConnected(Link::PrinterPort, true);
                f.Firmware().QueueMessage(DebugFirmware::TextFrame("back", 5));
                ASSERT_TRUE(DebugMessageBench::WaitFor([&] {
                    DebugMessageBench::LetQueuedCallsRun();
                    return f.Rows().size() == 2;
                }));
                EXPECT_EQ(f.Rows().back(), (Row{"back", "5", "05 "}));
            }
            // Each combination ends with the monitor stopped, so the next one starts from a fresh
            // bench.
            f.Page().StopMonitorIfRunning();
        }
    }
}

}  // namespace

namespace {

// The firmware's commands go with a START and no STOP, as it has always
// taken them. On a printer port other programs share, no claim ends while
// one is open: each release (the stand-in logs the bus at every one) finds
// the bus idle, whether the worker acknowledged a message or let the
// firmware go on for "Run F/W" (its next exchange follows at once). "Run
// F/W" with the monitor stopped sends the go-on itself, and nothing follows
// it: the action ends it with a STOP and lets the port go, so another
// program waiting for the port has it within a second, and a link switch or
// the program's end after it finds nothing open.
TEST(DebugMonitorSharedPort, NoClaimEndsWhileACommandLeftOpenIsOnTheBus) {
    testing_support::TempFolder folder;
    // Claims on the simulated printer port are shared through this lock file, which PortHolder
    // takes for the other program.
    const std::filesystem::path lockFile = folder / "simulated-printer-port.lock";
    std::atomic<int> releases{0};
    // Empty unless a release happened with a line low or a transaction open.
    std::vector<std::string> releasedOpen;  // the lines at a release inside a transaction
    std::unique_ptr<testing_support::PortHolder> other;
    std::atomic<bool> otherHolds{false};
    std::thread waiting;
    {
        DebugMessageBench f;
        f.board.printerPort.ShareClaimsThrough(lockFile);
        f.board.printerPort.SetClaimObserver([&](const std::string& event, int) {
            if (event != "released") return;
            ++releases;
            // Bus counts as idle only with SDA and SCL both high.
            const bool idle = f.board.printerPort.SdaHigh() && f.board.printerPort.SclHigh();
            if (!idle || f.board.pcBus.InTransaction()) {
                releasedOpen.push_back(std::string(f.board.printerPort.SdaHigh() ? "SDA high" : "SDA low") +
                                       (f.board.printerPort.SclHigh() ? ", SCL high" : ", SCL low"));
            }
        });
        // Waits for the release count to grow by the given amount from its value now.
        const auto releasesGrowBy = [&](int more) {
            const int target = releases + more;
            return DebugMessageBench::WaitFor([&] { return releases >= target; });
        };
        f.Page().CheckBox2->SetChecked(false);  // no auto stop: the test stops
        f.Firmware().QueueMessage(DebugFirmware::TextFrame("A", 42));
        f.Page().MonitorStartClick();
        ASSERT_TRUE(DebugMessageBench::WaitFor([&] { return Acks(f) == 1; }));
        // Five more releases after the acknowledge show the worker went on releasing the port
        // between exchanges.
        ASSERT_TRUE(releasesGrowBy(5));
        const int goOns = f.Firmware().Count(0x00);
        f.Page().RunFWClick();
        // Run F/W while the monitor runs: the worker sends the go-on.
        ASSERT_TRUE(DebugMessageBench::WaitFor([&] { return f.Firmware().Count(0x00) > goOns; }));
        ASSERT_TRUE(releasesGrowBy(5));
        f.Page().MonitorStopClick();

        f.ClearLogs();
        // With the monitor stopped, Run F/W sends the go-on itself, so the count is two above the
        // baseline.
        f.Page().RunFWClick();
        EXPECT_EQ(f.Firmware().Count(0x00), goOns + 2) << "the go-on from the window";
        EXPECT_EQ(f.Transactions().back(), "S @6A+ 00+ 00+ P") << "the go-on's bytes, ended with a STOP";
        EXPECT_FALSE(f.board.pcBus.InTransaction());
        // Other program takes the port on its own thread; it must hold it within a second.
        waiting = std::thread([&] {
            other = std::make_unique<testing_support::PortHolder>(lockFile);
            otherHolds = other->Holding();
        });
        EXPECT_TRUE(DebugMessageBench::WaitFor([&] { return otherHolds.load(); }, std::chrono::seconds(1)))
            << "the port is free after Run F/W";
        // Joined before reset, since other is assigned on the waiting thread.
        waiting.join();
        other.reset();
        // A switch to the bridge after it, and the program's end, find no
        // transaction to end.
        f.ClearLogs();
        // Switching to the bridge after the window's go-on must put nothing on the printer port.
        vex::SetCommType(f.app.link, vex::kCommUsb);
        EXPECT_TRUE(f.Transactions().empty());
    }
    // Checked after the bench is destroyed, so releases made at the program's end are included.
    EXPECT_EQ(releasedOpen, std::vector<std::string>{});
}

}  // namespace
