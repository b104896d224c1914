#pragma once
// The scaler's sync processor and display timing as the timing panel reads
// them: the measurement control and results, the input and source
// selection, the sync high periods behind a select bit, the display-timing
// port, and page 1's clock registers. The reads whose form depends on the
// link: only a link that carries plain I2C (the printer port in IIC mode
// and the USB bridge) reads the port, the high periods and the clock
// registers.

#include <array>
#include <cstdint>

namespace vex {

class BoardLink;

namespace timing_registers {
constexpr uint8_t kSource = 0x47;          // bit 0: the sync source the counts follow
constexpr uint8_t kInput = 0x49;           // bits 1-0: TMDS, VIDEO8, VGA (3: none)
constexpr uint8_t kMeasureControl = 0x52;  // kMeasureStart runs a measurement; also the page read's bit
constexpr uint8_t kMeasureStart = 0x20;
constexpr uint8_t kReadControlBit = 0x40;
constexpr uint8_t kHighSelect = 0x58;      // bit 0: 0x56-0x57 give the horizontal (0) or vertical (1) high period
constexpr uint8_t kHighPeriod = 0x56;
constexpr uint8_t kDisplayIndex = 0x2A;    // the display-timing port
constexpr uint8_t kDisplayData = 0x2B;
constexpr int kDisplayValues = 22;
}  // namespace timing_registers

// The display-timing port's values from index 0 (zeros where the link does
// not read it).
std::array<uint8_t, 32> ReadDisplayPort(BoardLink& link);

// The horizontal and vertical high periods' two bytes each, read by
// switching the select bit of r58 (the register's value), which goes back
// in any case.
struct HighPeriods {
    std::array<uint8_t, 2> horizontal{};
    std::array<uint8_t, 2> vertical{};
};
HighPeriods ReadHighPeriods(BoardLink& link, uint8_t r58);

// Page 1's 16 clock registers from the model's PageOneClockRegister; zeros
// for a model whose clock is on the register page. The page reader selects its
// page again afterwards.
std::array<uint8_t, 16> ReadClockRegisters(BoardLink& link, uint8_t scalerType);

}  // namespace vex
