/*
 * Groups the three transports with the operations layered on them; SerialOps takes the
 * printer-port master as well as the RS-232 link.
 */
#pragma once
// Private to link/: the three transports and their operations, as BoardLink
// holds them.

#include "link/BridgeOps.h"
#include "link/LptI2cMaster.h"
#include "link/PortOps.h"
#include "link/Rs232Link.h"
#include "link/SerialOps.h"
#include "link/UsbLink.h"

namespace vex {

struct LinkTransports {
    // Fields are built in declaration order, so lpt, com and usb exist before the ops objects
    // bound to them; keep that order.
    LinkTransports(BusLock& lock, LinkHost& host, platform::Clock& clock, Pacer& pacer, platform::PortIo& port,
                   platform::UsbBridgeLibrary& usbLibrary, DeviceForCom deviceForCom, LinkState& state)
        : lpt(port, pacer, lock, &host),
          com(host, lock, pacer, std::move(deviceForCom)),
          usb(host, lock, usbLibrary, clock),
          port(lpt, state, pacer, clock),
          serial(com, lpt, state, pacer, clock),
          bridge(usb, state, pacer, clock) {}

    LptI2cMaster lpt;
    Rs232Link com;
    UsbLink usb;
    PortOps port;
    SerialOps serial;
    BridgeOps bridge;
};

}  // namespace vex
