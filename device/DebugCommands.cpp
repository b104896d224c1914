/*
 * Sends the debug firmware's one-byte commands and reads back its one-byte answers, at the slave
 * address taken from the low byte of the link's SlaveAddress. Each exchange holds the link's bus
 * lock from the command through the read of its answer. EndDebugCommand closes a command that was
 * left open.
 */
#include "device/DebugCommands.h"

#include <array>
#include <mutex>

#include "device/BoardBusLink.h"
#include "platform/Clock.h"

namespace vex {

namespace {

std::optional<uint8_t> ReadAnswerByte(BoardLink& link, uint8_t slave) {
    // There is room for 16 bytes, since a bridge read moves 16. Only the first byte is the answer.
    std::array<uint8_t, 16> answer{};
    if (!link.BusRead(slave, 0x00, 1, answer)) return std::nullopt;
    return answer[0];
}

uint8_t DebugSlaveOf(const BoardLink& link) { return static_cast<uint8_t>(link.SlaveAddress() & 0xFF); }

}  // namespace

std::optional<uint8_t> DebugCommandExchange(BoardBus bus, platform::Clock& clock, uint8_t command, bool read,
                                            uint32_t pauseMs) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard held(link.BusMutex());
    const uint8_t slave = DebugSlaveOf(link);
    // The message is the slave, the command and a zero byte, written with START only. It stays
    // open until the next access or until EndDebugCommand.
    const std::array<uint8_t, 3> message{slave, command, 0x00};
    const bool sent = link.BusWrite(message, kIicStart);
    // When no read is asked for, 0 means the command went out.
    if (!read) return sent ? std::optional<uint8_t>(0) : std::nullopt;
    if (pauseMs > 0) clock.Sleep(pauseMs);
    // The answer is read whatever became of the command, as the firmware's
    // traffic has always been; only both together give a byte.
    const std::optional<uint8_t> answer = ReadAnswerByte(link, slave);
    return sent ? answer : std::nullopt;
}

void EndDebugCommand(BoardBus bus) { LinkBehind(bus).EndOpenTransaction(); }

std::optional<uint8_t> ReadDebugAnswer(BoardBus bus) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard held(link.BusMutex());
    return ReadAnswerByte(link, DebugSlaveOf(link));
}

}  // namespace vex
