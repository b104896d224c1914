/*
 * Wraps BoardLink's bus calls for the ISP protocols, asking the link choice function afresh on
 * every call so a change of link takes effect at the next transfer. Writes go out as one message
 * of slave, register and data, framed with start and stop.
 */
#include "isp/protocol/IspTransfer.h"

#include <array>
#include <vector>

#include "link/BoardLink.h"

namespace vex {

IspTransfer::IspTransfer(BoardLink& link)
    : IspTransfer(link, [&link] { return link.StoredLink(); }) {}

IspTransfer::IspTransfer(BoardLink& link, LinkChoice linkChoice)
    : link_(link), linkChoice_(std::move(linkChoice)) {}

bool IspTransfer::OverBridge() const { return BoardLink::OverBridge(linkChoice_()); }

bool IspTransfer::ReportsAcknowledge() const { return BoardLink::ReportsAcknowledge(linkChoice_()); }

bool IspTransfer::RequestsWaitThemselves() const { return BoardLink::RequestsWaitThemselves(linkChoice_()); }

bool IspTransfer::WriteRegister(uint8_t slave, uint8_t reg, uint8_t value, uint8_t usbFlag) {
    const uint8_t data[1] = {value};
    // A single value goes out as a one-byte WriteBytes message: slave, reg, value.
    return WriteBytes(slave, reg, data, usbFlag);
}

bool IspTransfer::WriteBytes(uint8_t slave, uint8_t reg, std::span<const uint8_t> data, uint8_t usbFlag) {
    std::vector<uint8_t> message;
    message.reserve(data.size() + 2);
    message.push_back(slave);
    message.push_back(reg);
    message.insert(message.end(), data.begin(), data.end());
    return link_.BusWrite(linkChoice_(), message, kIicStart | kIicStop, usbFlag);
}

std::optional<uint8_t> IspTransfer::ReadRegister(uint8_t slave, uint8_t reg) {
    // The bridge moves 16 bytes of which the first is the register.
    std::array<uint8_t, 16> reply{};
    if (!link_.BusRead(linkChoice_(), slave, reg, 1, reply)) return std::nullopt;
    return reply[0];
}

bool IspTransfer::WritePage(uint8_t usbSlave, uint8_t usbSubAddress, uint16_t address,
                            std::span<const uint8_t, kIspPageRecordSize> record) {
    // The 258-byte record goes through PageWrite, not BusWrite, with its address passed beside it.
    return link_.PageWrite(linkChoice_(), usbSlave, usbSubAddress, address, record);
}

}  // namespace vex
