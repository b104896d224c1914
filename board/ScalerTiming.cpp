#include "board/ScalerTiming.h"

#include <cstddef>

namespace board {

namespace {
constexpr uint8_t kDisplayIndex = 0x2A;
constexpr uint8_t kDisplayData = 0x2B;
constexpr uint8_t kHighFirst = 0x56;
constexpr uint8_t kHighSecond = 0x57;
constexpr uint8_t kHighSelect = 0x58;
constexpr uint8_t kMeasureControl = 0x52;
constexpr uint8_t kMeasureStart = 0x20;
}  // namespace

ScalerTiming::ScalerTiming(Scaler& scaler) : scaler_(scaler), portsPresent_(scaler.Model().pageCount > 1) {
    scaler_.SetHooks(this);
}

ScalerTiming::~ScalerTiming() {
    if (scaler_.Hooks() == this) scaler_.SetHooks(nullptr);
}

void ScalerTiming::SetTconPorts(uint8_t indexPort, uint8_t dataPort) {
    tconIndexPort_ = indexPort;
    tconDataPort_ = dataPort;
}

bool ScalerTiming::Fetch(Scaler& scaler, uint8_t reg, uint8_t& value) {
    if (reg == tconDataPort_) {
        ++tconFetches_;
        value = tcon_[scaler.Get(tconIndexPort_)];
        return true;
    }
    if (portsPresent_ && reg == kDisplayData) {
        value = displayPort_[displayIndex_ % displayPort_.size()];
        ++displayIndex_;
        return true;
    }
    if (portsPresent_ && (reg == kHighFirst || reg == kHighSecond)) {
        const auto& pair = (scaler.Get(kHighSelect) & 0x01) != 0 ? verticalHigh_ : horizontalHigh_;
        value = pair[reg - kHighFirst];
        return true;
    }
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

bool ScalerTiming::Store(Scaler& /*scaler*/, uint8_t reg, uint8_t value) {
    if (reg == tconDataPort_) {
        tcon_[scaler_.Get(tconIndexPort_)] = value;
        return true;
    }
    if (portsPresent_ && reg == kDisplayIndex) displayIndex_ = value;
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
    for (int i = 0; i < kResultCount; ++i) registers[kFirstResult + i] = result_[static_cast<std::size_t>(i)];
    registers[kMeasureControl] = static_cast<uint8_t>((registers[kMeasureControl] & ~kMeasureStart) | (error52_ & 0x10));
    registers[0x54] = static_cast<uint8_t>(registers[0x54] | (error54_ & 0x30));
}

}  // namespace board
