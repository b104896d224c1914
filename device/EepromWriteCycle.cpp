#include "device/EepromWriteCycle.h"

#include <algorithm>
#include <array>

#include "device/BoardBusLink.h"
#include "platform/Clock.h"
#include "platform/WriteCycleWait.h"

namespace vex {

namespace {
// A bridge read moves 16 bytes.
constexpr size_t kReadRoom = 16;
}  // namespace

bool WaitOutWriteCycle(BoardBus bus, platform::Clock& clock, uint8_t device) {
    BoardLink& link = LinkBehind(bus);
    const std::array<uint8_t, 1> address{static_cast<uint8_t>(device & 0xFE)};
    return platform::WaitOutWriteCycle(clock, [&] { return link.DirectWriteAllAcked(address); });
}

bool WaitOutWrite(BoardBus bus, platform::Clock& clock, uint8_t device, uint8_t offset,
                  std::span<const uint8_t> bytes) {
    BoardLink& link = LinkBehind(bus);
    if (link.ReportsAcknowledge()) return WaitOutWriteCycle(link, clock, device);
    if (bytes.empty() || bytes.size() > kReadRoom) return false;
    // A part busy storing reads as FF: a match of FF only tells nothing.
    if (std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0xFF; })) {
        clock.Sleep(platform::kLongestWriteCycleMs);
    }
    std::array<uint8_t, kReadRoom> read{};
    const bool stored = platform::RetryWithinWriteCycle(clock, [&] {
        return link.DeviceRead(device, offset, static_cast<int>(bytes.size()), read) &&
               std::equal(bytes.begin(), bytes.end(), read.begin());
    });
    // The bytes may be a key's.
    read.fill(0);
    return stored;
}

}  // namespace vex
