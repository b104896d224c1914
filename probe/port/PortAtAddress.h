#pragma once
// Where the pin module finds the printer port of the address the user set:
// one port for every address (the simulated board, tests), or the machine's
// port at that address, opened when the address changes. Each gives the
// program's one use of its port (platform::SharedPort): claimed from other
// programs for one bus operation at a time.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/PortIo.h"
#include "platform/SharedPort.h"

namespace probe {

class PortAtAddress {
public:
    virtual ~PortAtAddress() = default;
    // nullptr when no port can be reached at that address.
    virtual platform::SharedPort* PortAt(int32_t address) = 0;
    // Why PortAt(address) gives no port, for the user: the address or
    // device, the reason and what to do; "" when it gives one.
    virtual std::string WhyNoPortAt(int32_t address) = 0;
};

class SamePortAtEveryAddress final : public PortAtAddress {
public:
    explicit SamePortAtEveryAddress(platform::PortIo& port) : shared_(&port) {}
    platform::SharedPort* PortAt(int32_t) override { return &shared_; }
    std::string WhyNoPortAt(int32_t) override { return {}; }

private:
    platform::SharedPort shared_;
};

// A port that answers only at its own base address (the simulated board at
// 0x378): any other address has no port.
class PortAtOneAddress final : public PortAtAddress {
public:
    PortAtOneAddress(platform::PortIo& port, int32_t base) : shared_(&port), base_(base) {}
    platform::SharedPort* PortAt(int32_t address) override { return address == base_ ? &shared_ : nullptr; }
    std::string WhyNoPortAt(int32_t address) override;

private:
    platform::SharedPort shared_;
    int32_t base_;
};

// Opens the port on the first access at an address (WhyNoPortAt, at start
// and when an address is applied, is one) and keeps it, one open device,
// until the address changes; opening claims nothing, so an open probe takes
// the port from no other program. 0x378 is the port hardware.ini names;
// another address only a ppdev device with that base, never direct I/O. A
// port that cannot be opened is reported once on `warnings` and then reads
// as no port, and WhyNoPortAt gives the error with what to do.
class HardwarePortAtAddress final : public PortAtAddress {
public:
    explicit HardwarePortAtAddress(std::ostream& warnings);
    ~HardwarePortAtAddress() override;
    platform::SharedPort* PortAt(int32_t address) override;
    std::string WhyNoPortAt(int32_t address) override;

private:
    std::ostream& warnings_;
    bool opened_ = false;
    int32_t address_ = 0;
    // Declared after the port it uses: it ends first and lets go of it.
    std::unique_ptr<platform::PortIo> port_;
    platform::SharedPort shared_;
    std::string error_;  // why port_ is none
    bool errorSaysWhatToDo_ = false;
};

}  // namespace probe
