#pragma once
// The scaler's gamma table port and its writes: a channel is selected in
// the control register, its table bytes go to the data port one after
// another, and the control register's bit 6 switches the gamma on. Each
// holds the bus for its run; the accesses go through the run given, which
// stops at the first the link reports as failed and names it.

#include <cstdint>
#include <functional>
#include <span>

namespace vex {

class RegisterRun;

namespace gamma_registers {
constexpr uint8_t kData = 0x66;
constexpr uint8_t kControl = 0x67;
constexpr uint8_t kOn = 0x40;
// The control values that select channel R, G and B for writing.
constexpr uint8_t kChannelSelect[] = {0x81, 0x91, 0xA1};
}  // namespace gamma_registers

// One channel's table: its index (0 R, 1 G, 2 B) and its bytes.
struct GammaChannelBytes {
    int channel = 0;
    std::span<const uint8_t> bytes;
};
// Each channel selected and its bytes written (byteWritten after each),
// then the gamma switched on; every write followed by its pause. False when
// the run stopped.
bool WriteGammaTables(RegisterRun& run, std::span<const GammaChannelBytes> channels,
                      const std::function<void()>& byteWritten);

// The MCU halted, then the control register read and, when its gamma bit
// is not yet as asked, written with the bit set or cleared; a control byte
// that did not come through is not written back.
void SetGammaEnabled(RegisterRun& run, bool enabled);

}  // namespace vex
