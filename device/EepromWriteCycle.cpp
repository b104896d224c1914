#include "device/EepromWriteCycle.h"

#include <array>

#include "device/BoardBusLink.h"
#include "platform/WriteCycleWait.h"

namespace vex {

bool WaitOutWriteCycle(BoardBus bus, platform::Clock& clock, uint8_t device) {
    BoardLink& link = LinkBehind(bus);
    const std::array<uint8_t, 1> address{static_cast<uint8_t>(device & 0xFE)};
    return platform::WaitOutWriteCycle(clock, [&] { return link.DirectWriteAllAcked(address); });
}

}  // namespace vex
