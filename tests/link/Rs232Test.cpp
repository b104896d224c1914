#include "link/Rs232.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <future>
#include <map>
#include <utility>
#include <vector>

#include "board/McuSerialPeer.h"
#include "board/SimBoard.h"
#include "link/Delay.h"
#include "tests/support/RecordingLinkHost.h"

namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;
using Cell = std::pair<int, int>;  // column, row

std::string Hex(int value) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", value);
    return text;
}

const std::pair<std::string, std::string> kOpenError{"開啟通訊埠錯誤!!", "Comm Error"};

// The real termios code on the pseudo-terminal of the simulated board's MCU:
// COM1 is the board, every other COM port is missing.
class Rs232Test : public ::testing::Test {
protected:
    Rs232Test() : link(host, busMutex, [this](int com) { return com == 1 ? peer.DevicePath() : missing; }) {
        vex::SetSpinPercentForTests(0);
        // Scaler register r holds r ^ 0x5A, device EEPROM byte i holds 0xFF - i.
        const auto board = peer.LockBoard();
        for (int r = 0; r < 256; ++r) sim.scaler.Page(0)[r] = static_cast<uint8_t>(r ^ 0x5A);
        for (int i = 0; i < 256; ++i) sim.deviceEeprom.Data()[i] = static_cast<uint8_t>(0xFF - i);
    }

    // The page-row read: frame, fixed wait, reply reader.
    int ReadCrRow(int row) {
        const uint8_t frame[5] = {0x5C, 0x74, static_cast<uint8_t>(row * 16), 0x10, 0x00};
        link.ComSend(5, frame);
        vex::BusyWait(120);
        return link.ComReplyToCrRow(static_cast<uint8_t>(row), 0, 16);
    }

    std::vector<Bytes> Frames() const {
        std::vector<Bytes> frames;
        for (const auto& frame : peer.ReceivedFrames()) frames.emplace_back(frame.begin(), frame.end());
        return frames;
    }

    // The row's cells and image bytes as they would look holding `values`.
    void ExpectRow(int row, const std::array<int, 16>& values) {
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(host.crCells[Cell(i + 1, row + 1)], Hex(values[i])) << "row " << row << " column " << i;
            EXPECT_EQ(host.pageImage[row * 16 + i], values[i]) << "row " << row << " column " << i;
        }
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
    std::recursive_mutex busMutex;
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

TEST_F(Rs232Test, ReadRepliesLandInTheGridsTheImageAndTheEdits) {
    host.baudIndex = 3;
    link.ComOpen();
    ASSERT_TRUE(link.IsOpen());
    for (int row : {0, 7, 15}) {
        EXPECT_EQ(ReadCrRow(row), 16);
        ExpectRow(row, ScalerRow(row));
    }
    EXPECT_EQ(host.crCells.size(), 48u);

    // A row that would run past the 256-byte image is refused untouched.
    EXPECT_EQ(link.ComReplyToCrRow(15, 8, 16), 0);
    EXPECT_EQ(host.crCells.size(), 48u);

    // IIC Device tab: a device behind the MCU, into sgIIC only.
    const auto image = host.pageImage;
    const uint8_t eepromRow[5] = {0x5C, 0xA0, 0x20, 0x10, 0x00};
    link.ComSend(5, eepromRow);
    EXPECT_EQ(link.ComReplyToIicRow(2, 0, 16), 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(host.iicCells[Cell(i + 1, 3)], Hex(0xFF - 0x20 - i)) << i;
    EXPECT_EQ(host.pageImage, image);

    // Timing-controller reads: edits 0-5 show the byte, others keep it.
    const uint8_t tconRead[5] = {0x5C, 0x74, 0x44, 0x01, 0x01};
    link.ComSend(5, tconRead);
    link.ComReplyToTconEdit(5);
    EXPECT_EQ(host.tconEdits, (std::map<int, std::string>{{5, Hex(0x44 ^ 0x5A)}}));
    link.ComSend(5, tconRead);
    link.ComReplyToTconEdit(7);
    EXPECT_EQ(link.ReplyByte, 0x44 ^ 0x5A);
    EXPECT_EQ(host.tconEdits.size(), 1u);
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

TEST_F(Rs232Test, ShortAndOverlongRepliesLeaveTheBufferedBytes) {
    link.replyTimeoutMs = 50;
    link.ComOpen();
    ASSERT_EQ(ReadCrRow(0), 16);

    // 5 reply bytes: payload 0-3 are row 1's, payload 4 is the zero put
    // after the bytes read, 5-15 are still row 0's.
    peer.SetShortReply(5);
    ASSERT_EQ(ReadCrRow(1), 16);
    std::array<int, 16> mixed = ScalerRow(0);
    for (int i = 0; i < 4; ++i) mixed[i] = ScalerRow(1)[i];
    mixed[4] = 0;
    ExpectRow(1, mixed);

    // 17 + 50 bytes waiting: all discarded, the payload is the buffer's.
    peer.SetShortReply(-1);
    peer.SetExtraBytes(50);
    ASSERT_EQ(ReadCrRow(2), 16);
    ExpectRow(2, mixed);

    // The queue was emptied: the next reply is read on its own.
    peer.SetExtraBytes(0);
    ASSERT_EQ(ReadCrRow(3), 16);
    ExpectRow(3, ScalerRow(3));

    // No reply at all: the buffer's bytes again.
    peer.SetSilent(true);
    ASSERT_EQ(ReadCrRow(4), 16);
    ExpectRow(4, ScalerRow(3));
    link.ComClose();
}

TEST_F(Rs232Test, MissingPortShowsOneMessagePerOpenAndSendsNothing) {
    host.comPortIndex = 4;  // COM5
    link.ComOpen();
    EXPECT_FALSE(link.IsOpen());
    EXPECT_EQ(host.messageBoxes, (std::vector{kOpenError}));

    // The rest of the operation runs on and does nothing.
    const uint8_t frame[5] = {0x5C, 0x74, 0x00, 0x10, 0x00};
    link.ComSend(5, frame);
    EXPECT_EQ(link.ComReplyToCrRow(0, 0, 16), 0);
    EXPECT_EQ(link.ComReplyToIicRow(0, 0, 16), 0);
    link.ComReplyToTconEdit(0);
    link.ComClose();
    EXPECT_TRUE(host.crCells.empty());
    EXPECT_TRUE(host.iicCells.empty());
    EXPECT_TRUE(host.tconEdits.empty());

    link.ComMcuStop();
    EXPECT_EQ(host.messageBoxes, (std::vector{kOpenError, kOpenError}));
    EXPECT_FALSE(peer.WaitForFrames(1, 100ms));
    {
        const auto board = peer.LockBoard();
        EXPECT_TRUE(sim.mcu.HaltRequests().empty());
    }

    // No selection is COM1, the board.
    host.comPortIndex = -1;
    link.ComMcuStop();
    EXPECT_TRUE(peer.WaitForFrames(1, 2s));
    EXPECT_EQ(host.messageBoxes.size(), 2u);
}

TEST_F(Rs232Test, AnOperationWaitsForTheBusHeldByAnotherThread) {
    std::future<void> stop;
    {
        std::lock_guard held(busMutex);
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
