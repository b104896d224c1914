#include "board/McuSerialPeer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "board/SimBoard.h"
#include "platform/PseudoTerminal.h"
#include "platform/SerialPort.h"

namespace board {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

// The PC's end: the real serial-port code on the peer's pseudo-terminal.
std::unique_ptr<platform::SerialPort> OpenPc(const McuSerialPeer& peer) {
    platform::SerialOpen opened = platform::OpenSerialDevice(peer.DevicePath());
    EXPECT_NE(opened.port, nullptr) << opened.error;
    if (opened.port) {
        EXPECT_TRUE(opened.port->SetLine(9600, nullptr));
    }
    return std::move(opened.port);
}

void Send(platform::SerialPort& port, const Bytes& frame) { ASSERT_TRUE(port.Write(frame.data(), int(frame.size()))); }

// Waits until `want` bytes wait (or `wait` is over) and reads what is there.
Bytes Receive(platform::SerialPort& port, int want, std::chrono::milliseconds wait) {
    Bytes bytes(static_cast<size_t>(port.WaitForInput(want, static_cast<int>(wait.count()))));
    bytes.resize(static_cast<size_t>(port.Read(bytes.data(), int(bytes.size()))));
    return bytes;
}

class McuSerialPeerTest : public ::testing::Test {
protected:
    SimBoard sim;
    McuSerialPeer peer{sim.mcu};
};

TEST_F(McuSerialPeerTest, CarriesOutFramesAcrossRepeatedOpenAndClose) {
    const std::vector<Bytes> frames = {
        {0x5A, 0x01, 0x02, 0x03, 0x04},  // halt
        {0x5A, 0x00, 0x00, 0x00, 0x00},  // not the halt frame: ignored
        {0x5D, 0x74, 0x10, 0xC3, 0x00},  // scaler register 0x10 = C3
        {0x5B, 0x04, 0x03, 0x02, 0x01},  // run
    };
    // One open and close per frame, as the link does; the frame split in two
    // writes of one open still counts as one.
    for (const Bytes& frame : frames) {
        auto port = OpenPc(peer);
        ASSERT_NE(port, nullptr);
        Send(*port, Bytes(frame.begin(), frame.begin() + 2));
        Send(*port, Bytes(frame.begin() + 2, frame.end()));
    }
    ASSERT_TRUE(peer.WaitForFrames(frames.size(), 2s));

    std::vector<Bytes> received;
    for (const auto& frame : peer.ReceivedFrames()) received.emplace_back(frame.begin(), frame.end());
    EXPECT_EQ(received, frames);
    EXPECT_EQ(sim.mcu.HaltRequests(), (std::vector<bool>{true, false}));
    EXPECT_EQ(sim.scaler.Get(0x10), 0xC3);
}

TEST_F(McuSerialPeerTest, ReadRepliesWithTheCommandAndTheRegistersAndFaultsBendTheReply) {
    {
        const auto board = peer.LockBoard();
        for (int i = 0; i < 16; ++i) sim.scaler.Page(0)[(0xF8 + i) & 0xFF] = static_cast<uint8_t>(0x30 + i);
    }
    Bytes full = {0x5C};
    for (int i = 0; i < 16; ++i) full.push_back(static_cast<uint8_t>(0x30 + i));
    const Bytes readFrame = {0x5C, 0x74, 0xF8, 0x10, 0x00};  // register numbers wrap past FF

    auto port = OpenPc(peer);
    ASSERT_NE(port, nullptr);
    Send(*port, readFrame);
    EXPECT_EQ(Receive(*port, 17, 1s), full);

    Send(*port, {0x5C, 0x50, 0x00, 0x02, 0x00});  // nothing at 0x50 on the MCU's bus
    EXPECT_EQ(Receive(*port, 3, 1s), (Bytes{0x5C, 0xFF, 0xFF}));

    peer.SetShortReply(5);
    Send(*port, readFrame);
    EXPECT_EQ(Receive(*port, 17, 100ms), Bytes(full.begin(), full.begin() + 5));

    peer.SetShortReply(-1);
    peer.SetExtraBytes(40);
    Send(*port, readFrame);
    Bytes padded = full;
    padded.insert(padded.end(), 40, 0xEE);
    EXPECT_EQ(Receive(*port, 57, 1s), padded);

    peer.SetExtraBytes(0);
    peer.SetSilent(true);
    Send(*port, readFrame);
    ASSERT_TRUE(peer.WaitForFrames(5, 1s));
    EXPECT_EQ(Receive(*port, 1, 50ms), Bytes{});

    peer.SetSilent(false);
    peer.SetLateReply(150);
    Send(*port, readFrame);
    ASSERT_TRUE(peer.WaitForFrames(6, 1s));
    EXPECT_EQ(Receive(*port, 1, 50ms), Bytes{});
    EXPECT_EQ(Receive(*port, 17, 1s), full);
}

// The line's number in /dev/pts.
int LineNumber(const std::string& path) { return std::stoi(path.substr(path.rfind('/') + 1)); }

// A port that is pulled out stays gone: the PC cannot open its device again,
// and the line's number goes to no pseudo-terminal made later (as other
// tests' boards make them at the same time), which the PC would then open
// in its place. Numbers are given lowest first, so making lines until one's
// number is past the gone one's would have given it again.
TEST_F(McuSerialPeerTest, APortThatIsGoneStaysGoneAndItsNameGoesToNoOtherLine) {
    const std::string path = peer.DevicePath();
    peer.SetGoneAfterFrames(0);
    {
        auto port = OpenPc(peer);
        ASSERT_NE(port, nullptr);
        Send(*port, {0x5A, 0x01, 0x02, 0x03, 0x04});
    }
    ASSERT_TRUE(peer.WaitForFrames(1, 1s));
    EXPECT_EQ(sim.mcu.HaltRequests(), std::vector<bool>{}) << "the frame that met the port going is not carried out";

    std::vector<std::unique_ptr<platform::PseudoTerminal>> others;
    while (others.empty() || LineNumber(others.back()->SlavePath()) < LineNumber(path)) {
        others.push_back(std::make_unique<platform::PseudoTerminal>());
        EXPECT_NE(others.back()->SlavePath(), path);
    }
    EXPECT_EQ(platform::OpenSerialDevice(path).port, nullptr);
}

TEST(McuSerialPeerLifetimeTest, EndsPromptlyWhileAReplyIsHeldBack) {
    SimBoard sim;
    auto peer = std::make_unique<McuSerialPeer>(sim.mcu);
    auto port = OpenPc(*peer);
    ASSERT_NE(port, nullptr);
    peer->SetLateReply(60000);
    Send(*port, {0x5C, 0x74, 0x00, 0x10, 0x00});
    ASSERT_TRUE(peer->WaitForFrames(1, 1s));

    // Long before the held-back reply was due (a margin a loaded machine keeps).
    const auto start = std::chrono::steady_clock::now();
    peer.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
}

}  // namespace
}  // namespace board
