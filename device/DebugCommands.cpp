#include "device/DebugCommands.h"

#include <array>
#include <mutex>

#include "device/BoardBusLink.h"
#include "platform/Clock.h"

namespace vex {

namespace {

uint8_t ReadAnswerByte(BoardLink& link, uint8_t slave) {
    std::array<uint8_t, 16> answer{};
    link.BusRead(slave, 0x00, 1, answer);
    return answer[0];
}

uint8_t DebugSlaveOf(const BoardLink& link) { return static_cast<uint8_t>(link.SlaveAddress() & 0xFF); }

}  // namespace

uint8_t DebugCommandExchange(BoardBus bus, platform::Clock& clock, uint8_t command, bool read, uint32_t pauseMs) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard held(link.BusMutex());
    const uint8_t slave = DebugSlaveOf(link);
    const std::array<uint8_t, 3> message{slave, command, 0x00};
    link.BusWrite(message, kIicStart);
    if (!read) return 0;
    if (pauseMs > 0) clock.Sleep(pauseMs);
    return ReadAnswerByte(link, slave);
}

uint8_t ReadDebugAnswer(BoardBus bus) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard held(link.BusMutex());
    return ReadAnswerByte(link, DebugSlaveOf(link));
}

}  // namespace vex
