#pragma once
// The scaler's sync processor and display timing as the timing panel reads
// them: the measurement control and results, the input and source
// selection, the sync high periods behind a select bit, the display-timing
// port, and page 1's clock registers; and the panel's sequences on them:
// "Measure", the source toggle and the input choice, each holding the bus
// for its run and ending at the first access the link reports as failed.
// The reads whose form depends on the link: only a link that carries plain
// I2C (the printer port in IIC mode and the USB bridge) reads the port, the
// high periods and the clock registers.

#include <array>
#include <cstdint>
#include <optional>

#include "device/BoardBus.h"

namespace platform {
class Clock;
}

namespace vex {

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
// A measurement's results: the 20 registers from kSource on.
constexpr uint8_t kMeasureResults = kSource;
constexpr int kMeasureResultCount = 20;
// Polls of kMeasureControl before a measurement counts as never ended.
constexpr int kMeasurePolls = 41;
}  // namespace timing_registers

// The measurement failed by the sync processor's flags (registers 0x52 and
// 0x54 after it).
bool MeasureFailed(uint8_t r52, uint8_t r54);

// Each read gives nothing when the link reports one of its transfers as
// failed: a byte it gave would be no register's value.

// The display-timing port's values from index 0 (zeros where the link does
// not read it).
std::optional<std::array<uint8_t, 32>> ReadDisplayPort(BoardBus bus);

// The horizontal and vertical high periods' two bytes each, read by
// switching the select bit of r58 (the register's value), which goes back
// in any case.
struct HighPeriods {
    std::array<uint8_t, 2> horizontal{};
    std::array<uint8_t, 2> vertical{};
};
std::optional<HighPeriods> ReadHighPeriods(BoardBus bus, uint8_t r58);

// Page 1's 16 clock registers from the model's PageOneClockRegister; zeros
// for a model whose clock is on the register page. The page reader selects its
// page again afterwards.
std::optional<std::array<uint8_t, 16>> ReadClockRegisters(BoardBus bus, uint8_t scalerType);

// The reads the panel decodes beside a page read: the display-timing port
// and the high periods (r58 the select register's value) when the model
// reads them there, the clock registers on the models that have them;
// zeros for what was not read, nothing when a read failed (the port's
// failure ends it before the high periods).
struct TimingPanelReads {
    std::array<uint8_t, 32> port{};
    HighPeriods highPeriods;
    std::array<uint8_t, 16> clockRegisters{};
};
std::optional<TimingPanelReads> ReadTimingPanel(BoardBus bus, uint8_t scalerType, bool portAndHighPeriods,
                                                uint8_t r58);

// "Measure": kMeasureControl saved, cleared and started; polled until the
// start bit clears (up to kMeasurePolls times); the read bit set; the 20
// result registers read; on a good measurement the high periods read behind
// their select bit (highPeriodsBySelect, the models whose page does not hold
// them) and kMeasureControl given back its saved value. A measurement the
// sync processor flags as failed is not given back.
// HighPeriodsFailed: the results came through but the high periods' read by
// select did not; kMeasureControl is then not given back either.
struct TimingMeasurement {
    enum class Outcome { ReadFailed, WriteFailed, NeverEnded, Failed, HighPeriodsFailed, Measured };
    Outcome outcome = Outcome::ReadFailed;
    // The result registers at their numbers (Failed, HighPeriodsFailed and
    // Measured).
    std::array<uint8_t, 256> registers{};
    HighPeriods highPeriods;  // read by select (Measured)
    uint8_t savedControl = 0;
    bool restored = false;    // kMeasureControl given back (Measured)
};
TimingMeasurement MeasureTiming(BoardBus bus, platform::Clock& clock, bool highPeriodsBySelect);

// A read-modify-write of one register: the value it holds after it, or the
// access that failed (then nothing is shown or written after it).
struct RegisterChange {
    enum class Failure { None, Read, Write };
    Failure failure = Failure::None;
    uint8_t value = 0;
};
// The measure source (kSource bit 0) switched, and read again.
RegisterChange ToggleMeasureSource(BoardBus bus);
// The input (kInput bits 1-0) set to input 0-2; the value written.
RegisterChange SelectMeasureInput(BoardBus bus, int input);

}  // namespace vex
