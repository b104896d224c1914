#pragma once
// Where the pin module finds the printer port of the address the user set:
// one port for every address (the simulated board, tests), or the machine's
// port at that address, opened when the address changes.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include "platform/PortIo.h"

namespace probe {

class PortAtAddress {
public:
    virtual ~PortAtAddress() = default;
    // nullptr when no port can be reached at that address.
    virtual platform::PortIo* PortAt(int32_t address) = 0;
    // Why PortAt(address) gives no port, for the user: the address or
    // device, the reason and what to do; "" when it gives one.
    virtual std::string WhyNoPortAt(int32_t address) = 0;
};

class SamePortAtEveryAddress final : public PortAtAddress {
public:
    explicit SamePortAtEveryAddress(platform::PortIo& port) : port_(port) {}
    platform::PortIo* PortAt(int32_t) override { return &port_; }
    std::string WhyNoPortAt(int32_t) override { return {}; }

private:
    platform::PortIo& port_;
};

// A port that answers only at its own base address (the simulated board at
// 0x378): any other address has no port.
class PortAtOneAddress final : public PortAtAddress {
public:
    PortAtOneAddress(platform::PortIo& port, int32_t base) : port_(port), base_(base) {}
    platform::PortIo* PortAt(int32_t address) override { return address == base_ ? &port_ : nullptr; }
    std::string WhyNoPortAt(int32_t address) override;

private:
    platform::PortIo& port_;
    int32_t base_;
};

// Opens the port on the first access at an address (WhyNoPortAt, at start
// and when an address is applied, is one) and keeps it until the address
// changes; a ppdev device is claimed only at its first register access, so an
// open probe takes the port from no other program. A port that cannot be
// opened is reported once on `warnings` and then reads as no port, and
// WhyNoPortAt gives the error with what to do (platform::PrinterPortProblem).
class HardwarePortAtAddress final : public PortAtAddress {
public:
    explicit HardwarePortAtAddress(std::ostream& warnings);
    ~HardwarePortAtAddress() override;
    platform::PortIo* PortAt(int32_t address) override;
    std::string WhyNoPortAt(int32_t address) override;

private:
    std::ostream& warnings_;
    bool opened_ = false;
    int32_t address_ = 0;
    std::unique_ptr<platform::PortIo> port_;
    std::string error_;  // why port_ is none
};

}  // namespace probe
