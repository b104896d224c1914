/*
 * Runs the access-port sequences on the link behind a BoardBus handle, each holding the bus lock
 * so no other transfer moves the port's index between the index write and the data accesses. Every
 * register write goes through WritePortRegister, which pauses after it.
 */
#include "device/AccessPortTransfers.h"

#include <mutex>

#include "device/BoardBusLink.h"

namespace vex {

namespace {

bool WritePortRegister(BoardLink& link, uint8_t reg, uint8_t value) {
    const bool written = link.RegWrite(reg, value);
    // The pause follows a failed write too.
    link.pacer().BusyWait(kAccessPortWriteWait);
    return written;
}

}  // namespace

bool ReadAccessPort(BoardBus bus, const AccessPortSelect& port, std::span<uint8_t> values) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard lock(link.BusMutex());
    bool read = WritePortRegister(link, port.indexRegister, port.indexValue);
    // RegRead is called before the earlier result is combined, so the read runs even after a
    // failed index write; either failure gives false.
    if (!values.empty()) read = link.RegRead(port.dataRegister, static_cast<int>(values.size()), false, values) && read;
    return read;
}

bool WriteAccessPort(BoardBus bus, const AccessPortSelect& port, std::span<const uint8_t> values) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard lock(link.BusMutex());
    bool written = WritePortRegister(link, port.indexRegister, port.indexValue);
    for (size_t k = 0; k < values.size() && written; ++k) written = WritePortRegister(link, port.dataRegister, values[k]);
    return written;
}

bool WriteAccessPortCell(BoardBus bus, const AccessPortSelect& port, uint8_t value) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard lock(link.BusMutex());
    const bool indexed = WritePortRegister(link, port.indexRegister, port.indexValue);
    // The value write is called first, so it runs even when the index write failed.
    return WritePortRegister(link, port.dataRegister, value) && indexed;
}

}  // namespace vex
