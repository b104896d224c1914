#pragma once
// A link that fails in the middle of a run, for tests of how a sequence
// ends: a fault switched on at the scaler's count-th store to a register.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/Scaler.h"
#include "board/SimBoard.h"

namespace testing_support {

// What goes wrong at that moment.
enum class MidRunFault {
    DebugSlaveGone,     // the board's debug slave answers no more, on every link
    BridgeRepliesLost,  // the bridge moves no more replies to the PC
};

// Attached for its lifetime: from the scaler's count-th store to reg on,
// the fault holds.
class FaultAtScalerWrite : public board::ScalerHooks {
public:
    FaultAtScalerWrite(board::SimBoard& board, MidRunFault fault, uint8_t reg, int count)
        : board_(board), fault_(fault), reg_(reg), left_(count) {
        const auto lock = board_.Lock();
        board_.scaler.Attach(this);
    }
    ~FaultAtScalerWrite() override {
        const auto lock = board_.Lock();
        board_.scaler.Detach(this);
    }
    FaultAtScalerWrite(const FaultAtScalerWrite&) = delete;
    FaultAtScalerWrite& operator=(const FaultAtScalerWrite&) = delete;

    bool Fetch(board::Scaler&, uint8_t, uint8_t&) override { return false; }
    bool Store(board::Scaler&, uint8_t reg, uint8_t) override {
        if (reg != reg_ || left_ <= 0 || --left_ > 0) return false;
        if (fault_ == MidRunFault::DebugSlaveGone) {
            board_.pcBus.SetAbsent(board_.DebugSlaveAddress(), true);
        } else {
            board_.usbBridge.SetLostReplies(std::numeric_limits<int>::max());
        }
        return false;
    }

private:
    board::SimBoard& board_;
    MidRunFault fault_;
    uint8_t reg_;
    int left_;
};

// How a test case makes the link fail: a link of the board cut before the
// action, or a fault at the count-th store of reg in the middle of it.
struct LinkFailure {
    static LinkFailure Cut(board::SimBoard::Link link) { return {link, {}, 0, 0}; }
    static LinkFailure At(MidRunFault fault, uint8_t reg, int count) { return {std::nullopt, fault, reg, count}; }

    // Sets it up on the board. Keep what it returns until the action ended,
    // and drop it before the board.
    std::unique_ptr<FaultAtScalerWrite> Start(board::SimBoard& board) const {
        if (cut) {
            board.SetLinkConnected(*cut, false);
            return nullptr;
        }
        return std::make_unique<FaultAtScalerWrite>(board, fault, reg, count);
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
