/*
 * Drives the overdrive table through a RegisterRun under the link's bus mutex. The order is:
 * select page 3, clear the control register's OD-on bits, set the row register's write bit with
 * the row and column pointers, write values to the value port, then clear the write bit. Whole
 * tables go through the link's block stream between those register writes.
 */
#include "device/OdWrites.h"

#include <array>
#include <mutex>

#include "device/RegisterRun.h"
#include "device/BoardBusLink.h"
#include "link/ScalerModels.h"
#include "platform/Clock.h"

namespace vex {

namespace {

constexpr uint32_t kRegisterWaitMs = 5;
constexpr uint32_t kPointerWaitMs = 10;
constexpr uint8_t kOdOnBits = 0xC0;
constexpr uint8_t kWriteModeBit = 0x80;

// Bit 7 of the row register cleared; a row register that could not be read
// is not written back.
bool EndWriteMode(RegisterRun& run) {
    const uint8_t row = run.Read(kOdRowRegister, true);
    return run.Ok() && run.Write(kOdRowRegister, static_cast<uint8_t>(row & ~kWriteModeBit));
}

bool SwitchOffForWrite(RegisterRun& run, platform::Clock& clock, uint8_t pageRegister) {
    if (!run.Write(pageRegister, kOdPage)) return false;
    clock.Sleep(kRegisterWaitMs);
    const uint8_t control = run.Read(kOdControl, true);
    if (!run.Ok()) return false;
    clock.Sleep(kRegisterWaitMs);
    // Only bits 7 and 6 are cleared, so 0xC5 becomes 0x05 and the other control bits stay.
    return run.Write(kOdControl, static_cast<uint8_t>(control & ~kOdOnBits));
}

}  // namespace

uint8_t ODPageRegister(uint8_t scalerType) { return ScalerModelRowOrFallback(scalerType).odPageRegister; }

bool OdSwitchOffForWrite(BoardBus bus, platform::Clock& clock, uint8_t pageRegister) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard held(link.BusMutex());
    RegisterRun run(link);
    return SwitchOffForWrite(run, clock, pageRegister);
}

bool OdWriteCells(BoardBus bus, const std::vector<OdCellWrite>& cells, const std::function<void(int)>& progress) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard held(link.BusMutex());
    RegisterRun run(link);
    int written = 0;
    for (const OdCellWrite& cell : cells) {
        // Cells are 1-based: row 1, column 1 writes 0x80 and 0xC0, and row 33 writes 0xA0.
        if (!run.Write(kOdRowRegister, static_cast<uint8_t>((cell.row - 1) | kWriteModeBit)) ||
            !run.Write(kOdColumnRegister, static_cast<uint8_t>((cell.column - 1) | 0xC0)) ||
            !run.Write(kOdValuePort, cell.value)) {
            return false;
        }
        if (progress) progress(++written);
    }
    // An empty list touches no register and succeeds.
    return written == 0 || EndWriteMode(run);
}

bool OdWriteTable(BoardBus bus, platform::Clock& clock, uint8_t pageRegister,
                  std::span<const uint8_t, kOdTableBytes> bytes, const std::function<void(int)>& progress) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard held(link.BusMutex());
    RegisterRun run(link);
    if (!SwitchOffForWrite(run, clock, pageRegister)) return false;
    clock.Sleep(kRegisterWaitMs);
    const uint8_t row = run.Read(kOdRowRegister, true);
    if (!run.Ok()) return false;
    clock.Sleep(kRegisterWaitMs);
    // Only bit 6 of the row register is kept and the write bit is set, pointing the stream at row
    // 0, column 0 (0xC0).
    if (!run.Write(kOdRowRegister, static_cast<uint8_t>((row & 0x40) | kWriteModeBit)) ||
        !run.Write(kOdColumnRegister, 0xC0)) {
        return false;
    }
    clock.Sleep(kRegisterWaitMs);

    const bool sent = link.StreamToRegister(kOdValuePort, bytes, kOdBlockBytes, kPointerWaitMs, [&](int blocks) {
        // 1088 bytes in 33-byte blocks make 33 blocks, the last of 32; an argument of 33 reports
        // 32 × 3300 / 1088 = 97.
        if (progress) progress((blocks - 1) * 3300 / kOdTableBytes);
    });
    // The scaler leaves write mode even after a failed block.
    return EndWriteMode(run) && sent;
}

bool OdSwitch(BoardBus bus, platform::Clock& clock, bool on) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard held(link.BusMutex());
    RegisterRun run(link);
    // Register 0xA0 is used here on every model rather than ODPageRegister, and the control byte
    // is read with no sleep after the page write.
    if (!run.Write(0xA0, kOdPage)) return false;
    const uint8_t control = run.Read(kOdControl, true);
    if (!run.Ok()) return false;
    clock.Sleep(kRegisterWaitMs);
    return run.Write(kOdControl, static_cast<uint8_t>(on ? control | kOdOnBits : control & ~kOdOnBits));
}

}  // namespace vex
