#pragma once
// Stand-ins for bench hardware that cannot be reached, so a program still
// starts and its links report "nothing answers" instead of crashing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/PortIo.h"
#include "platform/UsbBridge.h"

namespace platform {

// A printer port with nothing on it: writes go nowhere and every register
// reads 0x00, so the status register shows SDA high and no slave acknowledges.
class NullPortIo final : public PortIo {
public:
    void WritePort(uint16_t port, uint8_t value) override;
    std::optional<uint8_t> ReadPort(uint16_t port) override;
};

// A USB side without a bridge: its devices count none, never open, list no
// endpoints and move nothing, and give `why` as their open error (why there
// is no bridge: none named, USB access not started). Device-change handlers
// are never called.
class NullUsbBridgeLibrary final : public UsbBridgeLibrary {
public:
    explicit NullUsbBridgeLibrary(std::string why = {}) : why_(std::move(why)) {}
    std::unique_ptr<UsbBridgeDevice> CreateDevice() override;
    void SetDeviceChangeHandler(std::function<void()> handler) override;

private:
    std::string why_;
};

}  // namespace platform
