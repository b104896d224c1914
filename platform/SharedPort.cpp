/*
 * Wraps another PortIo so that each outermost bus operation claims the underlying port at its
 * first register access and releases it when the nesting depth returns to zero, unless a
 * transaction was left open. Ready decides each claim: the full kClaimBound for an action's first
 * needed claim, and a quick try for optional steps or after a refusal earlier in the same action.
 * While refused, accesses do nothing. NewAction resets the per-action state, and TakeNotice hands
 * out the refusal text once.
 */
#include "platform/SharedPort.h"

#include <utility>

namespace platform {

std::string PrinterPortBusy(const std::string& name, SentBefore sent) {
    // With an empty name the text reads "The printer port is in use by another program, ...".
    const std::string what = sent == SentBefore::Nothing
                                 ? "so nothing was sent"
                                 : "so the action stopped part-way: its earlier steps were sent, the rest was not";
    return "The printer port " + (name.empty() ? std::string() : name + " ") + "is in use by another program, " +
           what + ". Try again when it is done.";
}

SharedPort::~SharedPort() { SetPort(nullptr); }

void SharedPort::SetPort(PortIo* port) {
    if (port == port_) return;
    // Only a claim this object made is released; the old port's open transaction is dropped too,
    // so the new port starts unclaimed.
    if (claimed_ && port_ != nullptr) port_->Release();
    claimed_ = false;
    transactionOpen_ = false;
    port_ = port;
}

bool SharedPort::Ready() {
    if (port_ == nullptr) return false;
    if (claimed_) return true;
    const bool optional = optional_ > 0;
    if (refused_ || (optional && optionalRefused_)) return false;
    // Example: a first needed claim waits 3000 ms, and every later claim in the same action waits
    // only 50 ms.
    const PortClaimResult claim = port_->Claim(optional || refusedInAction_ ? kQuickTry : kClaimBound);
    if (claim.Granted()) {
        claimed_ = true;
        return true;
    }
    // An optional refusal sets neither refused_ nor a notice, so needed steps of the same
    // operation still try to claim.
    if (optional) {
        optionalRefused_ = true;
        return false;
    }
    refused_ = true;
    refusal_ = claim;
    refusedInAction_ = true;
    // One notice per action, and a notice still waiting for TakeNotice is never overwritten.
    if (toldInAction_ || !notice_.empty()) return false;
    // Each action that sent nothing is told why, whatever the reason: a
    // device that refuses every claim (an adapter unplugged) too.
    notice_ = claim.outcome == PortClaimResult::Outcome::Busy ? PrinterPortBusy(port_->Name(), SentInAction())
                                                              : PrinterPortRefusal(claim);
    return false;
}

void SharedPort::WritePort(uint16_t port, uint8_t value) {
    // A lone access becomes its own operation, claiming here and releasing when this object is
    // destroyed.
    const Operation operation(*this);
    const bool ready = Ready();
    NoteAccess(ready);
    if (!ready) return;
    port_->WritePort(port, value);
    // Only writes on the thread that called NewAction count as sent in the action.
    if (std::this_thread::get_id() == actionThread_) sentInAction_ = true;
}

std::optional<uint8_t> SharedPort::ReadPort(uint16_t port) {
    const Operation operation(*this);
    const bool ready = Ready();
    NoteAccess(ready);
    if (!ready) return std::nullopt;
    return port_->ReadPort(port);
}

void SharedPort::NoteAccess(bool ready) {
    // A step the action does not need is neither its failure nor its cause.
    if (optional_ == 0) lastRefused_[std::this_thread::get_id()] = !ready;
}

bool SharedPort::RefusalToldInAction() const {
    const auto last = lastRefused_.find(std::this_thread::get_id());
    return toldInAction_ && last != lastRefused_.end() && last->second;
}

void SharedPort::BeginOperation() { ++depth_; }

void SharedPort::EndOperation() {
    // An unbalanced End leaves depth at zero; only the outermost end clears the refusal flags, so
    // the next operation claims afresh.
    if (depth_ == 0 || --depth_ > 0) return;
    // A transaction left open keeps the port until a transfer ends it.
    if (claimed_ && !transactionOpen_) {
        if (port_ != nullptr) port_->Release();
        claimed_ = false;
    }
    refused_ = false;
    refusal_ = {};
    optionalRefused_ = false;
}

void SharedPort::NewAction() {
    refusedInAction_ = false;
    toldInAction_ = false;
    sentInAction_ = false;
    lastRefused_.clear();
    actionThread_ = std::this_thread::get_id();
}

void SharedPort::SetTransactionOpen(bool open) {
    // A request to open without a claim is stored as false; closing inside an operation leaves the
    // release to EndOperation.
    transactionOpen_ = open && claimed_;
    if (transactionOpen_ || depth_ > 0 || !claimed_) return;
    if (port_ != nullptr) port_->Release();
    claimed_ = false;
}

std::string SharedPort::TakeNotice() {
    if (notice_.empty()) return {};
    toldInAction_ = true;
    std::string notice;
    // Swapping empties notice_, so later calls return "" until a new refusal.
    notice.swap(notice_);
    return notice;
}

}  // namespace platform
