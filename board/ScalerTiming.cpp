/*
 * Simulates the scaler's timing blocks as hooks: two access ports bound to the scaler, the sync
 * high-period pairs and a measurement countdown. Fetch and Store try the timing-controller port
 * first, then the display-timing port when the ports are present, then the fixed registers;
 * whatever none claims falls to the register file. A measurement starts on a store to 0x52 and
 * completes during a later fetch of 0x52, which writes the result straight into page 0.
 */
#include "board/ScalerTiming.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>

#include "platform/AsciiText.h"

namespace board {

namespace {
constexpr uint8_t kTconIndex = 0x8B;
constexpr uint8_t kDisplayIndex = 0x2A;
constexpr uint8_t kHighFirst = 0x56;
constexpr uint8_t kHighSecond = 0x57;
constexpr uint8_t kHighSelect = 0x58;
constexpr uint8_t kMeasureControl = 0x52;
constexpr uint8_t kMeasureStart = 0x20;

// Both start out cleared.
AccessPort ClearedPort(const AccessPortLayout& layout) {
    AccessPort port(layout);
    std::ranges::fill(port.SubRegisters(), uint8_t{0});
    return port;
}

}  // namespace

ScalerTiming::ScalerTiming(Scaler& scaler)
    : scaler_(scaler),
      tcon_(ClearedPort({.indexRegister = kTconIndex, .advance = false})),
      portsPresent_(scaler.Model().pageCount > 1),
      display_(ClearedPort({.indexRegister = kDisplayIndex, .size = 32})) {
    tcon_.Bind(scaler_);
    display_.Bind(scaler_);
    // Attached only after both ports are bound, and detached in the destructor, so the scaler
    // never calls a destroyed block.
    scaler_.Attach(this);
}

ScalerTiming::~ScalerTiming() { scaler_.Detach(this); }

void ScalerTiming::SetTconPorts(uint8_t indexPort, uint8_t dataPort) {
    // Example: index 0x8B needs data 0x8C; the cast pairs index 0xFF with data 0x00.
    if (dataPort != static_cast<uint8_t>(indexPort + 1)) {
        throw std::invalid_argument("the timing controller's data port follows its index port, not 0x" +
                                    platform::HexByte(dataPort));
    }
    tcon_.Relocate(indexPort);
}

bool ScalerTiming::Fetch(Scaler& scaler, uint8_t reg, uint8_t& value) {
    if (tcon_.Fetch(scaler, reg, value)) return true;
    if (portsPresent_ && display_.Fetch(scaler, reg, value)) return true;
    if (portsPresent_ && (reg == kHighFirst || reg == kHighSecond)) {
        // The select bit is read from the plain register file, not through the blocks.
        const auto& pair = (scaler.Get(kHighSelect) & 0x01) != 0 ? verticalHigh_ : horizontalHigh_;
        value = pair[reg - kHighFirst];
        return true;
    }
    // With 3 polls, fetches one to three count down and show bit 5; the fourth finishes and shows
    // the result. A negative count (kNeverFinishes) never reaches zero, and a count of 0 finishes
    // on the first fetch. When idle, 0x52 reads from the register file.
    if (reg == kMeasureControl && measuring_) {
        if (pollsLeft_ == 0) {
            Finish(scaler);
        } else if (pollsLeft_ > 0) {
            --pollsLeft_;
        }
        value = static_cast<uint8_t>(scaler.Get(kMeasureControl) | (measuring_ ? kMeasureStart : 0));
        return true;
    }
    return false;
}

bool ScalerTiming::Store(Scaler& scaler, uint8_t reg, uint8_t value) {
    if (tcon_.Store(scaler, reg, value)) return true;
    if (portsPresent_ && display_.Store(scaler, reg, value)) return true;
    // A new start mid-measurement restarts the countdown and counts as another measurement.
    if (reg == kMeasureControl && (value & kMeasureStart) != 0) {
        measuring_ = true;
        pollsLeft_ = measurePolls_;
        ++started_;
    }
    return false;  // the register keeps the byte too
}

void ScalerTiming::Finish(Scaler& scaler) {
    measuring_ = false;
    std::array<uint8_t, 256>& registers = scaler.Page(0);
    // 0x52 and 0x54 lie inside 0x47-0x5A, so they first take result bytes 11 and 13, then get the
    // flag bits below.
    for (int i = 0; i < kResultCount; ++i) registers[kFirstResult + i] = result_[static_cast<std::size_t>(i)];
    // Only bit 4 of the injected value is ORed in. The injected bits are never cleared here, so
    // every later measurement applies them too.
    registers[kMeasureControl] = static_cast<uint8_t>((registers[kMeasureControl] & ~kMeasureStart) | (error52_ & 0x10));
    registers[0x54] = static_cast<uint8_t>(registers[0x54] | (error54_ & 0x30));
}

}  // namespace board
