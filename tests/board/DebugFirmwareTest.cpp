/*
 * Drives the simulated board's debug firmware from the PC bus as the bench does: three-byte
 * commands written to 0x6A, and one-byte answers read back from sub-address 0x00. The tests cover
 * message fetching and acknowledgement, pause points, scripted query answers, stop requests,
 * silence and the observer. The two interleaving checkers are also given hand-built logs. They
 * must pass exchanges from different threads that follow one another, and reject any that cut into
 * an open read or into a bridge request awaiting its reply.
 */
#include "board/DebugFirmware.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "board/BusMaster.h"
#include "board/InterleavingChecker.h"
#include "board/SimBoard.h"

namespace board {
namespace {

// The PC's side of the firmware: [6A, cmd, 00] and the answer read at 0x00.
struct FirmwareBench {
    FirmwareBench() { sim.debugSlave.SetDebugFirmware(true); }
    DebugFirmware& firmware() { return sim.debugSlave.Firmware(); }
    void Send(uint8_t command) { WriteBytes(sim.pcBus, {0x6A, command, 0x00}); }
    uint8_t Read() {
        uint8_t b = 0;
        RandomRead(sim.pcBus, 0x6A, 0x00, 1, &b);
        return b;
    }
    // One call is one poll: the command is written, then its answer is read back at 0x00.
    uint8_t Ask(uint8_t command) {
        Send(command);
        return Read();
    }
    SimBoard sim;
};

TEST(DebugFirmware, AnswersPollsFetchesAndAcknowledgesAsScripted) {
    FirmwareBench f;
    const std::vector<uint8_t> frame = DebugFirmware::TextFrame("A", 0x2A);
    // The last byte is the XOR of the text byte 0x41 and the code 0x2A, which is 0x6B; the other
    // bytes are fixed by the expected vector.
    EXPECT_EQ(frame, (std::vector<uint8_t>{0xFA, 0xF5, 0x05, 0x41, 0x00, 0x00, 0x00, 0x2A, 0x41 ^ 0x2A}));
    f.firmware().QueueMessage(frame);
    EXPECT_EQ(f.Ask(0x55), 0xF1) << "a message is pending";
    std::vector<uint8_t> fetched;
    // Each 0x25 fetch gives the next frame byte, and a plain read afterwards returns that same
    // byte, so the position moves on with the command, not with the read.
    for (size_t i = 0; i < frame.size(); ++i) {
        fetched.push_back(f.Ask(0x25));
        EXPECT_EQ(f.Read(), fetched.back()) << "a read does not consume";
    }
    EXPECT_EQ(fetched, frame);
    EXPECT_EQ(f.Ask(0x25), 0xFA) << "without an acknowledge the frame starts again";
    // Sending the frame's own code 0x2A acknowledges it and takes it off the queue.
    f.Send(0x2A);
    EXPECT_EQ(f.firmware().PendingMessages(), 0);
    EXPECT_EQ(f.Ask(0x55), 0xF7) << "idle";
    EXPECT_EQ(f.Ask(0x25), 0xF7) << "nothing to fetch: the state byte";

    // A queued pause answers both 0x55 and 0x20 with 0xFC ahead of the pending message until the
    // command 0x00 ends it; then 0x20 reports 0xF1 for the message.
    f.firmware().QueuePause(0xFC);
    f.firmware().QueueMessage(frame);
    EXPECT_EQ(f.Ask(0x55), 0xFC);
    EXPECT_EQ(f.Ask(0x20), 0xFC);
    f.Send(0x00);
    EXPECT_EQ(f.Ask(0x20), 0xF1) << "the pause point ends with 0x00";
    // The two scripted answers go to the next two 0x20 queries only; the 0x55 poll between them
    // still gets 0xF1.
    f.firmware().QueueQueryAnswers({0x11, 0x22});
    EXPECT_EQ(f.Ask(0x20), 0x11);
    EXPECT_EQ(f.Ask(0x55), 0xF1) << "scripted answers are for state queries only";
    EXPECT_EQ(f.Ask(0x20), 0x22);
    EXPECT_EQ(f.Ask(0x20), 0xF1);
    // Count tallies every 0x20 sent, five here, whether the answer came from the pause, a script
    // or the queue.
    EXPECT_EQ(f.firmware().Count(0x20), 5);
}

TEST(DebugFirmware, StopRequestsAreAcceptedAtTheScriptedTryOrNever) {
    // An acceptAt of 0 stands for never: ten tries pass without a 0xF5 answer, accepted stays 0
    // and the output must not be stopped.
    for (int acceptAt : {1, 3, 0}) {
        FirmwareBench f;
        f.firmware().SetStopAcceptedAt(acceptAt);
        int accepted = 0;
        for (int tries = 1; tries <= 10 && accepted == 0; ++tries)
            if (f.Ask(0x2F) == 0xF5) accepted = tries;
        EXPECT_EQ(accepted, acceptAt);
        EXPECT_EQ(f.firmware().OutputStopped(), acceptAt != 0);
    }
}

TEST(DebugFirmware, SilenceRegisterValuesAndTheObserver) {
    FirmwareBench f;
    std::vector<int> seen;
    f.firmware().SetObserver([&](int event) { seen.push_back(event); });
    f.Ask(0x55);
    // One 0x55 poll reports the command code and then -1 to the observer.
    EXPECT_EQ(seen, (std::vector<int>{0x55, -1}));

    // A register write (index, then value at 0x00) still reaches the scaler.
    WriteBytes(f.sim.pcBus, {0x6A, 0x01, 0x30});
    WriteBytes(f.sim.pcBus, {0x6A, 0x00, 0x00});
    WriteBytes(f.sim.pcBus, {0x6A, 0x01, 0x31});
    WriteBytes(f.sim.pcBus, {0x6A, 0x00, 0x5A});
    EXPECT_EQ(f.sim.scaler.View()[0x31], 0x5A);
    // The value byte written at sub-address 0x00 is not taken as the command 0x00, so its count
    // stays zero.
    EXPECT_EQ(f.firmware().Count(0x00), 0);

    f.firmware().SetSilent(true);
    f.sim.pcBus.ClearLog();
    // Silent, the firmware refuses its address, so the command write stops at once and the read
    // leaves RandomRead's 0xFF.
    EXPECT_EQ(f.Ask(0x55), 0xFF);
    EXPECT_EQ(f.sim.pcBus.Transactions()[0], "S @6A- P");
}

// Tagged logs built by hand, of this thread (a) and another one (b).
TEST(InterleavingChecker, CutsTheBusLogIntoExchangesAndFindsThreadsThatMeet) {
    const std::thread::id a = std::this_thread::get_id();
    std::thread::id b;
    // The second id comes from a thread that is started and joined, so the logs carry two distinct
    // thread tags without anything running at once.
    std::thread([&] { b = std::this_thread::get_id(); }).join();
    using E = I2cBus::Event;
    const struct {
        const char* what;
        std::vector<E> log;
        bool passes;
    } cases[] = {
        {"one thread's write and read",
         {{"S", a}, {"@6A+", a}, {"55+", a}, {"00+", a}, {"Sr", a}, {"@6A+", a}, {"00+", a}, {"Sr", a}, {"@6B+", a},
          {"rF1-", a}, {"P", a}},
         true},
        {"an open write ended by another thread's exchange",
         {{"S", a}, {"@6A+", a}, {"2A+", a}, {"00+", a}, {"Sr", b}, {"@6A+", b}, {"41+", b}, {"P", b}},
         true},
        {"an open write followed by another thread's bytes without a START",
         {{"S", a}, {"@6A+", a}, {"2A+", a}, {"00+", a}, {"6A+", b}, {"2F+", b}, {"00+", b}, {"P", b}},
         true},
        {"another thread inside a read",
         {{"S", a}, {"@6A+", a}, {"00+", a}, {"Sr", a}, {"@6B+", a}, {"Sr", b}, {"@6A+", b}, {"P", b}},
         false},
        {"another thread's byte inside a write",
         {{"S", a}, {"@6A+", a}, {"55+", b}, {"P", a}},
         false},
        {"another thread's STOP after a read",
         {{"S", a}, {"@6A+", a}, {"00+", a}, {"Sr", a}, {"@6B+", a}, {"rF1-", a}, {"P", b}},
         false},
        {"exchanges one after the other", {{"S", a}, {"@6A+", a}, {"P", a}, {"S", b}, {"@6A+", b}, {"P", b}}, true},
    };
    // A log passes when the checker returns an empty result; any finding fails it.
    for (const auto& c : cases) EXPECT_EQ(CheckBusInterleaving(c.log).empty(), c.passes) << c.what;
}

TEST(InterleavingChecker, KeepsABridgeRequestWithItsReply) {
    std::thread::id a = std::this_thread::get_id();
    std::thread::id b;
    std::thread([&] { b = std::this_thread::get_id(); }).join();
    // out builds an outgoing bridge exchange whose last data byte is the opcode; in builds an
    // incoming reply; each is tagged with the given thread.
    auto out = [](uint8_t opcode, std::thread::id thread) {
        UsbBridgeSim::Exchange e{false, 0x02, 17, {0x6A, 0, 0, 0, 16, opcode}};
        e.thread = thread;
        return e;
    };
    auto in = [](std::thread::id thread) {
        UsbBridgeSim::Exchange e{true, 0x81, 17, {}};
        e.thread = thread;
        return e;
    };
    const struct {
        const char* what;
        std::vector<UsbBridgeSim::Exchange> log;
        bool passes;
    } cases[] = {
        {"write then read by one thread", {out(0x11, a), out(0x04, a), in(a)}, true},
        {"a write then another thread's read", {out(0x11, a), out(0x04, b), in(b)}, true},
        {"another thread's block before the reply", {out(0x04, a), out(0x11, b), in(a)}, false},
        {"a reply taken by another thread", {out(0x04, a), in(b)}, false},
    };
    // As the cases show, after a 0x04 block the next exchange must be the reply taken by the same
    // thread, while a 0x11 block may come before another thread's 0x04 and its reply.
    for (const auto& c : cases) EXPECT_EQ(CheckBridgeInterleaving(c.log).empty(), c.passes) << c.what;
}

}  // namespace
}  // namespace board
