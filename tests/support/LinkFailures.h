#pragma once
// A link that fails in the middle of a run, for tests of how a sequence
// ends: a fault that runs once, inside the transfer that makes the scaler's
// count-th store to a register (of a given value, or of any); the
// transfers after it meet the fault.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "board/Scaler.h"
#include "board/SimBoard.h"

namespace testing_support {

// Attached for its lifetime; the fault runs with the board lock held.
class FaultOnWrite final : public board::ScalerHooks {
public:
    FaultOnWrite(board::SimBoard& board, uint8_t reg, std::optional<uint8_t> value, std::function<void()> fault,
                 int count = 1)
        : board_(board), reg_(reg), value_(value), fault_(std::move(fault)), left_(count) {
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
        if (reg != reg_ || (value_ && value != *value_) || left_ <= 0 || --left_ > 0) return false;
        fault_();
        return false;
    }

private:
    board::SimBoard& board_;
    uint8_t reg_;
    std::optional<uint8_t> value_;
    std::function<void()> fault_;
    int left_;
};

// The usual faults: the board's debug slave answers no more on the PC's bus
// (on every link), or the bridge moves no more replies to the PC.
inline std::function<void()> DebugSlaveGoesSilent(board::SimBoard& board) {
    return [&board] { board.pcBus.SetAbsent(board.DebugSlaveAddress(), true); };
}
inline std::function<void()> BridgeRepliesStop(board::SimBoard& board) {
    return [&board] { board.usbBridge.SetLostReplies(std::numeric_limits<int>::max()); };
}

// What goes wrong at that moment.
enum class MidRunFault {
    DebugSlaveGone,     // DebugSlaveGoesSilent
    BridgeRepliesLost,  // BridgeRepliesStop
};

// How a test case makes the link fail: a link of the board cut before the
// action, or a fault at the count-th store of reg in the middle of it.
struct LinkFailure {
    static LinkFailure Cut(board::SimBoard::Link link) { return {link, {}, 0, 0}; }
    static LinkFailure At(MidRunFault fault, uint8_t reg, int count) { return {std::nullopt, fault, reg, count}; }

    // Sets it up on the board. Keep what it returns until the action ended,
    // and drop it before the board.
    std::unique_ptr<FaultOnWrite> Start(board::SimBoard& board) const {
        if (cut) {
            board.SetLinkConnected(*cut, false);
            return nullptr;
        }
        return std::make_unique<FaultOnWrite>(
            board, reg, std::nullopt,
            fault == MidRunFault::DebugSlaveGone ? DebugSlaveGoesSilent(board) : BridgeRepliesStop(board), count);
    }

    std::optional<board::SimBoard::Link> cut;
    MidRunFault fault = MidRunFault::DebugSlaveGone;
    uint8_t reg = 0;
    int count = 0;
};

// The message a failed action showed last: exactly `expected`, or, when
// that is empty (the link failed at a place the test does not pin), an
// "<action> stopped: ..." one.
inline void ExpectStoppedMessage(const std::vector<std::string>& messages, const std::string& expected) {
    ASSERT_FALSE(messages.empty()) << "no message";
    if (expected.empty()) {
        EXPECT_NE(messages.back().find(" stopped: "), std::string::npos) << messages.back();
    } else {
        EXPECT_EQ(messages.back(), expected);
    }
}

}  // namespace testing_support
