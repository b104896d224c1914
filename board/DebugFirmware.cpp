/*
 * A scripted model of the debug slave's firmware. Callers queue message frames, pause points and
 * query answers under mutex_. Command advances the script, and Answer returns either the latched
 * answer or the state byte derived from the script's front. Every command and every answer read is
 * counted and reported to the observer.
 */
#include "board/DebugFirmware.h"

namespace board {

bool DebugFirmware::IsCommand(uint8_t sub) {
    return sub == kPoll || sub == kFetch || sub == kTaken || sub == kQuery || sub == kStopOutput || sub == kGoOn;
}

std::vector<uint8_t> DebugFirmware::TextFrame(const std::string& text, uint32_t value) {
    std::vector<uint8_t> payload(text.begin(), text.end());
    // The value is appended big-endian. For "A" and 0x01020304 the frame is FA F5 05 41 01 02 03
    // 04 45, where the checksum is 0x41^1^2^3^4.
    for (int shift = 24; shift >= 0; shift -= 8) payload.push_back(static_cast<uint8_t>(value >> shift));
    return PayloadFrame(payload);
}

std::vector<uint8_t> DebugFirmware::PayloadFrame(const std::vector<uint8_t>& payload, int checksum) {
    std::vector<uint8_t> frame{0xFA, 0xF5, static_cast<uint8_t>(payload.size())};
    uint8_t sum = 0;
    for (uint8_t b : payload) {
        frame.push_back(b);
        sum ^= b;
    }
    // A non-negative checksum overrides the XOR, which lets bad frames be scripted.
    frame.push_back(checksum < 0 ? sum : static_cast<uint8_t>(checksum));
    return frame;
}

void DebugFirmware::QueueMessage(std::vector<uint8_t> frame) {
    std::lock_guard lock(mutex_);
    // Empty frames are dropped, so a fetch always has a byte at cursor 0.
    if (!frame.empty()) script_.push_back({false, 0, std::move(frame)});
}

void DebugFirmware::QueuePause(uint8_t stateByte) {
    std::lock_guard lock(mutex_);
    script_.push_back({true, stateByte, {}});
}

void DebugFirmware::QueueQueryAnswers(const std::vector<uint8_t>& answers) {
    std::lock_guard lock(mutex_);
    queryAnswers_.insert(queryAnswers_.end(), answers.begin(), answers.end());
}

void DebugFirmware::SetIdleAnswer(uint8_t answer) {
    std::lock_guard lock(mutex_);
    idle_ = answer;
}

void DebugFirmware::SetStopAcceptedAt(int tries) {
    std::lock_guard lock(mutex_);
    stopAcceptedAt_ = tries;
    // Tries count afresh from the new setting.
    stopTries_ = 0;
}

void DebugFirmware::SetSilent(bool silent) {
    std::lock_guard lock(mutex_);
    silent_ = silent;
}

bool DebugFirmware::Silent() const {
    std::lock_guard lock(mutex_);
    return silent_;
}

void DebugFirmware::SetObserver(std::function<void(int)> observer) {
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

int DebugFirmware::PendingMessages() const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& item : script_) n += item.pause ? 0 : 1;
    return n;
}

int DebugFirmware::Count(uint8_t command) const {
    std::lock_guard lock(mutex_);
    const auto it = counts_.find(command);
    return it == counts_.end() ? 0 : it->second;
}

int DebugFirmware::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

bool DebugFirmware::OutputStopped() const {
    std::lock_guard lock(mutex_);
    return outputStopped_;
}

uint8_t DebugFirmware::StateByte() const {
    if (script_.empty()) return idle_;
    const Item& front = script_.front();
    return front.pause ? front.stateByte : kPending;
}

void DebugFirmware::Command(uint8_t command) {
    {
        std::lock_guard lock(mutex_);
        ++events_;
        ++counts_[command];
        // Each command clears the latched answer. A read then falls back to the state byte unless
        // this command latches one.
        answerLatched_ = false;
        switch (command) {
            case kFetch:
                if (!script_.empty() && !script_.front().pause) {
                    const auto& frame = script_.front().frame;
                    // Past the last byte, the cursor restarts the frame.
                    if (cursor_ >= frame.size()) cursor_ = 0;
                    answer_ = frame[cursor_++];
                    answerLatched_ = true;
                }
                break;
            case kTaken:
                // Only a message is removed, never a pause. The cursor resets so that the next
                // frame starts at its first byte.
                if (!script_.empty() && !script_.front().pause) script_.pop_front();
                cursor_ = 0;
                break;
            case kGoOn:
                if (!script_.empty() && script_.front().pause) script_.pop_front();
                break;
            case kQuery:
                if (!queryAnswers_.empty()) {
                    answer_ = queryAnswers_.front();
                    queryAnswers_.pop_front();
                    answerLatched_ = true;
                }
                break;
            case kStopOutput:
                ++stopTries_;
                // A setting of 0 never accepts the stop request, while the default of 1 accepts
                // its first try.
                if (stopAcceptedAt_ > 0 && stopTries_ >= stopAcceptedAt_) {
                    stopTries_ = 0;
                    outputStopped_ = true;
                    answer_ = kAccepted;
                    answerLatched_ = true;
                }
                break;
            default:
                break;
        }
        // Any command other than a stop or go-on request clears the stopped state.
        if (command != kStopOutput && command != kGoOn) outputStopped_ = false;
    }
    // The observer runs after mutex_ is released, so it may call back into this non-recursive
    // lock.
    Observe(command);
}

void DebugFirmware::AnswerRead() {
    {
        std::lock_guard lock(mutex_);
        ++events_;
    }
    Observe(-1);
}

uint8_t DebugFirmware::Answer() const {
    std::lock_guard lock(mutex_);
    // Reading does not consume anything, so repeated reads return the same byte.
    return answerLatched_ ? answer_ : StateByte();
}

void DebugFirmware::Observe(int event) {
    std::function<void(int)> observer;
    {
        std::lock_guard lock(mutex_);
        // The observer is copied under the lock so that SetObserver can replace it while it runs.
        observer = observer_;
    }
    if (observer) observer(event);
}

}  // namespace board
