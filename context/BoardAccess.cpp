#include "context/BoardAccess.h"

#include <cassert>

#include "ui/Application.h"

namespace vex {

BoardAccess::BoardAccess(BoardLink& boardLink, platform::Clock& clock, Pacer& pacer)
    : clock(clock), pacer(pacer), bus(boardLink), models(bus) {}

BoardAccess::~BoardAccess() = default;

bool BoardAccess::StartBusAction() {
    bus.ArmNotice();
    return StartBusActionWithoutNotice();
}

bool BoardAccess::StartBusActionWithoutNotice() {
    // A handler reached while another one yields starts nothing, and so
    // leaves that one's action going.
    if (Yielding()) return false;
    bus.BeginUserAction();
    return true;
}

void BoardAccess::ProcessMessages() {
    // A repaint or a queued click would otherwise run while another thread
    // waits for the bus, or inside the transfer that holds it.
    assert(!bus.BusMutex().HeldByThisThread() && "events processed while the bus is held");
    ++yielding_;
    ui::ProcessMessages();
    --yielding_;
}

}  // namespace vex
