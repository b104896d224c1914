#pragma once
// Index and data ports of the simulated scaler: an index register and the
// data register right after it reach a run of internal sub-registers.
// The index register is a plain register that holds the port's index: each
// access of the data register reads or writes the sub-register at the index
// and, unless the port says otherwise, advances it (no write is logged for
// that), so reading the index register gives the index.
//
// A port whose registers lie in the model's paged range exists on the pages
// of its mask only, with its own index and sub-registers on each page; a
// port outside the paged range is one port on every page (its index is in
// page 0, as the common registers are). A banked port
// keeps four sets of sub-registers, chosen by bits 0-1 of its bank register
// at each data access. A gated port is closed (its two registers are plain
// registers) while any gate bit of its gate register is set.

#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include "board/Scaler.h"

namespace board {

struct AccessPortLayout {
    uint8_t indexRegister = 0;        // the data register is the next one
    uint32_t pageMask = 0xFFFFFFFF;   // bit p: the port exists on page p (paged range only)
    int size = 256;                   // sub-registers per bank; the index wraps over them
    bool advance = true;              // data accesses move the index on
    uint8_t bankRegister = 0;         // 0: a single bank
    uint8_t gateRegister = 0;         // 0: never closed
    uint8_t gateBits = 0x01;
};

// The scaler's dynamic contrast port: 0xE6 index, 0xE7 data, four banks of
// 64 bytes chosen by bits 0-1 of 0xE4.
inline constexpr AccessPortLayout kDccPortLayout{.indexRegister = 0xE6, .size = 64, .bankRegister = 0xE4};

// What a sub-register holds before anything writes it: a pattern of the
// port, page, bank and sub-register, unlike the plain registers' pattern.
uint8_t DefaultSubRegister(uint8_t indexRegister, int page, int bank, int sub);

class AccessPort : public ScalerHooks {
public:
    static constexpr int kBanks = 4;

    explicit AccessPort(const AccessPortLayout& layout);

    const AccessPortLayout& Layout() const { return layout_; }
    uint8_t IndexRegister() const { return layout_.indexRegister; }
    uint8_t DataRegister() const { return static_cast<uint8_t>(layout_.indexRegister + 1); }
    // Moves the port to another index register (keeping its contents).
    void Relocate(uint8_t indexRegister) { layout_.indexRegister = indexRegister; }

    // The sub-registers of one page (0 for a port outside the paged range)
    // and bank.
    std::span<uint8_t> SubRegisters(int page = 0, int bank = 0);
    // The index on a page of the scaler the port is bound to (0 unbound).
    uint8_t Index(int page = 0) const { return scaler_ != nullptr ? scaler_->Page(page)[IndexRegister()] : 0; }
    void Bind(const Scaler& scaler) { scaler_ = &scaler; }
    // Data register fetches so far, on any page.
    int DataFetches() const { return dataFetches_; }

    // Whether the port answers for reg now: reg is its data register, the
    // scaler shows one of its pages, and its gate is open.
    bool Answers(const Scaler& scaler, uint8_t reg) const;

    bool Fetch(Scaler& scaler, uint8_t reg, uint8_t& value) override;
    bool Store(Scaler& scaler, uint8_t reg, uint8_t value) override;

private:
    // The sub-register at the index on the scaler's page now; advances the
    // index when the port does.
    uint8_t& Access(Scaler& scaler);

    AccessPortLayout layout_;
    const Scaler* scaler_ = nullptr;
    std::map<std::pair<int, int>, std::vector<uint8_t>> contents_;  // by (page, bank)
    int dataFetches_ = 0;
};

// A block of ports attached to a scaler for as long as it lives.
class ScalerPorts : public ScalerHooks {
public:
    ScalerPorts(Scaler& scaler, std::span<const AccessPortLayout> layouts);
    ~ScalerPorts() override;
    ScalerPorts(const ScalerPorts&) = delete;
    ScalerPorts& operator=(const ScalerPorts&) = delete;

    // The port at indexRegister that exists on page (any page for -1);
    // nullptr for none.
    AccessPort* Port(uint8_t indexRegister, int page = -1);
    std::vector<AccessPort>& Ports() { return ports_; }

    bool Fetch(Scaler& scaler, uint8_t reg, uint8_t& value) override;
    bool Store(Scaler& scaler, uint8_t reg, uint8_t value) override;

private:
    Scaler& scaler_;
    std::vector<AccessPort> ports_;
};

}  // namespace board
