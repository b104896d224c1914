/*
 * Opens, caches and explains the printer port at an address. The hardware variant keeps one opened
 * device for the last address asked, tries each new address once, and keeps the error of a failed
 * open for WhyNoPortAt.
 */
#include "probe/port/PortAtAddress.h"

#include <ostream>

#include "platform/AsciiText.h"

namespace probe {

HardwarePortAtAddress::HardwarePortAtAddress(std::ostream& warnings) : warnings_(warnings) {}

// The shared port is detached first, so it holds no pointer to port_ while the members are
// destroyed.
HardwarePortAtAddress::~HardwarePortAtAddress() { shared_.SetPort(nullptr); }

std::string PortAtOneAddress::WhyNoPortAt(int32_t address) {
    if (PortAt(address) != nullptr) return {};
    if (address < 0) return "No parallel port at a negative address";
    return "No parallel port at 0x" + platform::HexText(static_cast<uint32_t>(address)) + ": the port is at 0x" +
           platform::HexText(static_cast<uint32_t>(base_));
}

platform::SharedPort* HardwarePortAtAddress::PortAt(int32_t address) {
    // A repeated address is answered from the cache, failed opens included, so a port that cannot
    // be opened is tried and warned about only once per change of address.
    if (opened_ && address == address_) return port_ ? &shared_ : nullptr;
    // The old port is released and closed before another one is opened:
    // one open device at a time.
    shared_.SetPort(nullptr);
    port_.reset();
    opened_ = true;
    address_ = address;
    if (address < 0) {
        error_ = platform::NoPpdevDeviceAtBase("a negative address");
        errorSaysWhatToDo_ = true;
        warnings_ << "No parallel port at a negative address\n";
        return nullptr;
    }
    platform::PortIoOpen open = platform::OpenPortIoAt(static_cast<uint32_t>(address));
    error_ = open.error;
    errorSaysWhatToDo_ = open.saysWhatToDo;
    if (!open.port) warnings_ << open.error << '\n';
    port_ = std::move(open.port);
    shared_.SetPort(port_.get());
    return port_ ? &shared_ : nullptr;
}

std::string HardwarePortAtAddress::WhyNoPortAt(int32_t address) {
    if (PortAt(address) != nullptr) return {};
    return errorSaysWhatToDo_ ? error_ : platform::PrinterPortProblem(error_);
}

}  // namespace probe
