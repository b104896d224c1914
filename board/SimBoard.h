#pragma once
// The whole simulated monitor board: the PC's I2C bus (printer-port wiring,
// the MCU's debug slave and control slave, EEPROMs at 0xA0 and 0xA2), the MCU's own bus with
// the scaler at 0x74, a page-write device EEPROM with a write cycle at 0xA0
// (which the PC reaches itself in the MCU's direct modes) and the two
// 256-byte HDCP key EEPROMs at 0xAC and 0xAE, the MCU's serial port on a
// pseudo-terminal and the USB bridge board on the PC's bus.
//
// One lock guards the whole board: the printer-port wiring takes it on each
// register access, the USB bridge on each transfer and plug event, the serial
// peer while it carries out a frame. A test that sets devices up while a
// link or the peer's thread may run holds it through Lock().
//
// One ISP target sits behind the control slave at 0x94 with its address
// slave at 0x96: the KSX6690's serial-flash programmer (at first), or the
// ISP engine of a KSX7310 or KSX7320; with a KSX7320 a second one answers
// at 0x90/0x92, as on the two-chip writer.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "board/BoardMcu.h"
#include "board/Eeprom24c.h"
#include "board/I2cBus.h"
#include "board/McuControlSlave.h"
#include "board/McuDebugSlave.h"
#include "board/McuIspEngine.h"
#include "board/McuSerialPeer.h"
#include "board/PrinterPortWiring.h"
#include "board/Scaler.h"
#include "board/SerialFlashProgrammer.h"
#include "board/UsbBridgeSim.h"

namespace board {

class SimBoard {
public:
    explicit SimBoard(const ScalerModel& model = {}, uint8_t debugSlaveAddress = 0x6A);

    [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(lock_); }

    // Moves the debug slave to another address (the advanced settings' choice).
    void SetDebugSlaveAddress(uint8_t address);
    uint8_t DebugSlaveAddress() const { return debugAddress_; }

    enum class IspTarget { Ksx6690, Ksx7310, Ksx7320 };
    // "6690", "7310" or "7320"; nothing for another name.
    static std::optional<IspTarget> IspTargetNamed(const std::string& name);
    // Puts a fresh chip of that kind at 0x94/0x96 (brand: the 6690's flash).
    void SetIspTarget(IspTarget target, int brand = 0);
    IspChip& Isp() { return *isp_; }
    // The target as what it is; nullptr when it is the other kind.
    SerialFlashProgrammer* SerialFlashIsp() { return dynamic_cast<SerialFlashProgrammer*>(isp_.get()); }
    McuIspEngine* McuIsp() { return dynamic_cast<McuIspEngine*>(isp_.get()); }
    // The KSX7320 at 0x90/0x92; nullptr unless the target is a KSX7320.
    McuIspEngine* SecondMcuIsp() { return secondIsp_.get(); }
    // Fault: the ISP target (both its slaves) does not answer.
    void SetIspAbsent(bool absent);

    // The PC's links to the board, each connected at first. A link that is
    // not connected stays silent: the printer port reaches no device (see
    // PrinterPortWiring::SetBoardConnected), the serial MCU neither carries
    // out nor answers a frame, the USB bridge is unplugged. So a board with only its serial MCU
    // connected answers frames and nothing else.
    enum class Link { PrinterPort, Serial, Usb };
    void SetLinkConnected(Link link, bool connected);

    // The write cycle of the device EEPROM at 0xA0 of the MCU's bus: after
    // each stored page it ignores this many addressings (a master that
    // polls for the acknowledge waits it out).
    static constexpr int kDeviceEepromWriteCycle = 3;

private:
    // Declared before the devices, which keep its address.
    std::recursive_mutex lock_;

public:
    I2cBus pcBus;
    I2cBus mcuBus;
    Scaler scaler;
    BoardMcu mcu;
    McuDebugSlave debugSlave;
    McuControlSlave controlSlave;  // 0x94 on the PC's bus
    Eeprom24c edidEeprom;      // 0xA0 on the PC's bus
    Eeprom24c keyEeprom;       // 0xA2 on the PC's bus
    Eeprom24c deviceEeprom;    // 0xA0 on the MCU's bus: 8-byte pages and a write cycle
    Eeprom24c hdcpKeyEeprom;   // 0xAC on the MCU's bus: key blocks 0 to 31
    Eeprom24c hdcpRestEeprom;  // 0xAE on the MCU's bus: the other key blocks and the values
    PrinterPortWiring printerPort;
    UsbBridgeSim usbBridge;
    McuSerialPeer serialPeer;

private:
    void DetachIsp();

    uint8_t debugAddress_;
    std::unique_ptr<IspChip> isp_;
    std::unique_ptr<McuIspEngine> secondIsp_;
    std::unique_ptr<IspControlSlave> secondControl_;
};

}  // namespace board
