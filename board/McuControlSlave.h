#pragma once
// The board MCU's control slave on the PC's bus (0x94): 256 registers behind
// a sub-address that auto-increments on reads and writes. Two of them switch
// the MCU's direct modes, in which the MCU lets go of its own bus and bridges
// it onto the PC's bus, so the PC reaches the scaler and the devices there
// itself:
//   0x90 bit 6  direct mode 1
//   0x6F bit 7  direct mode 2
// Writing 0x02 to 0xEE resets the MCU: both modes end.
//
// An ISP chip may sit behind the slave (SetIspChip): the MCU's ISP engine,
// or the scaler's serial-flash programmer. It then adds its registers to
// the slave's: it sees every value stored, answers the reads, and takes the
// bytes of its data port, where the sub-address stands still. Its mode bits
// are the slave's registers, so ISP mode is a direct mode too.

#include <array>
#include <cstdint>

#include "board/I2cBus.h"
#include "board/I2cDevice.h"
#include "board/IspChip.h"

namespace board {

class McuControlSlave : public I2cDevice {
public:
    static constexpr uint8_t kAddress = 0x94;
    static constexpr uint8_t kModeOneRegister = 0x90;
    static constexpr uint8_t kModeTwoRegister = 0x6F;
    static constexpr uint8_t kResetRegister = 0xEE;

    // pcBus is the bus the slave sits on, mcuBus the MCU's own bus.
    McuControlSlave(I2cBus& pcBus, I2cBus& mcuBus) : pcBus_(pcBus), mcuBus_(mcuBus) {}

    bool Begin(bool read) override;
    bool Write(uint8_t byte) override;
    uint8_t Read() override;
    void Stop() override;

    // nullptr: none.
    void SetIspChip(IspChip* chip);
    IspChip* Chip() const { return chip_; }

    // The direct mode in force: 0 none, 1 or 2.
    int DirectMode() const;
    int Resets() const { return resets_; }
    IspRegisters& Registers() { return registers_; }

private:
    void Store(uint8_t reg, uint8_t value);
    void ApplyBridge();

    I2cBus& pcBus_;
    I2cBus& mcuBus_;
    IspRegisters registers_{};
    uint8_t index_ = 0;
    bool expectIndex_ = false;
    bool firstRead_ = false;
    int resets_ = 0;
    IspChip* chip_ = nullptr;
};

}  // namespace board
