#include <gtest/gtest.h>

#include <string>

#include "platform/LibusbBridge.h"

namespace {

// No bridge is attached to a test machine: ids that no device carries show
// the paths without hardware. Where USB access cannot start at all (no
// usbfs, as in a container) the factory must say so instead.
TEST(LibusbBridgeTest, WithoutTheBridgeNothingOpensAndNothingMoves) {
    std::string error;
    auto library = platform::OpenLibusbBridgeLibrary(0xFFFE, 0xFFFE, &error);
    if (!library) {
        EXPECT_FALSE(error.empty());
        return;
    }
    EXPECT_TRUE(error.empty());
    library->SetDeviceChangeHandler([] {});
    auto device = library->CreateDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->DeviceCount(), 0);
    EXPECT_FALSE(device->IsOpen());
    EXPECT_EQ(device->OpenError(), "No USB device fffe:fffe is connected");
    EXPECT_FALSE(device->Open(0));
    device->Reset();
    EXPECT_FALSE(device->IsOpen());
    EXPECT_EQ(device->EndpointCount(), 0);
    EXPECT_EQ(device->Endpoint(0).address, 0);

    uint8_t buffer[4] = {1, 2, 3, 4};
    long length = sizeof buffer;
    device->Transfer(false, buffer, length);
    EXPECT_EQ(length, 0);
    length = sizeof buffer;
    device->Transfer(true, buffer, length);
    EXPECT_EQ(length, 0);

    // A device object may outlive its library.
    library.reset();
    EXPECT_EQ(device->DeviceCount(), 0);
}

}  // namespace
