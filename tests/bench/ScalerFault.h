#pragma once
// A board that goes wrong in the middle of a run: a block on the scaler that
// runs a fault once, when a register is written over the bus (with a given
// value, or with any). The fault runs inside the transfer that wrote it, with
// the board lock held; the transfers after it meet it.

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "board/SimBoard.h"

namespace testing_support {

class FaultOnWrite final : public board::ScalerHooks {
public:
    FaultOnWrite(board::SimBoard& board, uint8_t reg, std::optional<uint8_t> value, std::function<void()> fault)
        : board_(board), reg_(reg), value_(value), fault_(std::move(fault)) {
        const auto lock = board_.Lock();
        board_.scaler.Attach(this);
    }
    ~FaultOnWrite() override {
        const auto lock = board_.Lock();
        board_.scaler.Detach(this);
    }
    FaultOnWrite(const FaultOnWrite&) = delete;
    FaultOnWrite& operator=(const FaultOnWrite&) = delete;

    bool Fetch(board::Scaler&, uint8_t, uint8_t&) override { return false; }
    bool Store(board::Scaler&, uint8_t reg, uint8_t value) override {
        if (!struck_ && reg == reg_ && (!value_ || value == *value_)) {
            struck_ = true;
            fault_();
        }
        return false;
    }

private:
    board::SimBoard& board_;
    uint8_t reg_;
    std::optional<uint8_t> value_;
    std::function<void()> fault_;
    bool struck_ = false;
};

// The usual fault: the debug slave stops answering on the PC's bus.
inline std::function<void()> DebugSlaveGoesSilent(board::SimBoard& board) {
    return [&board] { board.pcBus.SetAbsent(board.DebugSlaveAddress(), true); };
}

}  // namespace testing_support
