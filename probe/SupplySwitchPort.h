#pragma once
// The monitor's supply switch on serial port 1: opening the port switches
// the supply off, closing it switches it on; nothing is sent. On hardware it
// is COM1 (from hardware.ini), opened at 9600 baud, 8 data bits, which
// asserts DTR. The simulated board puts its own switch in place.

#include <functional>
#include <memory>
#include <string>

namespace probe {

class SupplySwitchPort {
public:
    virtual ~SupplySwitchPort() = default;
    // false when the port could not be opened or closed; a failed open says
    // in `problem` what the user is told: the device, the system's reason
    // and what to do.
    virtual bool Open(std::string* problem) = 0;
    virtual bool Close() = 0;
    virtual bool IsOpen() const = 0;
};

using SupplySwitchMaker = std::function<std::unique_ptr<SupplySwitchPort>()>;
// Replaces the COM1 switch for the windows opened from now on; an empty
// maker brings COM1 back.
void SetSupplySwitchMaker(SupplySwitchMaker maker);
std::unique_ptr<SupplySwitchPort> MakeSupplySwitchPort();

}  // namespace probe
