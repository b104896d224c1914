#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/HardwareSettings.h"
#include "platform/LibusbBridge.h"
#include "tests/support/LibusbStandIn.h"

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

// Two programs on one bridge (libusb stand-in): the second one's claim is
// refused as busy. That is told as the bridge in use, and a reset asked of
// it then is not made: it would abort the holder's transfers. A claim
// refused otherwise (a kernel driver that stays bound, an I/O error) is no
// other program's: told as a claim that failed, and the reset comes.
TEST(LibusbBridgeTest, AClaimAnotherProgramHoldsIsInUseAndNeverResetOthersStillAre) {
    constexpr uint16_t kVendor = 0x04B4;
    constexpr uint16_t kProduct = 0x8613;
    struct Case {
        const char* name;
        bool anotherHolds;
        bool kernelDriver;
        int claimError;
        bool inUse;
        std::string error;
        int resets;
    };
    const std::string claimFailed = "Cannot claim the USB device 04b4:8613: ";
    const Case cases[] = {
        {"another program holds it", true, false, 0, true, platform::UsbBridgeInUse("04b4:8613"), 0},
        {"a kernel driver stays bound", false, true, 0, false, claimFailed + libusb_strerror(LIBUSB_ERROR_BUSY), 1},
        {"the claim fails", false, false, LIBUSB_ERROR_IO, false, claimFailed + libusb_strerror(LIBUSB_ERROR_IO),
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::LibusbStandIn usb(kVendor, kProduct);
        std::string error;
        auto first = platform::OpenLibusbBridgeLibrary(kVendor, kProduct, &error, usb);
        auto second = platform::OpenLibusbBridgeLibrary(kVendor, kProduct, &error, usb);
        ASSERT_TRUE(first && second) << error;
        std::unique_ptr<platform::UsbBridgeDevice> holder;
        if (c.anotherHolds) {
            holder = first->CreateDevice();
            ASSERT_TRUE(holder->IsOpen());
        }
        usb.SetKernelDriverBound(c.kernelDriver);
        usb.SetClaimError(c.claimError);

        auto device = second->CreateDevice();
        EXPECT_EQ(device->DeviceCount(), 1);
        EXPECT_FALSE(device->IsOpen());
        EXPECT_EQ(device->InUse(), c.inUse);
        EXPECT_EQ(device->OpenError(), c.error);
        device->Reset();
        EXPECT_EQ(usb.ProgramRecord(1).resets, c.resets);
        EXPECT_EQ(device->InUse(), c.inUse);
        EXPECT_EQ(usb.ProgramRecord(1).bulkTransfers, 0);

        // Once the holder lets go, the bridge opens.
        holder.reset();
        usb.SetKernelDriverBound(false);
        usb.SetClaimError(0);
        EXPECT_TRUE(device->Open(0));
        EXPECT_FALSE(device->InUse());
        EXPECT_EQ(device->OpenError(), "");
        EXPECT_EQ(device->EndpointCount(), 4);
        EXPECT_EQ(device->Endpoint(1).address, 0x81);
    }
}

}  // namespace
