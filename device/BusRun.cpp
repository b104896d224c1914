/*
 * BusRun begins the link's port run when it is built and ends it when it is destroyed.
 * PortStepsAside keeps the link's own PortStepsAside on the heap for as long as it lives.
 */
#include "device/BusRun.h"

#include "device/BoardBusLink.h"

namespace vex {

BusRun::BusRun(BoardBus bus) : bus_(bus) { LinkBehind(bus_).BeginPortRun(); }

BusRun::~BusRun() { LinkBehind(bus_).EndPortRun(); }

struct PortStepsAside::Held {
    explicit Held(BoardLink& link) : aside(link) {}
    BoardLink::PortStepsAside aside;
};

PortStepsAside::PortStepsAside(BoardBus bus) : held_(std::make_unique<Held>(LinkBehind(bus))) {}

PortStepsAside::~PortStepsAside() = default;

}  // namespace vex
