/*
 * Runs the debug port's state machine at one acknowledged byte per write transaction: idle bytes
 * toggle debug mode or pick a target, then come a sub-address and one register value; reads walk
 * the mapped bank from the sub-address, and a read's STOP returns to idle.
 */
#include "board/PlqDebugPort.h"

namespace board {

namespace {
constexpr uint8_t kPlqEnterDebug = 0x88;
constexpr uint8_t kPlqRun = 0x80;
}  // namespace

bool PlqDebugPort::Begin(bool read) {
    reading_ = read;
    byteTaken_ = false;
    return true;
}

bool PlqDebugPort::Write(uint8_t byte) {
    // A second byte in the same transaction is refused without moving the state.
    if (byteTaken_) return false;
    byteTaken_ = true;
    switch (state_) {
        case State::Idle:
            if (byte == kPlqEnterDebug) {
                debugMode_ = true;
            } else if (byte == kPlqRun) {
                debugMode_ = false;
            } else {
                target_ = byte;
                state_ = State::Target;
            }
            break;
        case State::Target:
            subAddress_ = byte;
            state_ = State::SubAddress;
            break;
        case State::SubAddress:
            Bank(target_)[subAddress_] = byte;
            state_ = State::Idle;
            break;
    }
    return true;
}

uint8_t PlqDebugPort::Read() {
    // The sub-address is 8 bits, so reading past 0xFF wraps to 0x00 of the same bank.
    if (state_ != State::SubAddress) return 0xFF;
    const auto mapped = readToWrite_.find(target_);
    const uint8_t key = mapped != readToWrite_.end() ? mapped->second : target_;
    return Bank(key)[subAddress_++];
}

void PlqDebugPort::Stop() {
    if (reading_) {
        if (state_ == State::SubAddress) state_ = State::Idle;
        reading_ = false;
    }
}

uint8_t PlqDebugPort::Register(uint8_t writeTarget, uint8_t subAddress) const {
    const auto bank = registers_.find(writeTarget);
    // An unknown target reads 0 without creating a bank, whereas Bank inserts a zeroed one.
    return bank == registers_.end() ? 0 : bank->second[subAddress];
}

void PlqDebugPort::SetRegister(uint8_t writeTarget, uint8_t subAddress, uint8_t value) {
    Bank(writeTarget)[subAddress] = value;
}

}  // namespace board
