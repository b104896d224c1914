#include "context/VexContext.h"

#include <cassert>

#include "link/ScalerModels.h"
#include "ui/Application.h"

namespace vex {

VexContext::VexContext(VexServices s, LinkHost& linkHost)
    : services(std::move(s)),
      registry(services.systemFolder / "registry.txt"),
      settings(registry, services.systemFolder),
      link(linkHost, services.clock, services.pacer, services.port, services.usbLibrary, services.deviceForCom),
      models(link, bench.TypeLock) {}

VexContext::~VexContext() = default;

void VexContext::SelectModelSlot() { ModelSlot = ModelSlotFor(link.ScalerType()); }

bool VexContext::StartBusAction() {
    link.ArmNotice();
    return !Yielding();
}

void VexContext::ProcessMessages() {
    // A repaint or a queued click would otherwise run while another thread
    // waits for the bus, or inside the transfer that holds it.
    assert(!link.BusMutex().HeldByThisThread() && "events processed while the bus is held");
    ++yielding_;
    ui::ProcessMessages();
    --yielding_;
}

}  // namespace vex
