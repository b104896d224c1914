/*
 * Writes the gamma tables and switches gamma on or off, each while holding the bus once. Every
 * access goes through the RegisterRun, which stops at the first failure, and each write is
 * followed by a pause on the link's pacer.
 */
#include "device/GammaWrites.h"

#include <mutex>

#include "device/BoardBusLink.h"
#include "device/RegisterRun.h"

namespace vex {

namespace {
constexpr int kGammaWriteWait = 2;
constexpr int kGammaSwitchWait = 5;
}  // namespace

bool WriteGammaTables(RegisterRun& run, std::span<const GammaChannelBytes> channels,
                      const std::function<void()>& byteWritten) {
    using namespace gamma_registers;
    BoardLink& link = LinkBehind(run.bus);
    std::lock_guard lock(link.BusMutex());
    const auto write = [&](uint8_t reg, uint8_t value) {
        if (!run.Write(reg, value)) return false;
        link.pacer().BusyWait(kGammaWriteWait);
        return true;
    };
    for (const GammaChannelBytes& channel : channels) {
        // channel must be 0, 1 or 2, because it indexes kChannelSelect.
        if (!write(kControl, kChannelSelect[channel.channel])) return false;
        for (const uint8_t byte : channel.bytes) {
            if (!write(kData, byte)) return false;
            if (byteWritten) byteWritten();
        }
    }
    // The whole control byte becomes kOn (0x40), replacing the channel select that was in it.
    return write(kControl, kOn);
}

void SetGammaEnabled(RegisterRun& run, bool enabled) {
    using namespace gamma_registers;
    BoardLink& link = LinkBehind(run.bus);
    std::lock_guard lock(link.BusMutex());
    link.McuStop();
    link.pacer().BusyWait(kGammaSwitchWait);
    const uint8_t value = run.Read(kControl, true);
    if (!run.Ok()) return;
    link.pacer().BusyWait(kGammaSwitchWait);
    const bool on = (value & kOn) != 0;
    // The register is written only when bit 6 differs from what is asked. Clearing uses the mask
    // 0xBF, so only bit 6 changes: 0xC5 switched off gives 0x85.
    if (on != enabled && run.Write(kControl, static_cast<uint8_t>(enabled ? value | kOn : value & 0xBF))) {
        link.pacer().BusyWait(kGammaSwitchWait);
    }
}

}  // namespace vex
