/*
 * Gives the serial-flash programmer its behaviour on the control and address slaves. Writes to the
 * mode, command and restart registers drive page programming, the CRC engine and flash opcodes,
 * and reads of the mode and command registers report the busy counters. A page from PageReceived
 * waits in pending_ until a mode write with bit 5 programs it at pageAddress_. Erases and pages
 * are dropped while the status makes the flash protected.
 */
#include "board/SerialFlashProgrammer.h"

#include "board/FlashCheckCodes.h"
#include "platform/Clock.h"

namespace board {

namespace {
constexpr uint32_t kFlashSize = 256u * 65536u;
constexpr uint8_t kStartAddress = 0x64;
constexpr uint8_t kEndAddress = 0x72;
}  // namespace

// Brand 0 starts with status 0x1E and brand 1 with 0x1C; both AND 0x1C to a non-zero value, so
// either flash starts protected.
SerialFlashProgrammer::SerialFlashProgrammer(int brand)
    : IspChip(kFlashSize), brand_(brand), status_(brand == 0 ? 0x1E : 0x1C) {}

void SerialFlashProgrammer::ControlWritten(uint8_t reg, uint8_t value) {
    switch (reg) {
        case kMode:
            // Only the mode bits are kept; the others are commands or status.
            Regs()[kMode] = value & 0xC0;
            // Bits 5 and 2 act only when the same write keeps bit 7 set: 0xA0 programs the pending
            // page, while 0x20 leaves ISP mode and programs nothing.
            if (!InIspMode()) return;
            if (value & 0x20) ProgramPendingPage();
            if (value & 0x04) StartCrc();
            break;
        case kCommand:
            if (InIspMode() && (value & 0x01)) RunOpcode(Regs()[kOpcode]);
            break;
        case kRestart:
            // Only 0x06 restarts; it clears bit 7 but keeps bit 6, and without a clock the scaler
            // answers again at once.
            if (value != 0x06) break;
            Regs()[kMode] &= 0x7F;
            if (restartClock_ != nullptr) {
                restarting_ = true;
                restartTick_ = restartClock_->TickCount();
            }
            break;
        default:
            break;
    }
}

void SerialFlashProgrammer::SetRestartTime(platform::Clock* clock, uint32_t ms) {
    restartClock_ = ms > 0 ? clock : nullptr;
    restartMs_ = ms;
    restarting_ = false;
}

bool SerialFlashProgrammer::Answers() const {
    // Unsigned subtraction keeps the elapsed time right across a wrap of the tick count.
    return !restarting_ || restartClock_ == nullptr || restartClock_->TickCount() - restartTick_ >= restartMs_;
}

uint8_t SerialFlashProgrammer::ControlRead(uint8_t reg, bool first) {
    uint8_t value = Regs()[reg];
    if (reg == kMode) {
        value &= 0xC0;
        if (InIspMode()) {
            if (pageBusy.Busy()) value |= 0x20;
            if (!pageBusy.Busy() && !notReady.Busy()) value |= 0x10;
            if (crcBusy.Busy()) value |= 0x04;
            else if (crcDone_) value |= 0x02;
        }
        // Only a read marked first advances the counters, so the other reads of a transfer show
        // the same bits.
        if (first) {
            pageBusy.Tick();
            notReady.Tick();
            crcBusy.Tick();
        }
    } else if (reg == kCommand) {
        value = static_cast<uint8_t>((value & 0xFE) | (flashBusy.Busy() ? 0x01 : 0x00));
        if (first) flashBusy.Tick();
    } else if (reg == kCrc) {
        // Read-only: what the engine left there.
    }
    return value;
}

void SerialFlashProgrammer::AddressWritten(uint8_t reg) {
    // A write to any of the three start-address bytes reloads the page address; writes to the CRC
    // end address leave it alone.
    if (reg >= kStartAddress && reg < kStartAddress + 3) pageAddress_ = AddressSlave().Value(kStartAddress, 3);
}

void SerialFlashProgrammer::PageReceived(const std::vector<uint8_t>& page) { pending_ = page; }

void SerialFlashProgrammer::RunOpcode(uint8_t opcode) {
    // Every opcode is logged and starts the flash-busy counter, unknown ones included.
    opcodes_.push_back(opcode);
    flashBusy.Start();
    switch (opcode) {
        case 0x01:
            // This is not gated by protection, so writing 0x00 here unprotects the flash.
            status_ = Regs()[kData];
            break;
        case 0xC7:
            if (!Protected()) Flash().EraseAll();
            break;
        case 0xD8:
            // This erases the block of the start address: a start of 0x123456 erases 0x120000
            // through 0x12FFFF.
            if (!Protected()) Flash().Erase(AddressSlave().Value(kStartAddress, 3) & 0xFF0000, 65536);
            break;
        default:
            break;  // 0x04 write disable and others change nothing here
    }
}

void SerialFlashProgrammer::ProgramPendingPage() {
    if (pending_.empty()) return;
    const auto page = std::move(pending_);
    pending_.clear();
    // The programmer moves on to the next page whether or not the flash took this one.
    const uint32_t address = pageAddress_;
    // 16 MB wraps: a page at 0xFFFF00 leaves the next one at 0.
    pageAddress_ = (pageAddress_ + 256) % kFlashSize;
    pageBusy.Start();
    notReady.Start();
    // The busy bits have already started, so reads look the same whether or not the page was
    // stored.
    const bool opcodeTaken = brand_ == 0 ? Regs()[kPageOpcode] == 0x02
                                         : Regs()[kPageOpcode] == 0xAF && (Regs()[kMode] & 0x40);
    if (!opcodeTaken || Protected()) return;
    ProgramBytes(static_cast<int>(address >> 16), address & 0xFF0000, address & 0xFFFF, page);
}

void SerialFlashProgrammer::StartCrc() {
    const uint32_t start = AddressSlave().Value(kStartAddress, 3);
    const uint32_t end = AddressSlave().Value(kEndAddress, 3);
    // An end below the start gives the CRC of no bytes.
    const auto bytes = end >= start ? Flash().Read(start, end - start + 1) : std::vector<uint8_t>{};
    Regs()[kCrc] = FlashCrc8(bytes.data(), bytes.size());
    crcBusy.Start();
    crcDone_ = true;
}

}  // namespace board
