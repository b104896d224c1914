#include "probe/port/PortAtAddress.h"

#include <ostream>

namespace probe {

HardwarePortAtAddress::HardwarePortAtAddress(std::ostream& warnings) : warnings_(warnings) {}

HardwarePortAtAddress::~HardwarePortAtAddress() = default;

platform::PortIo* HardwarePortAtAddress::PortAt(int32_t address) {
    if (opened_ && address == address_) return port_.get();
    port_.reset();  // the old port is released before another one is claimed
    opened_ = true;
    address_ = address;
    if (address < 0) {
        warnings_ << "No parallel port at a negative address\n";
        return nullptr;
    }
    platform::PortIoOpen open = platform::OpenPortIoAt(static_cast<uint32_t>(address));
    if (!open.port) warnings_ << open.error << '\n';
    port_ = std::move(open.port);
    return port_.get();
}

}  // namespace probe
