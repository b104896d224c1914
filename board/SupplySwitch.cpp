/*
 * Switches the bench supply by marking the monitor's address absent on the bus, and logs each
 * switch with its tick.
 */
#include "board/SupplySwitch.h"

#include "board/I2cBus.h"
#include "platform/Clock.h"

namespace board {

bool SupplySwitch::Open() {
    // A fault leaves the state and the log untouched.
    if (failOpen_) return false;
    open_ = true;
    bus_.SetAbsent(address_, true);
    if (memory_ != nullptr) memory_->fill(0xFF);
    log_.push_back({clock_.TickCount(), false});
    return true;
}

bool SupplySwitch::Close() {
    if (failClose_) return false;
    open_ = false;
    bus_.SetAbsent(address_, false);
    log_.push_back({clock_.TickCount(), true});
    return true;
}

}  // namespace board
