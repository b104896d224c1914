/*
 * Checks that the null port and null USB bridge act as absent hardware: port reads give zero, no
 * bridge device is ever counted or opened, no transfer moves a byte, and the device-change handler
 * must never run.
 */
#include "platform/NullDevices.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(NullDevicesTest, NothingAnswersAndNothingMoves) {
    NullPortIo port;
    port.WritePort(0x378, 0x8F);  // pulling SDA low reaches nobody
    EXPECT_EQ(port.ReadPort(0x379), 0x00) << "the status register shows SDA high";

    NullUsbBridgeLibrary library;
    library.SetDeviceChangeHandler([] { ADD_FAILURE() << "no bridge ever comes or goes"; });
    auto device = library.CreateDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->DeviceCount(), 0);
    EXPECT_FALSE(device->Open(0));
    EXPECT_FALSE(device->IsOpen());
    EXPECT_EQ(device->EndpointCount(), 0);
    for (bool in : {false, true}) {
        uint8_t buffer[4] = {1, 2, 3, 4};
        long length = sizeof buffer;
        // Transfer reports the bytes moved back through length, so zero means nothing went either
        // way.
        device->Transfer(in, buffer, length);
        EXPECT_EQ(length, 0) << (in ? "IN" : "OUT");
    }
    EXPECT_EQ(device->OpenError(), "");
    // A text given to the library becomes each device's open error, telling why there is no
    // bridge; without one the error stays empty, as checked above.
    EXPECT_EQ(NullUsbBridgeLibrary("no bridge named").CreateDevice()->OpenError(), "no bridge named")
        << "why there is no bridge";
}

}  // namespace
}  // namespace platform
