#include "device/OdWrites.h"

#include <array>
#include <mutex>

#include "link/BoardLink.h"
#include "platform/Clock.h"

namespace vex {

namespace {

constexpr uint32_t kRegisterWaitMs = 5;
constexpr uint32_t kPointerWaitMs = 10;
constexpr uint8_t kOdOnBits = 0xC0;
constexpr uint8_t kWriteModeBit = 0x80;

void EndWriteMode(BoardLink& link) {
    link.RegWrite(kOdRowRegister, static_cast<uint8_t>(link.RegReadByte(kOdRowRegister, true) & ~kWriteModeBit));
}

}  // namespace

uint8_t ODPageRegister(uint8_t scalerType) { return scalerType == 6 ? 0xA0 : 0x9F; }

void OdSwitchOffForWrite(BoardLink& link, platform::Clock& clock, uint8_t pageRegister) {
    std::lock_guard bus(link.BusMutex());
    link.RegWrite(pageRegister, kOdPage);
    clock.Sleep(kRegisterWaitMs);
    const uint8_t control = link.RegReadByte(kOdControl, true);
    clock.Sleep(kRegisterWaitMs);
    link.RegWrite(kOdControl, static_cast<uint8_t>(control & ~kOdOnBits));
}

void OdWriteCells(BoardLink& link, const std::vector<OdCellWrite>& cells, const std::function<void(int)>& progress) {
    std::lock_guard bus(link.BusMutex());
    int written = 0;
    for (const OdCellWrite& cell : cells) {
        link.RegWrite(kOdRowRegister, static_cast<uint8_t>((cell.row - 1) | kWriteModeBit));
        link.RegWrite(kOdColumnRegister, static_cast<uint8_t>((cell.column - 1) | 0xC0));
        link.RegWrite(kOdValuePort, cell.value);
        if (progress) progress(++written);
    }
    if (written > 0) EndWriteMode(link);
}

bool OdWriteTable(BoardLink& link, platform::Clock& clock, uint8_t pageRegister,
                  std::span<const uint8_t, kOdTableBytes> bytes, const std::function<void(int)>& progress) {
    std::lock_guard bus(link.BusMutex());
    OdSwitchOffForWrite(link, clock, pageRegister);
    clock.Sleep(kRegisterWaitMs);
    const uint8_t row = link.RegReadByte(kOdRowRegister, true);
    clock.Sleep(kRegisterWaitMs);
    link.RegWrite(kOdRowRegister, static_cast<uint8_t>((row & 0x40) | kWriteModeBit));
    link.RegWrite(kOdColumnRegister, 0xC0);
    clock.Sleep(kRegisterWaitMs);

    const bool sent = link.StreamToRegister(kOdValuePort, bytes, kOdBlockBytes, kPointerWaitMs, [&](int blocks) {
        if (progress) progress((blocks - 1) * 3300 / kOdTableBytes);
    });
    // The scaler leaves write mode even after a failed block.
    EndWriteMode(link);
    return sent;
}

void OdSwitch(BoardLink& link, platform::Clock& clock, bool on) {
    std::lock_guard bus(link.BusMutex());
    link.RegWrite(0xA0, kOdPage);
    const uint8_t control = link.RegReadByte(kOdControl, true);
    clock.Sleep(kRegisterWaitMs);
    link.RegWrite(kOdControl, static_cast<uint8_t>(on ? control | kOdOnBits : control & ~kOdOnBits));
}

}  // namespace vex
