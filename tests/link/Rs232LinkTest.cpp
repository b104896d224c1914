#include "link/Rs232Link.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "board/McuSerialPeer.h"
#include "board/SimBoard.h"
#include "link/BusLock.h"
#include "link/Pacer.h"
#include "platform/SerialPort.h"
#include "tests/support/RecordingLinkHost.h"
#include "tests/support/Unprivileged.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
// The box of a port that does not open: its text, then the device, why and
// what to do.
std::pair<std::string, std::string> OpenErrorBox(const std::string& device) {
    return {"開啟通訊埠錯誤!!\n\n" + platform::SerialPortProblem("Cannot open serial port " + device +
                                                                     ": No such file or directory",
                                                                 platform::SerialOpenFailure::kOther),
            "Comm Error"};
}

// The real termios code on the pseudo-terminal of the simulated board's MCU:
// COM1 is the board, every other COM port is missing.
class Rs232Test : public ::testing::Test {
protected:
    Rs232Test() : link(host, busLock, pacer, [this](int com) { return com == 1 ? peer.DevicePath() : missing; }) {
        // Scaler register r holds r ^ 0x5A, device EEPROM byte i holds 0xFF - i.
        const auto board = peer.LockBoard();
        for (int r = 0; r < 256; ++r) sim.scaler.Page(0)[r] = static_cast<uint8_t>(r ^ 0x5A);
        for (int i = 0; i < 256; ++i) sim.deviceEeprom.Data()[i] = static_cast<uint8_t>(0xFF - i);
    }

    // The page-row read: frame, fixed wait, reply reader.
    vex::McuReply ReadRow(int row) {
        const uint8_t frame[5] = {0x5C, 0x74, static_cast<uint8_t>(row * 16), 0x10, 0x00};
        link.ComSend(5, frame);
        pacer.BusyWait(120);
        const auto reply = link.ComReadReply(16);
        EXPECT_TRUE(reply.has_value()) << "the port is open";
        return reply.value_or(vex::McuReply{});
    }

    std::vector<Bytes> Frames() const {
        std::vector<Bytes> frames;
        for (const auto& frame : peer.ReceivedFrames()) frames.emplace_back(frame.begin(), frame.end());
        return frames;
    }

    // The reply's payload holds `values`.
    static void ExpectPayload(const vex::McuReply& reply, const std::array<int, 16>& values) {
        for (int i = 0; i < 16; ++i) EXPECT_EQ(reply.payload[i], values[i]) << "payload byte " << i;
    }
    static std::array<int, 16> ScalerRow(int row) {
        std::array<int, 16> values{};
        for (int i = 0; i < 16; ++i) values[i] = (row * 16 + i) ^ 0x5A;
        return values;
    }

    const std::string missing = "/nonexistent/ttyBench";
    board::SimBoard sim;
    board::McuSerialPeer& peer = sim.serialPeer;
    testing_support::RecordingLinkHost host;
    vex::BusLock busLock;
    vex::Pacer pacer{0};
    vex::Rs232Link link;
};

TEST_F(Rs232Test, HaltRunAndRegisterWriteReachTheBoardByteForByte) {
    link.ComMcuStop();
    EXPECT_FALSE(link.IsOpen());
    link.ComMcuRun();
    link.ComOpen();
    link.ComRegWrite(0x3C, 0xA5);
    link.ComClose();

    ASSERT_TRUE(peer.WaitForFrames(3, 2s));
    EXPECT_EQ(Frames(), (std::vector<Bytes>{{0x5A, 0x01, 0x02, 0x03, 0x04},
                                            {0x5B, 0x04, 0x03, 0x02, 0x01},
                                            {0x5D, 0x74, 0x3C, 0xA5, 0x00}}));
    EXPECT_EQ(sim.mcu.HaltRequests(), (std::vector<bool>{true, false}));
    EXPECT_EQ(sim.scaler.Get(0x3C), 0xA5);
    EXPECT_TRUE(host.messageBoxes.empty());
}

TEST_F(Rs232Test, ReadRepliesCarryTheRegistersAndTheDevicesBytes) {
    host.baudIndex = 3;
    link.ComOpen();
    ASSERT_TRUE(link.IsOpen());
    for (int row : {0, 7, 15}) {
        const vex::McuReply reply = ReadRow(row);
        EXPECT_TRUE(reply.complete);
        ExpectPayload(reply, ScalerRow(row));
    }

    // A device behind the MCU, and a single timing-controller byte.
    const uint8_t eepromRow[5] = {0x5C, 0xA0, 0x20, 0x10, 0x00};
    link.ComSend(5, eepromRow);
    const auto device = link.ComReadReply(16);
    ASSERT_TRUE(device);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(device->payload[i], 0xFF - 0x20 - i) << i;
    const uint8_t tconRead[5] = {0x5C, 0x74, 0x44, 0x01, 0x01};
    link.ComSend(5, tconRead);
    const auto tcon = link.ComReadReply(1);
    ASSERT_TRUE(tcon);
    EXPECT_TRUE(tcon->complete);
    EXPECT_EQ(tcon->payload[0], 0x44 ^ 0x5A);
    link.ComClose();

    // Item 3 of cbBaud put the port at 14400 baud (a custom termios speed).
    const int fd = ::open(peer.DevicePath().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    termios line{};
    EXPECT_EQ(::tcgetattr(fd, &line), 0);
    ::close(fd);
    constexpr tcflag_t kCustomSpeed = 0010000;  // BOTHER
    EXPECT_EQ(line.c_cflag & CBAUD, kCustomSpeed);
    EXPECT_TRUE(host.messageBoxes.empty());
}

TEST_F(Rs232Test, ShortMissingAndOverlongRepliesLeaveTheBufferedBytesAndSaySo) {
    link.replyTimeoutMs = 50;
    link.ComOpen();
    ASSERT_TRUE(ReadRow(0).complete);

    // 5 reply bytes: payload 0-3 are row 1's, payload 4 is the zero put
    // after the bytes read, 5-15 are still row 0's.
    peer.SetShortReply(5);
    vex::McuReply reply = ReadRow(1);
    EXPECT_FALSE(reply.complete);
    std::array<int, 16> mixed = ScalerRow(0);
    for (int i = 0; i < 4; ++i) mixed[i] = ScalerRow(1)[i];
    mixed[4] = 0;
    ExpectPayload(reply, mixed);

    // 17 + 50 bytes waiting: all discarded, the payload is the buffer's.
    peer.SetShortReply(-1);
    peer.SetExtraBytes(50);
    reply = ReadRow(2);
    EXPECT_FALSE(reply.complete);
    ExpectPayload(reply, mixed);

    // A few bytes too many are read, and still not the reply asked for.
    peer.SetExtraBytes(3);
    reply = ReadRow(3);
    EXPECT_FALSE(reply.complete);
    ExpectPayload(reply, ScalerRow(3));

    // The queue is emptied before each frame: the next reply is read on its own.
    peer.SetExtraBytes(0);
    reply = ReadRow(4);
    EXPECT_TRUE(reply.complete);
    ExpectPayload(reply, ScalerRow(4));

    // No reply at all: the buffer's bytes again.
    peer.SetSilent(true);
    reply = ReadRow(5);
    EXPECT_FALSE(reply.complete);
    ExpectPayload(reply, ScalerRow(4));
    link.ComClose();
}

TEST_F(Rs232Test, AReplyThatComesLateNeverLandsInTheNextRow) {
    link.replyTimeoutMs = 20;
    link.ComOpen();
    // Row 6's reply comes long after its read gave up (at 20 ms: a margin a
    // loaded machine keeps).
    peer.SetLateReply(600);
    EXPECT_FALSE(ReadRow(6).complete);
    // It arrives while nobody reads; row 7's frame drops it. The board
    // answers its frames in turn: once a run frame sent after row 6's is
    // carried out, row 6's reply is on the line.
    const uint8_t run[5] = {0x5B, 0x04, 0x03, 0x02, 0x01};
    link.ComSend(5, run);
    ASSERT_TRUE(peer.WaitForFrames(2, 10s));
    peer.SetLateReply(0);
    link.replyTimeoutMs = 1000;
    const vex::McuReply reply = ReadRow(7);
    EXPECT_TRUE(reply.complete);
    ExpectPayload(reply, ScalerRow(7));
    link.ComClose();
}

// A row is taken only from its whole reply: a reply that is short, never
// comes, or cannot come because the port went away leaves its row alone
// (the reply buffer still holds an earlier row there).
TEST_F(Rs232Test, OnlyCompleteRepliesBecomeRows) {
    link.replyTimeoutMs = 20;
    const struct {
        const char* name;
        void (*fault)(board::McuSerialPeer&);
    } cases[] = {
        {"short", [](board::McuSerialPeer& p) { p.SetShortReply(9); }},
        {"silent", [](board::McuSerialPeer& p) { p.SetSilent(true); }},
        {"port gone", [](board::McuSerialPeer& p) { p.SetGoneAfterFrames(0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        link.ComOpen();
        std::vector<int> rows;
        std::array<uint8_t, 256> image{};
        const bool complete = link.ComReadRows(0x74, 3, 120, [&](int row, const vex::McuReply& reply) {
            rows.push_back(row);
            for (int i = 0; i < 16; ++i) image[row * 16 + i] = reply.payload[i];
            if (row == 0) c.fault(peer);
        });
        link.ComClose();
        EXPECT_FALSE(complete);
        EXPECT_EQ(rows, std::vector<int>{0}) << "no row after the first reply that was not whole";
        for (int i = 16; i < 48; ++i) ASSERT_EQ(image[i], 0) << "nothing copied into register " << i;
        // The port gone is the last case: its pseudo-terminal stays closed.
        peer.SetShortReply(-1);
        peer.SetSilent(false);
    }
}

// One user action may open the port several times (its halt, the model
// detection, its frames): a port that does not open is told once in it, and
// once in each action after it.
TEST_F(Rs232Test, MissingPortIsToldOncePerActionAndSendsNothing) {
    host.comPortIndex = 4;  // COM5
    link.NewAction();
    link.ComOpen();
    EXPECT_FALSE(link.IsOpen());
    const auto kOpenError = OpenErrorBox(missing);
    EXPECT_EQ(host.messageBoxes, (std::vector{kOpenError}));

    // The console learns which device failed and why.
    ASSERT_EQ(host.logLines.size(), 1u);
    EXPECT_NE(host.logLines[0].find(missing), std::string::npos) << host.logLines[0];

    // The rest of the operation runs on and reads nothing.
    const uint8_t frame[5] = {0x5C, 0x74, 0x00, 0x10, 0x00};
    link.ComSend(5, frame);
    EXPECT_FALSE(link.ComReadReply(16).has_value());
    link.ComClose();

    // The same action opens the port again: the failure was told.
    link.ComMcuStop();
    link.ComMcuRun();
    EXPECT_EQ(host.messageBoxes, (std::vector{kOpenError}));
    EXPECT_EQ(host.logLines.size(), 1u);

    // The next action tells its own failure, once.
    link.NewAction();
    link.ComMcuStop();
    link.ComMcuStop();
    EXPECT_EQ(host.messageBoxes, (std::vector{kOpenError, kOpenError}));
    EXPECT_FALSE(peer.WaitForFrames(1, 100ms));
    {
        const auto board = peer.LockBoard();
        EXPECT_TRUE(sim.mcu.HaltRequests().empty());
    }

    // No selection is COM1, the board. A port that opened and then fails
    // within the same action is a failure of its own, told again.
    host.comPortIndex = -1;
    link.ComMcuStop();
    EXPECT_TRUE(peer.WaitForFrames(1, 2s));
    EXPECT_EQ(host.messageBoxes.size(), 2u);
    host.comPortIndex = 4;
    link.ComMcuStop();
    EXPECT_EQ(host.messageBoxes, (std::vector{kOpenError, kOpenError, kOpenError}));
}

// COM1 held by another program (another vexbench, or ddcprobe's power
// switch): the box says it is in use, names no group to join, and nothing
// is sent. Root is refused by the holder's lock, an ordinary user already by
// open() (EBUSY); the box is the same.
TEST_F(Rs232Test, APortAnotherProgramHoldsIsToldInUseWithoutTheGroupRemedy) {
    SCOPED_TRACE(testing_support::TestsRunAsRoot() ? "as root" : "as an ordinary user");
    const std::string device = peer.DevicePath();
    platform::SerialOpen holder = platform::OpenSerialDevice(device);
    ASSERT_NE(holder.port, nullptr) << holder.error;
    host.comPortIndex = 0;
    link.NewAction();
    link.ComMcuStop();
    ASSERT_EQ(host.messageBoxes.size(), 1u);
    EXPECT_EQ(host.messageBoxes[0].second, "Comm Error");
    const std::string& box = host.messageBoxes[0].first;
    EXPECT_EQ(box.rfind("開啟通訊埠錯誤!!\n\nSerial port " + device +
                            " is in use by another program\n\nTry again when that program has let it go.",
                        0),
              0u)
        << box;
    EXPECT_EQ(box.find("dialout"), std::string::npos) << box;
    EXPECT_FALSE(peer.WaitForFrames(1, 100ms));

    holder.port.reset();
    link.NewAction();
    link.ComMcuStop();
    EXPECT_TRUE(peer.WaitForFrames(1, 2s));
    EXPECT_EQ(host.messageBoxes.size(), 1u);
}

TEST_F(Rs232Test, AnOperationWaitsForTheBusHeldByAnotherThread) {
    std::future<void> stop;
    {
        std::lock_guard held(busLock);
        stop = std::async(std::launch::async, [this] { link.ComMcuStop(); });
        EXPECT_EQ(stop.wait_for(100ms), std::future_status::timeout);
        EXPECT_TRUE(peer.ReceivedFrames().empty());
    }
    stop.get();
    EXPECT_TRUE(peer.WaitForFrames(1, 2s));
}

TEST(Rs232BaudTest, BaudIndexMapsToTheBenchSpeeds) {
    const std::pair<int, int> cases[] = {{-1, 9600}, {0, 2400}, {1, 4800}, {2, 9600},
                                         {3, 14400}, {4, 19200}, {5, 9600}};
    for (const auto& [index, baud] : cases) EXPECT_EQ(vex::Rs232Link::BaudForIndex(index), baud) << index;
}

}  // namespace
