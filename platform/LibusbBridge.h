#pragma once
// The USB bridge on real hardware, through libusb. The bridge is the device
// with the given vendor and product id; interface 0 is claimed on open (a
// kernel driver bound to it is detached for the time being). An interface
// another program has claimed makes the open fail as in use (InUse), and
// such a bridge is never reset. Endpoint 0 of the list is the control
// endpoint, the others come from interface 0's first alternate setting.
// Bulk transfers time out after one second.
// Arrival and removal of the bridge reach the device-change handler on the
// library's event thread, where the system supports hot-plug events.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/UsbBridge.h"

namespace platform {

class LibusbCalls;

// Null when USB access cannot be started; error (when given) then says why.
std::unique_ptr<UsbBridgeLibrary> OpenLibusbBridgeLibrary(uint16_t vendorId, uint16_t productId,
                                                          std::string* error);
// The same through the given calls (LibusbCalls.h), which outlive the library
// and its device objects.
std::unique_ptr<UsbBridgeLibrary> OpenLibusbBridgeLibrary(uint16_t vendorId, uint16_t productId, std::string* error,
                                                          LibusbCalls& calls);

}  // namespace platform
