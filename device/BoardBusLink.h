#pragma once
// The board link behind a BoardBus, for device/'s own files: the bus
// sequences reach the link here. Nothing above device/ includes this header.

#include "device/BoardBus.h"
#include "link/BoardLink.h"

namespace vex {

inline BoardLink& LinkBehind(BoardBus bus) { return *bus.link_; }

}  // namespace vex
