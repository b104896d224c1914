/*
 * Gives the null port and the bridge-less USB library their do-nothing bodies; each device the
 * library creates carries a copy of the library's why_ text and reports it as its open error.
 */
#include "platform/NullDevices.h"

#include <utility>

namespace platform {

namespace {

class NullUsbBridgeDevice final : public UsbBridgeDevice {
public:
    explicit NullUsbBridgeDevice(std::string why) : why_(std::move(why)) {}
    int DeviceCount() override { return 0; }
    bool Open(int /*index*/) override { return false; }
    void Reset() override {}
    bool IsOpen() override { return false; }
    int EndpointCount() override { return 0; }
    UsbEndpointInfo Endpoint(int /*index*/) override { return {}; }
    void SetBulkIn(uint8_t /*address*/) override {}
    void SetBulkOut(uint8_t /*address*/) override {}
    void Transfer(bool /*in*/, uint8_t* /*buffer*/, long& length) override { length = 0; }
    std::string OpenError() override { return why_; }

private:
    std::string why_;
};

}  // namespace

void NullPortIo::WritePort(uint16_t /*port*/, uint8_t /*value*/) {}

// A read succeeds with 0x00 rather than failing, so callers see a level and not an error.
std::optional<uint8_t> NullPortIo::ReadPort(uint16_t /*port*/) { return 0x00; }

std::unique_ptr<UsbBridgeDevice> NullUsbBridgeLibrary::CreateDevice() {
    return std::make_unique<NullUsbBridgeDevice>(why_);
}

// The handler is dropped, not stored.
void NullUsbBridgeLibrary::SetDeviceChangeHandler(std::function<void()> /*handler*/) {}

}  // namespace platform
