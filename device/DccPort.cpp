#include "device/DccPort.h"

#include <array>
#include <mutex>

#include "device/BoardBusLink.h"
#include "device/RegisterRun.h"
#include "link/ScalerModels.h"

namespace vex {

namespace {

constexpr int kDccWait = 10;
constexpr const BankedPort& kDccPort = kGlobalBankedPort;

// The bank register read and written back with the page's bits, the index
// to 0, each followed by its pause. A bank register that was not read is not
// written.
bool SelectDccPage(RegisterRun& run, uint8_t pageBits) {
    Pacer& pacer = LinkBehind(run.bus).pacer();
    std::array<uint8_t, 1> bank{};
    if (!run.ReadInto(kDccPort.bankRegister, 1, false, bank)) return false;
    const auto value = static_cast<uint8_t>((bank[0] & ~kBankBits) | pageBits);
    pacer.BusyWait(kDccWait);
    if (!run.Write(kDccPort.bankRegister, value)) return false;
    pacer.BusyWait(kDccWait);
    if (!run.Write(kDccPort.indexRegister, 0x00)) return false;
    pacer.BusyWait(kDccWait);
    return true;
}

}  // namespace

bool ReadDccPage(RegisterRun& run, uint8_t pageBits, int count, std::span<uint8_t> destination) {
    std::lock_guard lock(run.bus.BusMutex());
    if (!SelectDccPage(run, pageBits)) return false;
    if (count > 0) run.ReadInto(kDccPort.dataRegister, count, false, destination);
    return run.Ok();
}

bool WriteDccPage(RegisterRun& run, uint8_t pageBits, std::span<const uint8_t> values) {
    Pacer& pacer = LinkBehind(run.bus).pacer();
    std::lock_guard lock(run.bus.BusMutex());
    if (!SelectDccPage(run, pageBits)) return false;
    pacer.BusyWait(kDccWait);
    for (const uint8_t value : values) {
        if (!run.Write(kDccPort.dataRegister, value)) return false;
        pacer.BusyWait(kDccWait);
    }
    return true;
}

}  // namespace vex
