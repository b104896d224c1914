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
#include "link/LinkKind.h"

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

// The three ways the per-link tables fail a link: the board does not
// answer, something answers garbage, the port or the bridge is gone.
enum class LinkFault { Silent, Garbage, Gone };

inline const char* LinkFaultName(LinkFault fault) {
    static const char* const names[] = {"silent", "garbage", "gone"};
    return names[static_cast<int>(fault)];
}

// Strikes fault on the board's end of the link comm (kCommIic, kCommUsb or
// kCommRs232):
// - printer port: no board on the cable; no board and a status line that
//   reads noise (kNoiseSeed), so acknowledges and bytes come at random; the
//   port's device gone (its reads fail, and its writes no longer reach the
//   board);
// - USB bridge: no replies any more (BridgeRepliesStop); replies of noise
//   as long as the real ones; unplugged;
// - RS-232: an MCU that neither carries out nor answers a frame; replies
//   with junk bytes after them; the port pulled out as the next frame
//   arrives (that frame went out whole and is not carried out; from then
//   on the port's device is gone). A test that wants it gone before its
//   action sends a frame first, or picks a COM port without a device.
// The cuts are LinkFailure's.
inline constexpr uint32_t kNoiseSeed = 7;
inline void StrikeLinkFault(board::SimBoard& board, int comm, LinkFault fault) {
    using Link = board::SimBoard::Link;
    const auto cut = [&board](Link link) { LinkFailure::Cut(link).Start(board); };
    const auto lock = board.Lock();
    switch (comm) {
        case vex::kCommUsb:
            if (fault == LinkFault::Silent) BridgeRepliesStop(board)();
            if (fault == LinkFault::Garbage) {
                board.usbBridge.SetGarbageReplies(std::numeric_limits<int>::max(), kNoiseSeed);
            }
            if (fault == LinkFault::Gone) cut(Link::Usb);
            return;
        case vex::kCommRs232:
            if (fault == LinkFault::Silent) cut(Link::Serial);
            if (fault == LinkFault::Garbage) board.serialPeer.SetExtraBytes(3);
            if (fault == LinkFault::Gone) board.serialPeer.SetGoneAfterFrames(0);
            return;
        default:
            if (fault == LinkFault::Silent) cut(Link::PrinterPort);
            if (fault == LinkFault::Garbage) {
                cut(Link::PrinterPort);
                board.printerPort.SetStatusNoise(kNoiseSeed);
            }
            if (fault == LinkFault::Gone) {
                board.printerPort.SetReadsFailAfter(0);
                cut(Link::PrinterPort);
            }
            return;
    }
}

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
