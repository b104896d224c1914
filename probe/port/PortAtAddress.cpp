#include "probe/port/PortAtAddress.h"

#include <ostream>

#include "platform/AsciiText.h"

namespace probe {

HardwarePortAtAddress::HardwarePortAtAddress(std::ostream& warnings) : warnings_(warnings) {}

HardwarePortAtAddress::~HardwarePortAtAddress() = default;

std::string PortAtOneAddress::WhyNoPortAt(int32_t address) {
    if (PortAt(address) != nullptr) return {};
    if (address < 0) return "No parallel port at a negative address";
    return "No parallel port at 0x" + platform::HexText(static_cast<uint32_t>(address)) + ": the port is at 0x" +
           platform::HexText(static_cast<uint32_t>(base_));
}

platform::PortIo* HardwarePortAtAddress::PortAt(int32_t address) {
    if (opened_ && address == address_) return port_.get();
    port_.reset();  // the old port is released before another one is claimed
    opened_ = true;
    address_ = address;
    if (address < 0) {
        error_ = "No parallel port at a negative address";
        warnings_ << error_ << '\n';
        return nullptr;
    }
    platform::PortIoOpen open = platform::OpenPortIoAt(static_cast<uint32_t>(address));
    error_ = open.error;
    if (!open.port) warnings_ << open.error << '\n';
    port_ = std::move(open.port);
    return port_.get();
}

std::string HardwarePortAtAddress::WhyNoPortAt(int32_t address) {
    if (PortAt(address) != nullptr) return {};
    return platform::PrinterPortProblem(error_);
}

}  // namespace probe
