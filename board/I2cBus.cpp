/*
 * Routes bus events to attached devices and logs each one as a token. Start counts down the
 * silence and one-shot action faults, sends RepeatedStart to a device still selected, and opens
 * the transaction. Address picks the device on this bus or across the bridge and keeps it in
 * selected_ only if it acknowledges. Bytes and acks go to selected_, and Stop ends the transfer.
 * The log takes logMutex_ and stores each token's thread id in a parallel vector.
 */
#include "board/I2cBus.h"

#include <stdexcept>
#include <utility>

#include "platform/AsciiText.h"

namespace board {

namespace {

// A byte in the log: its kind ("@" address, "r" read, "" written), two hex
// digits and "+" when acknowledged, "-" when not.
std::string AckedByteToken(const char* kind, uint8_t byte, bool ack) {
    std::string token = kind;
    token += platform::HexByte(byte);
    token += ack ? '+' : '-';
    return token;
}

}  // namespace

void I2cBus::Attach(uint8_t address, I2cDevice* device) {
    // Addresses are keyed with the R/W bit cleared, so 0xA0 and 0xA1 share a slot; attaching the
    // same device again at its address is accepted.
    auto [it, added] = devices_.emplace(address & 0xFE, device);
    if (!added && it->second != device)
        throw std::logic_error("I2C address " + platform::HexByte(address & 0xFE) + " is taken");
}

void I2cBus::Detach(uint8_t address) { devices_.erase(address & 0xFE); }

void I2cBus::SetAbsent(uint8_t address, bool absent) { absent_[address & 0xFE] = absent; }

void I2cBus::SetAbsentFor(uint8_t address, int count) { absentCount_[address & 0xFE] = count; }

void I2cBus::FallSilentAfter(int transactions) {
    transactionsBeforeSilence_ = transactions;
    silent_ = false;
}

void I2cBus::AtTransaction(int transactions, std::function<void()> action) {
    transactionsBeforeAction_ = transactions;
    action_ = std::move(action);
}

void I2cBus::Start() {
    // Only a START outside a transaction counts, never a repeated START. With 2, the first two
    // STARTs pass and the third makes the bus silent.
    if (!inTransaction_ && transactionsBeforeSilence_ >= 0) {
        if (transactionsBeforeSilence_ == 0) silent_ = true;
        else --transactionsBeforeSilence_;
    }
    // The post-decrement fires on the START that finds the count at 0. The action is moved out and
    // cleared before it runs, so an action that calls AtTransaction installs a new one that is
    // kept.
    if (!inTransaction_ && action_ && transactionsBeforeAction_-- == 0) {
        const std::function<void()> action = std::move(action_);
        action_ = nullptr;
        action();
    }
    // A device still selected here got no STOP, so it learns of the repeated START before the bus
    // lets it go.
    if (selected_) selected_->RepeatedStart();
    selected_ = nullptr;
    Append(inTransaction_ ? "Sr" : "S");
    inTransaction_ = true;
}

I2cDevice* I2cBus::Answering(uint8_t address) {
    auto it = devices_.find(address);
    // SetAbsent outranks the SetAbsentFor count, which is spent only when the device would
    // otherwise answer.
    if (it == devices_.end() || absent_[address]) return nullptr;
    int& skips = absentCount_[address];
    if (skips > 0) {
        --skips;
        return nullptr;
    }
    return it->second;
}

bool I2cBus::Address(uint8_t byte) {
    selected_ = nullptr;
    const uint8_t address = byte & 0xFE;
    // An address the bridged bus carries is looked up only there, even if this bus also has it;
    // the far bus's absence faults then apply.
    const bool far = bridge_ != nullptr && bridge_->devices_.count(address) != 0;
    I2cDevice* device = silent_ ? nullptr : far ? bridge_->Answering(address) : Answering(address);
    bool ack = false;
    if (device != nullptr) {
        ack = device->Begin(byte & 1);
        if (ack) selected_ = device;
    }
    Append(AckedByteToken("@", byte, ack));
    return ack;
}

bool I2cBus::WriteByte(uint8_t byte) {
    // With no device selected, the byte is logged as not acknowledged.
    bool ack = selected_ && selected_->Write(byte);
    Append(AckedByteToken("", byte, ack));
    return ack;
}

uint8_t I2cBus::ReadByte() {
    // Nobody drives the line: it reads high.
    lastRead_ = selected_ ? selected_->Read() : 0xFF;
    return lastRead_;
}

void I2cBus::MasterAck(bool ack) {
    if (selected_) selected_->MasterAck(ack);
    // ReadByte logs nothing, so the read token is made here from the last byte read, together with
    // the master's acknowledge.
    Append(AckedByteToken("r", lastRead_, ack));
}

void I2cBus::Stop() {
    if (selected_) selected_->Stop();
    selected_ = nullptr;
    inTransaction_ = false;
    Append("P");
}

void I2cBus::ProtocolError(const std::string& what) {
    std::lock_guard lock(logMutex_);
    ++errors_;
    log_.push_back("!" + what);
    threads_.push_back(std::this_thread::get_id());
}

bool I2cBus::InTransaction() const { return inTransaction_; }

void I2cBus::Append(std::string token) {
    std::lock_guard lock(logMutex_);
    log_.push_back(std::move(token));
    threads_.push_back(std::this_thread::get_id());
}

std::vector<std::string> I2cBus::Log() const {
    std::lock_guard lock(logMutex_);
    return log_;
}

std::vector<I2cBus::Event> I2cBus::TaggedLog() const {
    std::lock_guard lock(logMutex_);
    std::vector<Event> events;
    events.reserve(log_.size());
    for (size_t i = 0; i < log_.size(); ++i) events.push_back({log_[i], threads_[i]});
    return events;
}

std::string I2cBus::LogText() const {
    std::string text;
    for (const auto& token : Log()) {
        if (!text.empty()) text += ' ';
        text += token;
    }
    return text;
}

std::vector<std::string> I2cBus::Transactions() const {
    std::vector<std::string> out;
    std::string current;
    for (const auto& token : Log()) {
        if (!current.empty()) current += ' ';
        current += token;
        if (token == "P") {
            out.push_back(current);
            current.clear();
        }
    }
    // A transaction with no STOP yet comes last as a partial string.
    if (!current.empty()) out.push_back(current);
    return out;
}

void I2cBus::ClearLog() {
    std::lock_guard lock(logMutex_);
    log_.clear();
    threads_.clear();
    // Clearing the log also resets the protocol-error count.
    errors_ = 0;
}

int I2cBus::ProtocolErrors() const {
    std::lock_guard lock(logMutex_);
    return errors_;
}

}  // namespace board
