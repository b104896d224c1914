#include "board/SimBoard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <vector>

#include "board/BusMaster.h"
#include "platform/Clock.h"
#include "platform/SerialPort.h"

namespace board {
namespace {

using namespace std::chrono_literals;

// While a test holds the board, no device path gets through to it; each
// carries on as soon as the test lets go.
TEST(SimBoardTest, EveryDevicePathWaitsForTheBoardLock) {
    SimBoard sim;
    auto usb = sim.usbBridge.CreateDevice();
    usb->SetBulkOut(0x02);
    platform::SerialOpen pc = platform::OpenSerialDevice(sim.serialPeer.DevicePath());
    ASSERT_NE(pc.port, nullptr) << pc.error;
    ASSERT_TRUE(pc.port->SetLine(9600, nullptr));

    const struct {
        const char* path;
        std::function<void()> run;
    } cases[] = {
        {"printer-port write", [&] { sim.printerPort.WritePort(0x37A, 0x00); }},
        {"printer-port read", [&] { sim.printerPort.ReadPort(0x379); }},
        {"USB transfer",
         [&] {
             uint8_t halt[7] = {0x6A, 0x80, 0x00, 0x01, 0x00, 0x11, 0x01};  // write [6A 80 01]
             long length = sizeof halt;
             usb->Transfer(false, halt, length);
         }},
        {"USB plug event", [&] { sim.usbBridge.Plug(); }},
        {"serial frame",
         [&] {
             const uint8_t run[5] = {0x5B, 0x04, 0x03, 0x02, 0x01};
             pc.port->Write(run, sizeof run);
             sim.serialPeer.WaitForFrames(1, 5s);
         }},
    };
    for (const auto& c : cases) {
        std::future<void> done;
        {
            const auto board = sim.Lock();
            done = std::async(std::launch::async, c.run);
            EXPECT_EQ(done.wait_for(50ms), std::future_status::timeout) << c.path;
        }
        EXPECT_EQ(done.wait_for(5s), std::future_status::ready) << c.path;
    }
    const auto board = sim.Lock();
    EXPECT_EQ(sim.mcu.HaltRequests(), (std::vector<bool>{true, false}));
}

// An MCU that takes its time writing its EEPROM (a 24C02 busy 5 ms after
// each write): its own polls wait the part out on the clock, and for 10 ms
// after the write a fetch through the debug slave hands back the byte
// fetched before. A scaler register write keeps the fetches fresh.
TEST(SimBoardTest, AnMcuStillWritingItsEepromHandsBackItsPreviousFetch) {
    SimBoard sim;
    platform::ManualClock clock;
    const auto board = sim.Lock();
    sim.deviceEeprom.SetWriteCycleAttempts(0);
    sim.deviceEeprom.SetTimedWriteCycle(&clock, Eeprom24c::kTypicalWriteCycleUs);
    sim.mcu.SetEepromWriteTime(&clock, 10);
    sim.deviceEeprom.Data()[0x06] = 0x36;
    const auto fetch = [&](uint8_t command, uint8_t offset) {
        WriteBytes(sim.pcBus, {0x6A, command, offset});
        uint8_t fetched = 0;
        RandomRead(sim.pcBus, 0x6A, 0x08, 1, &fetched);
        return fetched;
    };
    WriteBytes(sim.pcBus, {0x6A, 0x01, 0xA0});
    ASSERT_EQ(fetch(0x44, 0x06), 0x36);
    for (const uint8_t offset : {0x05, 0x0D}) {
        WriteBytes(sim.pcBus, {0x6A, 0x02, 0xA0});
        WriteBytes(sim.pcBus, {0x6A, 0x06, static_cast<uint8_t>(0x50 + offset)});
        WriteBytes(sim.pcBus, {0x6A, 0x04, offset});
    }
    EXPECT_EQ(sim.deviceEeprom.Data()[0x05], 0x55);
    EXPECT_EQ(sim.deviceEeprom.Data()[0x0D], 0x5D) << "the second write waited out the first one's cycle";
    EXPECT_GE(clock.TickCount(), 5u);
    EXPECT_EQ(fetch(0x44, 0x0D), 0x36) << "the previous fetch, while the MCU still writes";
    clock.Advance(10);
    EXPECT_EQ(fetch(0x44, 0x0D), 0x5D);

    WriteBytes(sim.pcBus, {0x6A, 0x01, 0x10});
    WriteBytes(sim.pcBus, {0x6A, 0x00, 0x42});
    EXPECT_EQ(fetch(0x41, 0x10), 0x42) << "a scaler register is no EEPROM";
}

}  // namespace
}  // namespace board
