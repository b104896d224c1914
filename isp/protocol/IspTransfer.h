#pragma once
// The transfers every ISP protocol of the firmware programmer is made of:
// a register write, a register read and a program page, each carried by the
// printer-port I2C master or by the USB bridge. The link is asked anew at
// every transfer (the serial-flash run keeps the board link's CommType, the
// MCU units take the connection window's choice), so the caller passes how
// to ask.
//
// A read that got no answer (a missing acknowledge on the printer port, no
// bridge or an echo that never matched on USB) is reported as such and is
// never taken for data.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace vex {

class BoardLink;
class LinkKind;

// The flag byte a bridge write request carries: 0x81 unless a protocol step
// names the alternate 0x80 (passed to the bridge unchanged).
constexpr uint8_t kIspUsbFlag = 0x81;
constexpr uint8_t kIspUsbFlagAlternate = 0x80;
constexpr uint8_t kIspUsbFlagNoStop = kIspUsbFlagAlternate;  // the same flag, as the MCU units name it
// One program page on the wire: [slave, data port, 256 data bytes].
constexpr int kIspPageRecordSize = 258;

class IspTransfer {
public:
    // The link the next transfer uses, as the link's own calls take it.
    using LinkChoice = std::function<LinkKind()>;

    // Uses the board link's stored link.
    explicit IspTransfer(BoardLink& link);
    IspTransfer(BoardLink& link, LinkChoice linkChoice);

    // The link's named questions, asked of the link the next transfer takes:
    // it goes through the USB bridge; it reports whether each byte was
    // acknowledged (the printer port; the bridge does not); its page
    // requests wait for themselves (the bridge's flash-page request, which
    // carries the page's address; on the printer port the address goes
    // first and the chip is polled).
    bool OverBridge() const;
    bool ReportsAcknowledge() const;
    bool RequestsWaitThemselves() const;

    // [slave, reg, value] with START and STOP; over USB one I2C write
    // request with the given flag byte. False when nothing was sent (no
    // bridge) or, on the printer port, the last byte was not acknowledged.
    bool WriteRegister(uint8_t slave, uint8_t reg, uint8_t value, uint8_t usbFlag = kIspUsbFlag);
    // [slave, reg, data...] the same way (address writes of several bytes).
    bool WriteBytes(uint8_t slave, uint8_t reg, std::span<const uint8_t> data, uint8_t usbFlag = kIspUsbFlag);

    // One register of slave: the printer port reads one byte, the bridge 16
    // of which the first is the register. No value when nothing answered.
    std::optional<uint8_t> ReadRegister(uint8_t slave, uint8_t reg);

    // One program page: on the printer port the 258-byte record as one
    // write with START and STOP; over USB the bridge's flash-page request
    // (usbSlave, usbSubAddress, the page's 16-bit address, the record).
    // False when nothing was sent.
    bool WritePage(uint8_t usbSlave, uint8_t usbSubAddress, uint16_t address,
                   std::span<const uint8_t, kIspPageRecordSize> record);

    BoardLink& link() { return link_; }

private:
    BoardLink& link_;
    LinkChoice linkChoice_;
};

}  // namespace vex
