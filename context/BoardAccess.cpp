#include "context/BoardAccess.h"

#include <cassert>

#include "ui/Application.h"

namespace vex {

BoardAccess::BoardAccess(LinkHost& linkHost, const VexServices& services)
    : clock(services.clock),
      pacer(services.pacer),
      link(linkHost, services.clock, services.pacer, services.port, services.usbLibrary, services.deviceForCom),
      models(link) {}

BoardAccess::~BoardAccess() = default;

bool BoardAccess::StartBusAction() {
    link.ArmNotice();
    return !Yielding();
}

void BoardAccess::ProcessMessages() {
    // A repaint or a queued click would otherwise run while another thread
    // waits for the bus, or inside the transfer that holds it.
    assert(!link.BusMutex().HeldByThisThread() && "events processed while the bus is held");
    ++yielding_;
    ui::ProcessMessages();
    --yielding_;
}

}  // namespace vex
