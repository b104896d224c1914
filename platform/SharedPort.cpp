#include "platform/SharedPort.h"

#include <utility>

namespace platform {

std::string PrinterPortBusy(const std::string& name) {
    return "The printer port " + (name.empty() ? std::string() : name + " ") +
           "is in use by another program, so nothing was sent. Try again when it is done.";
}

SharedPort::~SharedPort() { SetPort(nullptr); }

void SharedPort::SetPort(PortIo* port) {
    if (port == port_) return;
    if (claimed_ && port_ != nullptr) port_->Release();
    claimed_ = false;
    port_ = port;
}

bool SharedPort::Ready() {
    if (port_ == nullptr) return false;
    if (claimed_) return true;
    const bool optional = optional_ > 0;
    if (refused_ || (optional && optionalRefused_)) return false;
    const PortClaimResult claim = port_->Claim(optional || refusedInAction_ ? kQuickTry : kClaimBound);
    if (claim.Granted()) {
        claimed_ = true;
        return true;
    }
    if (optional) {
        optionalRefused_ = true;
        return false;
    }
    refused_ = true;
    refusal_ = claim;
    refusedInAction_ = true;
    if (toldInAction_ || !notice_.empty()) return false;
    if (claim.outcome == PortClaimResult::Outcome::Busy) {
        notice_ = PrinterPortBusy(port_->Name());
    } else if (!std::exchange(refusalTold_, true)) {
        notice_ = PrinterPortProblem(claim.error);
    }
    return false;
}

void SharedPort::WritePort(uint16_t port, uint8_t value) {
    const Operation operation(*this);
    if (Ready()) port_->WritePort(port, value);
}

std::optional<uint8_t> SharedPort::ReadPort(uint16_t port) {
    const Operation operation(*this);
    if (!Ready()) return std::nullopt;
    return port_->ReadPort(port);
}

void SharedPort::BeginOperation() { ++depth_; }

void SharedPort::EndOperation() {
    if (depth_ == 0 || --depth_ > 0) return;
    if (claimed_ && port_ != nullptr) port_->Release();
    claimed_ = false;
    refused_ = false;
    refusal_ = {};
    optionalRefused_ = false;
}

void SharedPort::NewAction() {
    refusedInAction_ = false;
    toldInAction_ = false;
}

std::string SharedPort::TakeNotice() {
    if (notice_.empty()) return {};
    toldInAction_ = true;
    std::string notice;
    notice.swap(notice_);
    return notice;
}

}  // namespace platform
