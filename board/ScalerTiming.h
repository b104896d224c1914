#pragma once
// The scaler's timing blocks behind its bus, attached to a Scaler for as long
// as the object lives:
// - the timing controller: 256 bytes behind an access port (index 0x8B,
//   data 0x8C by default); the data port reads and writes the byte the
//   index names, and accessing it does not advance the index;
// - the display-timing port (index 0x2A, data 0x2B; 32 values): an access
//   port whose every fetch of 0x2B gives the indexed value and advances;
// - the sync high periods: fetches of 0x56 and 0x57 give the horizontal
//   pair while bit 0 of register 0x58 is clear, the vertical pair while set;
// - the sync processor: a store to 0x52 with bit 5 set starts a
//   measurement; fetches of 0x52 show bit 5 set until it finishes after
//   MeasurePolls() fetches (never with kNeverFinishes), when registers
//   0x47-0x5A are loaded with the result and the injected error bits.
// The display-timing port and the high periods belong to the larger models
// (those with register pages); SetPortsPresent switches them.

#include <array>
#include <cstdint>
#include <span>

#include "board/AccessPorts.h"
#include "board/Scaler.h"

namespace board {

class ScalerTiming : public ScalerHooks {
public:
    static constexpr int kNeverFinishes = -1;
    static constexpr uint8_t kFirstResult = 0x47;
    static constexpr int kResultCount = 20;  // 0x47-0x5A

    explicit ScalerTiming(Scaler& scaler);
    ~ScalerTiming() override;
    ScalerTiming(const ScalerTiming&) = delete;
    ScalerTiming& operator=(const ScalerTiming&) = delete;

    bool Fetch(Scaler& scaler, uint8_t reg, uint8_t& value) override;
    bool Store(Scaler& scaler, uint8_t reg, uint8_t value) override;

    // Timing controller. The data port is the one after the index port;
    // other pairs throw std::invalid_argument.
    void SetTconPorts(uint8_t indexPort, uint8_t dataPort);
    std::span<uint8_t> Tcon() { return tcon_.SubRegisters(); }
    // Fetches of the data port so far.
    int TconFetches() const { return tcon_.DataFetches(); }

    // Display-timing port and high periods.
    void SetPortsPresent(bool present) { portsPresent_ = present; }
    std::span<uint8_t> DisplayPort() { return display_.SubRegisters(); }
    uint8_t DisplayPortIndex() const { return display_.Index(); }
    std::array<uint8_t, 2>& HorizontalHigh() { return horizontalHigh_; }
    std::array<uint8_t, 2>& VerticalHigh() { return verticalHigh_; }

    // Sync processor.
    void SetMeasurePolls(int polls) { measurePolls_ = polls; }
    int MeasurePolls() const { return measurePolls_; }
    // Registers 0x47-0x5A after a measurement (bit 5 of 0x52 is cleared).
    std::array<uint8_t, kResultCount>& MeasureResult() { return result_; }
    // Error flags set in 0x52 (bit 4) and 0x54 (bits 4-5) by the next results.
    void InjectErrors(uint8_t r52Bits, uint8_t r54Bits) {
        error52_ = r52Bits;
        error54_ = r54Bits;
    }
    bool Measuring() const { return measuring_; }
    int MeasurementsStarted() const { return started_; }

private:
    void Finish(Scaler& scaler);

    Scaler& scaler_;
    AccessPort tcon_;
    bool portsPresent_;
    AccessPort display_;
    std::array<uint8_t, 2> horizontalHigh_{};
    std::array<uint8_t, 2> verticalHigh_{};

    int measurePolls_ = 3;
    bool measuring_ = false;
    int pollsLeft_ = 0;
    int started_ = 0;
    std::array<uint8_t, kResultCount> result_{};
    uint8_t error52_ = 0;
    uint8_t error54_ = 0;
};

}  // namespace board
