#pragma once
// The USB-to-I2C bridge board as the program uses it: device objects that
// open the bridge, list its endpoints and move bulk data. The real backend is
// libusb; the simulated board offers the same interface.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {

struct UsbEndpointInfo {
    uint8_t address = 0;     // bit 7 set: IN
    uint8_t attributes = 0;  // 2: bulk
};

// One device object. Creating it tries to open device 0.
class UsbBridgeDevice {
public:
    virtual ~UsbBridgeDevice() = default;
    virtual int DeviceCount() = 0;
    virtual bool Open(int index) = 0;
    // Resets the bridge; never one whose interface another program holds
    // (InUse() then tells it).
    virtual void Reset() = 0;
    virtual bool IsOpen() = 0;
    // Endpoints of the open interface, the control endpoint 0 included.
    virtual int EndpointCount() = 0;
    virtual UsbEndpointInfo Endpoint(int index) = 0;
    virtual void SetBulkIn(uint8_t address) = 0;
    virtual void SetBulkOut(uint8_t address) = 0;
    // Moves up to length bytes on the bulk IN (in) or OUT endpoint and sets
    // length to the count moved (0 on failure).
    virtual void Transfer(bool in, uint8_t* buffer, long& length) = 0;
    // Why the last open left no device open, for the user: the bridge and
    // the reason ("" when it is open, or the backend cannot say).
    virtual std::string OpenError() { return {}; }
    // Whether the last open (or reset) found the bridge's interface claimed
    // by another program, or another device object of this one. Nothing may
    // then be sent to the bridge, a reset least of all: it would abort that
    // program's transfers. OpenError() then says so whole
    // (platform::UsbBridgeInUse).
    virtual bool InUse() { return false; }
};

class UsbBridgeLibrary {
public:
    virtual ~UsbBridgeLibrary() = default;
    virtual std::unique_ptr<UsbBridgeDevice> CreateDevice() = 0;
    // Called (on any thread) when a bridge arrives or leaves.
    virtual void SetDeviceChangeHandler(std::function<void()> handler) = 0;
};

}  // namespace platform
