#include "board/SimBoard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <vector>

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

}  // namespace
}  // namespace board
