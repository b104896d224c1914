/*
 * Each port keeps its sub-registers in a map keyed by (page, bank) and creates them on first use.
 * The index itself lives in the scaler's own register page. AccessPort decides whether it answers
 * for a register, then reads or writes through the sub-register that the scaler's current page,
 * the bank and the index pick. ScalerPorts binds its ports to one scaler and attaches itself as
 * that scaler's hooks for its whole lifetime. It offers each fetch or store to its ports in layout
 * order.
 */
#include "board/AccessPorts.h"

#include <algorithm>

namespace board {

uint8_t DefaultSubRegister(uint8_t indexRegister, int page, int bank, int sub) {
    // The port's register in the high bits, counting up by sub-register, so
    // a dump shows which port and where a list came from.
    return static_cast<uint8_t>(indexRegister * 0x10 + page * 0x0B + bank * 0x40 + sub);
}

AccessPort::AccessPort(const AccessPortLayout& layout) : layout_(layout) {
    // A size of at least 1 keeps the modulo in Access from dividing by zero. 256 is the most that
    // a uint8_t index can reach.
    layout_.size = std::clamp(layout_.size, 1, 256);
}

std::span<uint8_t> AccessPort::SubRegisters(int page, int bank) {
    // The (page, bank) entry is created on the first touch and filled with defaults once; later
    // writes persist.
    auto [at, added] = contents_.try_emplace({page, bank});
    if (added) {
        at->second.resize(static_cast<size_t>(layout_.size));
        for (int sub = 0; sub < layout_.size; ++sub) {
            at->second[static_cast<size_t>(sub)] = DefaultSubRegister(layout_.indexRegister, page, bank, sub);
        }
    }
    return at->second;
}

bool AccessPort::Answers(const Scaler& scaler, uint8_t reg) const {
    if (reg != DataRegister()) return false;
    if (scaler.InPagedRange(layout_.indexRegister)) {
        const int page = scaler.SelectedPage();
        // Only 32 mask bits exist, so pages 32 and above never match.
        if (page >= 32 || (layout_.pageMask >> page & 1u) == 0) return false;
    }
    // The gate is open when there is no gate register, or when none of gateBits is set in it.
    return layout_.gateRegister == 0 || (scaler.Get(layout_.gateRegister) & layout_.gateBits) == 0;
}

uint8_t& AccessPort::Access(Scaler& scaler) {
    const int page = scaler.PageOf(layout_.indexRegister);
    // Masking with kBanks - 1 keeps bits 0-1, selecting one of the four banks.
    const int bank = layout_.bankRegister != 0 ? scaler.Get(layout_.bankRegister) & (kBanks - 1) : 0;
    uint8_t& index = scaler.Page(page)[layout_.indexRegister];
    // The index wraps over the size. With size 64, an index of 70 selects sub-register 6.
    uint8_t& sub = SubRegisters(page, bank)[index % static_cast<size_t>(layout_.size)];
    // The index advances after the sub-register is chosen and wraps from 255 to 0. It is written
    // straight into the page storage rather than through a logged write.
    if (layout_.advance) ++index;
    return sub;
}

bool AccessPort::Fetch(Scaler& scaler, uint8_t reg, uint8_t& value) {
    if (!Answers(scaler, reg)) return false;
    ++dataFetches_;
    value = Access(scaler);
    return true;
}

bool AccessPort::Store(Scaler& scaler, uint8_t reg, uint8_t value) {
    if (!Answers(scaler, reg)) return false;
    Access(scaler) = value;
    return true;
}

ScalerPorts::ScalerPorts(Scaler& scaler, std::span<const AccessPortLayout> layouts)
    : scaler_(scaler), ports_(layouts.begin(), layouts.end()) {
    // Binding lets each port's Index() read this scaler's pages.
    for (AccessPort& port : ports_) port.Bind(scaler_);
    scaler_.Attach(this);
}

ScalerPorts::~ScalerPorts() { scaler_.Detach(this); }

AccessPort* ScalerPorts::Port(uint8_t indexRegister, int page) {
    for (AccessPort& port : ports_) {
        if (port.IndexRegister() != indexRegister) continue;
        if (page < 0 || !scaler_.InPagedRange(indexRegister)) return &port;
        // In the paged range, the first port whose mask holds the page wins.
        if (page < 32 && (port.Layout().pageMask >> page & 1u) != 0) return &port;
    }
    return nullptr;
}

bool ScalerPorts::Fetch(Scaler& scaler, uint8_t reg, uint8_t& value) {
    for (AccessPort& port : ports_) {
        // The first port that answers wins, so the layout order decides between ports that share a
        // data register.
        if (port.Fetch(scaler, reg, value)) return true;
    }
    return false;
}

bool ScalerPorts::Store(Scaler& scaler, uint8_t reg, uint8_t value) {
    for (AccessPort& port : ports_) {
        if (port.Store(scaler, reg, value)) return true;
    }
    return false;
}

}  // namespace board
