// What the program opens at start: on real hardware the printer port the
// settings name, never a silent stand-in for it; on the simulated board
// every link.

#include "app/BoardConnections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "board/Eeprom24c.h"
#include "board/SimBoard.h"
#include "link/ScalerModels.h"
#include "platform/Clock.h"
#include "tests/support/TempFolder.h"

namespace {

// The system folder for one test, through the variable the program reads.
class SystemFolderForTest {
public:
    explicit SystemFolderForTest(const std::filesystem::path& folder) {
        if (const char* old = std::getenv("BENCHDESK_SYSDIR")) old_ = old;
        ::setenv("BENCHDESK_SYSDIR", folder.c_str(), 1);
        ::unsetenv("BENCHDESK_PARPORT");
    }
    ~SystemFolderForTest() {
        if (old_) {
            ::setenv("BENCHDESK_SYSDIR", old_->c_str(), 1);
        } else {
            ::unsetenv("BENCHDESK_SYSDIR");
        }
    }

private:
    std::optional<std::string> old_;
};

TEST(BoardConnections, TheParallelDeviceOfTheSettingsIsTheOneOpened) {
    testing_support::TempFolder folder;
    SystemFolderForTest system(folder.path());
    const std::string named = (folder / "parport7").string();  // no such device
    std::ofstream(folder / "hardware.ini") << "[Parallel]\r\nDevice=" << named << "\r\n";

    const vex::BoardConnections board = vex::OpenHardwareBoard();
    ASSERT_EQ(board.problems.size(), 1u);
    EXPECT_NE(board.problems[0].find(named), std::string::npos) << board.problems[0];
    ASSERT_NE(board.port, nullptr) << "the program still starts, with a port where nothing answers";
    EXPECT_EQ(board.port->ReadPort(0x379).value_or(0xFF) & 0x80, 0) << "SDA reads high";
}

TEST(BoardConnections, TheSimulatedBoardCarriesEveryLinkAndTheStartingModel) {
    platform::ManualClock clock;
    const vex::BoardConnections board = vex::OpenSimulatedBoard(clock);
    ASSERT_NE(board.simulated, nullptr);
    EXPECT_EQ(board.port, &board.simulated->printerPort);
    EXPECT_EQ(board.usb, &board.simulated->usbBridge);
    EXPECT_EQ(board.deviceForCom(3), board.simulated->serialPeer.DevicePath());
    EXPECT_EQ(vex::ScalerTypeForId(board.simulated->scaler.Get(0x00)), vex::kFallbackScalerType);
    EXPECT_TRUE(board.problems.empty());
}

TEST(BoardConnections, TheSimulatedEdidEepromHoldsAValidEdid) {
    platform::ManualClock clock;
    const vex::BoardConnections board = vex::OpenSimulatedBoard(clock);
    const std::vector<uint8_t>& edid = board.simulated->edidEeprom.Data();
    const std::vector<uint8_t> header{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
    EXPECT_TRUE(std::equal(header.begin(), header.end(), edid.begin()));
    EXPECT_EQ(std::accumulate(edid.begin(), edid.begin() + 128, 0) % 256, 0);
}

// The EEPROMs on the PC's bus end their write cycle with time, as a 24C02
// does: refused addressings do not end it, 5 ms on the clock do.
TEST(BoardConnections, TheSimulatedEepromsWriteCycleEndsWithTime) {
    platform::ManualClock clock;
    const vex::BoardConnections board = vex::OpenSimulatedBoard(clock);
    board::SimBoard& sim = *board.simulated;
    const auto lock = sim.Lock();
    for (const uint8_t address : {0xA0, 0xA2}) {
        sim.pcBus.Start();
        ASSERT_TRUE(sim.pcBus.Address(address));
        sim.pcBus.WriteByte(0x10);
        sim.pcBus.WriteByte(0x5A);
        sim.pcBus.Stop();
        for (int attempt = 0; attempt < 10; ++attempt) {
            sim.pcBus.Start();
            EXPECT_FALSE(sim.pcBus.Address(address)) << attempt;
            sim.pcBus.Stop();
        }
        clock.AdvanceMicroseconds(board::Eeprom24c::kTypicalWriteCycleUs);
        sim.pcBus.Start();
        EXPECT_TRUE(sim.pcBus.Address(address));
        sim.pcBus.Stop();
    }
}

// A real bridge's acknowledge polling takes time: the program's simulated
// bridge waits out the EEPROM's write cycle before the next write and the
// read right after, as the HDCP blocks and EDID pages over USB need.
TEST(BoardConnections, TheSimulatedBridgeWaitsOutTheEepromsWriteCycle) {
    platform::ManualClock clock;
    const vex::BoardConnections board = vex::OpenSimulatedBoard(clock);
    auto usb = board.usb->CreateDevice();
    usb->SetBulkOut(0x02);
    usb->SetBulkIn(0x81);
    auto send = [&](std::vector<uint8_t> block) {
        long length = static_cast<long>(block.size());
        usb->Transfer(false, block.data(), length);
        EXPECT_EQ(length, static_cast<long>(block.size()));
    };
    for (const uint8_t part : {0xA0, 0xA2}) {
        SCOPED_TRACE(static_cast<int>(part));
        const uint64_t slept = clock.SleptMs();
        send({part, 0x10, 0x00, 0x01, 0x81, 0x11, 0x5A});  // write [part 10 5A]
        send({part, 0x11, 0x00, 0x01, 0x81, 0x11, 0xA5});  // write [part 11 A5]
        send({part, 0x10, 0x02, 0x81, 0x10, 0x09});        // read 2 bytes at 0x10
        std::vector<uint8_t> reply(64);
        long length = static_cast<long>(reply.size());
        usb->Transfer(true, reply.data(), length);
        ASSERT_GE(length, 2);
        EXPECT_EQ(std::vector<uint8_t>(reply.begin(), reply.begin() + 2), (std::vector<uint8_t>{0x5A, 0xA5}));
        const auto lock = board.simulated->Lock();
        board::Eeprom24c& eeprom = part == 0xA0 ? board.simulated->edidEeprom : board.simulated->keyEeprom;
        EXPECT_EQ(eeprom.Data()[0x11], 0xA5);
        EXPECT_GE(clock.SleptMs() - slept, 2u * 5u) << "each write cycle waited out on the clock";
    }
}

}  // namespace
