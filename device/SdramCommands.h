#pragma once
// The Phase Search tab's commands on the scaler's SDRAM interface, free of
// widgets: the halt before each, a timing written and applied, the freeze
// commands, Vivaflow's frame-buffer setting and its status, the overdrive
// start address, the memory clock's divider, and the register "Save all"
// reads. Each takes its inputs and returns what the tab shows; each holds
// the bus for its run. Their register accesses go through the run they are
// given, which stops at the first access the link reports as failed and
// names it; a command whose run failed shows nothing measured.

#include <array>
#include <cstdint>

#include "device/PhaseSearchEngine.h"
#include "device/BoardBus.h"

namespace platform {
class Clock;
}

namespace vex {

class RegisterRun;

// The MCU halted over the current link, then (wait) a second for the
// scaler to settle.
void PhasePreamble(BoardBus bus, platform::Clock& clock, bool wait);

// One setting of the interface's timing.
struct SdramTiming {
    uint8_t cas = 0;
    uint8_t clockInvert = 0;
    uint8_t clockDelay = 0;
    std::array<uint8_t, 4> dataDelays{};
};
// Page 4: 0xA5 := type code + CAS, 0xC0 := invert x 8 + delay, 0xC1-0xC4 :=
// the lane delays, then the timing applied. False when it was not applied.
bool ApplySdramTiming(RegisterRun& run, SdramType type, const SdramTiming& timing);

// Register 0xA2 of page 4 ("SDR_CTRL1") as the scaler holds it now.
uint8_t ReadSdramControl1(RegisterRun& run);

// "freeze on", "test on", "freeze off": the CRC test register's values.
enum class FreezeCommand : uint8_t { FreezeOn = 0x10, TestOn = 0x08, FreezeOff = 0x00 };
// Page 3, the buffer's test mode, 20 ms, then the command.
void SendFreezeCommand(RegisterRun& run, platform::Clock& clock, FreezeCommand command);

// Vivaflow: the image size, the transfer length and the buffer's bits (4,
// 5 or 6; 0 for none chosen) give the number of transfers and the remainder.
struct VivaflowSetting {
    int64_t width = 0;
    int64_t height = 0;
    int64_t length = 0;  // not 0
    int bufferBits = 0;
};
struct VivaflowPlan {
    int64_t number = 0;
    int64_t remain = 0;
    bool RemainTooLarge() const { return remain > 123; }
};
VivaflowPlan PlanVivaflow(const VivaflowSetting& setting);
// What the buffer and the FIFO report after a second of Vivaflow.
struct VivaflowStatus {
    bool applied = false;  // the timing was taken over; nothing else was read otherwise
    bool bufferWriteOverflow = false;
    bool bufferReadUnderflow = false;
    bool fifoOverflow = false;
    bool fifoUnderflow = false;
};
// Page 3's Vivaflow registers from the plan, page 4's RTC_WR enabled and
// the timing applied, then the buffer mode, the start, a second, and the two
// status registers.
VivaflowStatus RunVivaflow(RegisterRun& run, platform::Clock& clock, const VivaflowSetting& setting,
                           const VivaflowPlan& plan);

// Page 3's overdrive start address, then the timing applied. False when it
// was not applied.
bool SetOdStartAddress(RegisterRun& run, int32_t bank, int32_t row, int32_t column);

// The memory clock from its frequency in MHz: the divider M over N = 13,
// and the frequency it gives, as the tab shows it.
struct MemoryClockPlan {
    double m = 0;
    float megahertz = 0;
    bool InRange() const { return m >= 2 && m <= 257; }
};
MemoryClockPlan PlanMemoryClock(double megahertz);
// Page 1's divider setup, M and N when M is in range, a second, and the
// timing applied. False when it was not applied.
bool SetMemoryClock(RegisterRun& run, platform::Clock& clock, const MemoryClockPlan& plan);

}  // namespace vex
