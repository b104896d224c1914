#pragma once
// The whole simulated monitor board: the PC's I2C bus (printer-port wiring,
// the MCU's debug slave and control slave, EEPROMs at 0xA0 and 0xA2), the MCU's own bus with
// the scaler at 0x74 and a device EEPROM at 0xA0, the MCU's serial port on a
// pseudo-terminal and the USB bridge board on the PC's bus.
//
// One lock guards the whole board: the printer-port wiring takes it on each
// register access, the USB bridge on each transfer and plug event, the serial
// peer while it carries out a frame. A test that sets devices up while a
// link or the peer's thread may run holds it through Lock().

#include <cstdint>
#include <mutex>

#include "board/BoardMcu.h"
#include "board/Eeprom24c.h"
#include "board/I2cBus.h"
#include "board/McuControlSlave.h"
#include "board/McuDebugSlave.h"
#include "board/McuSerialPeer.h"
#include "board/PrinterPortWiring.h"
#include "board/Scaler.h"
#include "board/UsbBridgeSim.h"

namespace board {

class SimBoard {
public:
    explicit SimBoard(const ScalerModel& model = {}, uint8_t debugSlaveAddress = 0x6A);

    [[nodiscard]] std::unique_lock<std::recursive_mutex> Lock() { return std::unique_lock(lock_); }

    // Moves the debug slave to another address (the advanced settings' choice).
    void SetDebugSlaveAddress(uint8_t address);
    uint8_t DebugSlaveAddress() const { return debugAddress_; }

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
    Eeprom24c deviceEeprom;    // 0xA0 on the MCU's bus
    PrinterPortWiring printerPort;
    UsbBridgeSim usbBridge;
    McuSerialPeer serialPeer;

private:
    uint8_t debugAddress_;
};

}  // namespace board
