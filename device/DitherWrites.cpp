/*
 * Writes the dither tables while holding the bus once. For each table given, its bit is set in the
 * select register and then its bytes go to its port; after both, the mode byte is written. Every
 * access is followed by a kDitherWait pause, and the first access that fails stops the whole
 * write.
 */
#include "device/DitherWrites.h"

#include <mutex>

#include "device/BoardBusLink.h"
#include "device/RegisterRun.h"

namespace vex {

namespace {
constexpr int kDitherWait = 5;
}  // namespace

bool WriteDitherTables(RegisterRun& run, const DitherWrite& write, const std::function<void()>& byteWritten) {
    using namespace dither_registers;
    Pacer& pacer = LinkBehind(run.bus).pacer();
    const auto writeRegister = [&](uint8_t reg, uint8_t value) {
        if (!run.Write(reg, value)) return false;
        pacer.BusyWait(kDitherWait);
        return true;
    };
    const auto readRegister = [&](uint8_t reg) {
        const uint8_t value = run.Read(reg, true);
        if (run.Ok()) pacer.BusyWait(kDitherWait);
        return value;
    };
    std::lock_guard lock(run.bus.BusMutex());
    // SelectIn6B selects through 0x6B, with sequence bit 0x80, dither bit 0x40 and the dither
    // table at 0x6A. The other layout selects through 0x6A with the two bits swapped and both
    // tables at 0x69.
    const bool early = write.layout == DitherLayout::SelectIn6B;
    const uint8_t select = early ? kControl : kTablePort;
    const uint8_t sequenceBit = early ? 0x80 : 0x40;
    const uint8_t tableBit = early ? 0x40 : 0x80;
    const uint8_t tablePort = early ? kTablePort : kSequencePort;
    const auto writeBytes = [&](uint8_t port, std::span<const uint8_t> bytes) {
        for (const uint8_t byte : bytes) {
            if (!writeRegister(port, byte)) return false;
            if (byteWritten) byteWritten();
        }
        return true;
    };
    // The select register's other bits are kept: one that did not come
    // through is not written back.
    const auto selectTable = [&](uint8_t bit) {
        const uint8_t old = readRegister(select);
        // Bits 7-6 are replaced by the table's bit. For example, old 0xF5 with bit 0x40 gives 0x35
        // | 0x40 = 0x75.
        return run.Ok() && writeRegister(select, static_cast<uint8_t>((old & 0x3F) | bit));
    };
    // The sequence table goes first; a table left empty in write is skipped along with its select.
    if (write.sequence && (!selectTable(sequenceBit) || !writeBytes(kSequencePort, *write.sequence))) return false;
    if (write.table && (!selectTable(tableBit) || !writeBytes(tablePort, *write.table))) return false;
    if (early) return writeRegister(kControl, write.eightBits ? 0x28 : 0x38);
    return writeRegister(kTablePort, 0x38);
}

}  // namespace vex
