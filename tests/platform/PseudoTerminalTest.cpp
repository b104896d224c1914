/*
 * Tests PseudoTerminal's master side against the real SerialPort opened on its slave path. The
 * tests check that bytes pass unchanged both ways, that a closed slave reads as hung up until it
 * is opened again, and that Wake from another thread ends a blocking Wait or a stalled WriteAll
 * for good. Each test makes its own PseudoTerminal and opens the slave through OpenSlave, which
 * also sets the line to 9600 baud.
 */
#include "platform/PseudoTerminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <vector>

#include "platform/SerialPort.h"

namespace platform {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using Event = PseudoTerminal::Event;

// The other end: the real serial-port code on the slave side.
std::unique_ptr<SerialPort> OpenSlave(const PseudoTerminal& pty) {
    SerialOpen opened = OpenSerialDevice(pty.SlavePath());
    EXPECT_NE(opened.port, nullptr) << opened.error;
    if (opened.port) {
        EXPECT_TRUE(opened.port->SetLine(9600, nullptr));
    }
    return std::move(opened.port);
}

TEST(PseudoTerminalTest, CarriesBytesUntouchedBothWays) {
    PseudoTerminal pty;
    auto port = OpenSlave(pty);
    ASSERT_NE(port, nullptr);
    // With the slave open and nothing sent, a short wait ends in TimedOut, not Input or HungUp.
    EXPECT_EQ(pty.Wait(20), Event::TimedOut);

    // Bytes a line discipline would translate, eat or answer.
    const Bytes awkward = {0x0D, 0x0A, 0x11, 0x13, 0x03, 0x1A, 0x7F, 0x00, 0xFF, 0x0D};
    ASSERT_TRUE(port->Write(awkward.data(), static_cast<int>(awkward.size())));
    Bytes got;
    // One Read may return only part of what was written, so reads repeat until all ten bytes are
    // in, or until a one-second wait reports something other than Input.
    while (got.size() < awkward.size() && pty.Wait(1000) == Event::Input) {
        uint8_t buffer[64];
        const int n = pty.Read(buffer, sizeof buffer);
        got.insert(got.end(), buffer, buffer + n);
    }
    EXPECT_EQ(got, awkward);
    uint8_t spare[4];
    EXPECT_EQ(pty.Read(spare, sizeof spare), 0);  // nothing waits: returns at once

    ASSERT_TRUE(pty.WriteAll(awkward.data(), awkward.size()));
    Bytes back(awkward.size() + 1);  // one more: a translated CR would show up as extra
    // Eleven bytes are asked for and ten were sent, so the wait runs its full 200 ms and returns
    // 10, unless the line added a byte.
    const int queued = port->WaitForInput(static_cast<int>(back.size()), 200);
    back.resize(static_cast<size_t>(port->Read(back.data(), queued)));
    EXPECT_EQ(back, awkward);
}

TEST(PseudoTerminalTest, ReportsTheHangUpOfTheSlaveSideUntilItIsOpenedAgain) {
    PseudoTerminal pty;
    OpenSlave(pty).reset();
    EXPECT_EQ(pty.Wait(1000), Event::HungUp);
    // Asking again gives HungUp again: the state lasts as long as no one has the slave open.
    EXPECT_EQ(pty.Wait(1000), Event::HungUp);
    uint8_t buffer[4];
    EXPECT_EQ(pty.Read(buffer, sizeof buffer), 0);

    // Bytes written meanwhile fill the line until it is full, then nobody takes them.
    const Bytes flood(1 << 20, 0x55);
    // No one reads the slave, so the 1 MiB write fills the line and then fails instead of
    // blocking.
    EXPECT_FALSE(pty.WriteAll(flood.data(), flood.size()));

    auto port = OpenSlave(pty);
    ASSERT_NE(port, nullptr);
    // PurgeInput drops what the flood left queued on the slave. After the reopen, the master no
    // longer sees a hang-up.
    port->PurgeInput();
    EXPECT_EQ(pty.Wait(20), Event::TimedOut);
}

TEST(PseudoTerminalTest, AWakeFromAnotherThreadEndsAWaitOrAStalledWriteForGood) {
    const Bytes flood(1 << 20, 0x55);
    const struct {
        const char* name;
        std::function<bool(PseudoTerminal&)> endsWoken;
    } cases[] = {
        {"wait", [](PseudoTerminal& pty) { return pty.Wait(-1) == Event::Woken; }},
        {"write to a slave side that never reads",
         [&](PseudoTerminal& pty) { return !pty.WriteAll(flood.data(), flood.size()); }},
    };
    for (const auto& c : cases) {
        PseudoTerminal pty;
        auto port = OpenSlave(pty);
        ASSERT_NE(port, nullptr);
        EXPECT_FALSE(pty.WokenWithin(10)) << c.name;

        std::future<bool> call = std::async(std::launch::async, [&] { return c.endsWoken(pty); });
        // Still running after 50 ms shows the call really blocks until the wake.
        EXPECT_EQ(call.wait_for(50ms), std::future_status::timeout) << c.name;
        pty.Wake();
        ASSERT_EQ(call.wait_for(2s), std::future_status::ready) << c.name;
        EXPECT_TRUE(call.get()) << c.name;
        // The wake stays: every later Wait(-1) returns Woken at once, and WokenWithin(0) is true.
        EXPECT_EQ(pty.Wait(-1), Event::Woken) << c.name;
        EXPECT_TRUE(pty.WokenWithin(0)) << c.name;
    }
}

}  // namespace
}  // namespace platform
