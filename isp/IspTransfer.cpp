/*
 * Sends ISP register writes, register reads and flash pages over whichever link the chooser names
 * at each call. The USB bridge is used when the chooser returns kCommUsb, and the printer port
 * otherwise. Each method reports only success: a bool, or an empty optional on failure. A USB call
 * counts as done only on UsbStatus::Done, and a port call only on a zero return.
 */
#include "isp/IspTransfer.h"

#include <array>
#include <vector>

#include "link/BoardLink.h"

namespace vex {

namespace {
// Each port write is one whole bus transaction, with a start before the first byte and a stop
// after the last.
constexpr uint8_t kStartAndStop = kIicStart | kIicStop;
}  // namespace

// The default chooser asks the link for its comm type on every call, so a link switch between
// calls takes effect at the next one.
IspTransfer::IspTransfer(BoardLink& link)
    : IspTransfer(link, [&link] { return link.CommType(); }) {}

IspTransfer::IspTransfer(BoardLink& link, LinkChoice linkChoice)
    : link_(link), linkChoice_(std::move(linkChoice)) {}

bool IspTransfer::OverUsb() const { return linkChoice_() == kCommUsb; }

bool IspTransfer::WriteRegister(uint8_t slave, uint8_t reg, uint8_t value, uint8_t usbFlag) {
    const uint8_t data[1] = {value};
    return WriteBytes(slave, reg, data, usbFlag);
}

bool IspTransfer::WriteBytes(uint8_t slave, uint8_t reg, std::span<const uint8_t> data, uint8_t usbFlag) {
    if (OverUsb()) {
        const UsbStatus status =
            link_.usb.UsbI2cWrite(slave, reg, static_cast<int>(data.size()), usbFlag, data.data());
        return status == UsbStatus::Done;
    }
    // Over the port, the slave and register lead the data in one buffer. For example, value 0x5A
    // written to register 3 of slave 0x40 goes out as 40 03 5A.
    std::vector<uint8_t> message;
    message.reserve(data.size() + 2);
    message.push_back(slave);
    message.push_back(reg);
    message.insert(message.end(), data.begin(), data.end());
    return link_.lpt.LptWriteBytes(static_cast<int32_t>(message.size()), kStartAndStop, message.data()) == 0;
}

std::optional<uint8_t> IspTransfer::ReadRegister(uint8_t slave, uint8_t reg) {
    if (OverUsb()) {
        // A USB read fetches 16 bytes, and only the first is taken as the register's value.
        std::array<uint8_t, 16> reply{};
        if (link_.usb.UsbI2cRead(slave, reg, 16, true, reply.data()) != UsbStatus::Done) return std::nullopt;
        return reply[0];
    }
    uint8_t value = 0;
    if (link_.lpt.LptReadBytes(slave, reg, 1, &value) != 0) return std::nullopt;
    return value;
}

bool IspTransfer::WritePage(uint8_t usbSlave, uint8_t usbSubAddress, uint16_t address,
                            std::span<const uint8_t, kIspPageRecordSize> record) {
    if (OverUsb()) {
        return link_.usb.UsbWriteFlashPage(usbSlave, usbSubAddress, address, kIspPageRecordSize, record.data()) ==
               UsbStatus::Done;
    }
    // Over the port, the record goes out whole with no slave or address added; usbSlave,
    // usbSubAddress and address are used only by the USB call.
    return link_.lpt.LptWriteBytes(kIspPageRecordSize, kStartAndStop, record.data()) == 0;
}

}  // namespace vex
