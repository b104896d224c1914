#include "link/LptI2cMaster.h"

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace vex {

namespace {
constexpr uint8_t kSdaLow = 0x8F;
constexpr uint8_t kSdaRelease = 0x0F;
constexpr uint8_t kSclLow = 0x00;
constexpr uint8_t kSclHigh = 0x08;
// One settle pass counts a private counter from 0 up to 14.
constexpr uint64_t kSettleTurnsPerPass = 14;
}  // namespace

LptI2cMaster::LptI2cMaster(platform::PortIo& port, Pacer& pacer, BusLock& busLock, LinkHost* host)
    : port_(&port), pacer_(pacer), lock_(busLock), noticeHost_(host) {
    lock_.SetHoldHooks([this] { port_.BeginOperation(); }, [this] { EndHold(); });
}

LptI2cMaster::~LptI2cMaster() {
    EndOpenTransaction();
    lock_.SetHoldHooks({}, {});
}

void LptI2cMaster::EndOpenTransaction() {
    // A transaction left open still holds the port: it ends with a STOP, so
    // the program that gets the port next finds the bus idle. The claim is
    // let go when this hold of the bus lock ends.
    std::lock_guard lock(lock_);
    if (!port_.TransactionOpen()) return;
    SendStop();
    port_.SetTransactionOpen(false);
}

void LptI2cMaster::EndHold() {
    port_.EndOperation();
    std::string busy = port_.TakeNotice();
    if (busy.empty() || noticeHost_ == nullptr) return;
    lock_.AfterRelease([host = noticeHost_, text = std::move(busy)] { host->MessageBox(text, kNoticeCaption); });
}

void LptI2cMaster::NewAction() {
    std::lock_guard lock(lock_);
    port_.NewAction();
}

bool LptI2cMaster::RefusalToldInAction() const {
    std::lock_guard lock(lock_);
    return port_.RefusalToldInAction();
}

void LptI2cMaster::BeginRun() { port_.BeginOperation(); }

void LptI2cMaster::EndRun() { port_.EndOperation(); }

void LptI2cMaster::BeginOptional() { port_.BeginOptional(); }

void LptI2cMaster::EndOptional() { port_.EndOptional(); }

uint32_t LptI2cMaster::IicDelayFactor() const {
    std::lock_guard lock(lock_);
    return delayFactor_;
}

void LptI2cMaster::SetIicDelayFactor(uint32_t factor) {
    std::lock_guard lock(lock_);
    delayFactor_ = factor;
}

void LptI2cMaster::SetUnopenedNotice(LinkHost& host, std::string text) {
    std::lock_guard lock(lock_);
    noticeHost_ = &host;
    notice_ = std::move(text);
}

void LptI2cMaster::TellUnopenedOnce() {
    if (notice_.empty() || noticeHost_ == nullptr || port_.InOptional()) return;
    lock_.AfterRelease([host = noticeHost_, text = std::exchange(notice_, {})] {
        host->MessageBox(text, kNoticeCaption);
    });
}

void LptI2cMaster::LptWaitEdge() { pacer_.SpinTurns(static_cast<uint64_t>(delayFactor_) * 100u); }

void LptI2cMaster::SdaLow() { port_.WritePort(kDataPort, kSdaLow); }
void LptI2cMaster::SdaRelease() { port_.WritePort(kDataPort, kSdaRelease); }
void LptI2cMaster::SclLow() { port_.WritePort(kControlPort, kSclLow); }
void LptI2cMaster::SclHigh() { port_.WritePort(kControlPort, kSclHigh); }
bool LptI2cMaster::SdaReadsLow() {
    const auto status = port_.ReadPort(kStatusPort);
    if (!status) {
        readFailed_ = true;
        return false;
    }
    return (*status & 0x80) != 0;
}

void LptI2cMaster::ClockWithSdaReleased() {
    LptWaitEdge();
    SclLow();
    LptWaitEdge();
    SdaRelease();
    LptWaitEdge();
    SclHigh();
}

int32_t LptI2cMaster::WriteTransfer(int32_t n, uint8_t flags, const uint8_t* bytes, int waitsBeforeAck,
                                    uint64_t settlePasses, bool& lastAcked) {
    readFailed_ = false;
    if (flags & kIicStart) {
        // A transfer left open (no STOP, or one that could not be finished)
        // leaves SCL high with the slave still holding SDA for its
        // acknowledge, or SDA driven low: pulling SDA low there is no START.
        // The repeated START first ends the clock, so the slave lets go.
        if (!busIdle_) ClockWithSdaReleased();
        LptWaitEdge();
        SdaLow();
        LptWaitEdge();
        SclLow();
    }
    int32_t acked = 0;
    lastAcked = true;
    for (int32_t i = 0; i < n; ++i) {
        for (int bit = 7; bit >= 0; --bit) {
            LptWaitEdge();
            SclLow();
            LptWaitEdge();
            if ((bytes[i] >> bit) & 1) {
                SdaRelease();
            } else {
                SdaLow();
            }
            LptWaitEdge();
            SclHigh();
        }
        // Acknowledge clock; SCL stays high until the next byte or the STOP.
        ClockWithSdaReleased();
        for (int w = 0; w < waitsBeforeAck; ++w) LptWaitEdge();
        lastAcked = SdaReadsLow();
        if (lastAcked) ++acked;
    }
    pacer_.SpinTurns(settlePasses * kSettleTurnsPerPass);
    busIdle_ = false;
    if (flags & kIicStop) SendStop();
    // A write left without its STOP is a transaction this program keeps
    // open: the port stays claimed until a later transfer ends it. One that
    // asked for a STOP is over, also when the line could not be released
    // into it (a line that does not go low is no transaction's).
    port_.SetTransactionOpen((flags & kIicStop) == 0);
    return acked;
}

void LptI2cMaster::SendStop() {
    LptWaitEdge();
    SclLow();
    LptWaitEdge();
    SdaLow();
    // Only a line that really went low can be released into a STOP;
    // otherwise the bus is left with SCL low and SDA driven low.
    if (SdaReadsLow()) {
        LptWaitEdge();
        SclHigh();
        LptWaitEdge();
        SdaRelease();
        busIdle_ = true;
    }
}

bool LptI2cMaster::LptWriteBytes(int32_t n, uint8_t flags, const uint8_t* bytes) {
    std::lock_guard lock(lock_);
    TellUnopenedOnce();
    bool lastAcked;
    WriteTransfer(n, flags, bytes, 3, 40000, lastAcked);
    return lastAcked && !readFailed_;
}

bool LptI2cMaster::LptWriteBytesAcked(int32_t n, uint8_t flags, const uint8_t* bytes) {
    std::lock_guard lock(lock_);
    TellUnopenedOnce();
    bool lastAcked;
    int32_t acked = WriteTransfer(n, flags, bytes, 2, 80000, lastAcked);
    return acked == (n > 0 ? n : 0) && !readFailed_;
}

bool LptI2cMaster::SendReadAddressByte(uint8_t byte) {
    for (int bit = 7; bit >= 0; --bit) {
        LptWaitEdge();
        SclLow();
        if ((byte >> bit) & 1) {
            SdaRelease();
        } else {
            SdaLow();
        }
        SclHigh();
    }
    ClockWithSdaReleased();
    LptWaitEdge();
    return SdaReadsLow();
}

bool LptI2cMaster::LptReadBytes(uint8_t slave, uint8_t subAddress, int32_t n, uint8_t* buffer) {
    std::lock_guard lock(lock_);
    TellUnopenedOnce();
    readFailed_ = false;
    // Open until its STOP: an address that was not acknowledged ends it
    // without one.
    busIdle_ = false;
    // The read ends whatever transaction was open, within this operation:
    // with its STOP, or at an address no slave acknowledged, where SDA is
    // left released and the next START is a clean one.
    port_.SetTransactionOpen(false);
    // START, from the idle bus or from the end of an acknowledge clock.
    SclLow();
    SclHigh();
    LptWaitEdge();
    SdaLow();
    LptWaitEdge();
    SclLow();
    if (!SendReadAddressByte(slave & 0xFE)) return false;
    if (!SendReadAddressByte(subAddress)) return false;
    // Repeated START.
    LptWaitEdge();
    SclLow();
    LptWaitEdge();
    SclHigh();
    LptWaitEdge();
    SdaLow();
    LptWaitEdge();
    SclLow();
    if (!SendReadAddressByte(slave | 0x01)) return false;

    std::vector<uint8_t> received(static_cast<size_t>(n > 0 ? n : 0));
    for (int32_t i = 0; i < n; ++i) {
        uint8_t value = 0;
        for (int bit = 0; bit < 8; ++bit) {
            SclLow();
            SdaRelease();
            LptWaitEdge();
            SclHigh();
            LptWaitEdge();
            bool one = !SdaReadsLow();
            LptWaitEdge();
            value = static_cast<uint8_t>((value << 1) | (one ? 1 : 0));
        }
        received[static_cast<size_t>(i)] = value;
        LptWaitEdge();
        SclLow();
        if (i + 1 < n) SdaLow();  // the master's acknowledge
        SclHigh();
    }
    // STOP.
    LptWaitEdge();
    SclLow();
    LptWaitEdge();
    SdaLow();
    LptWaitEdge();
    SclHigh();
    LptWaitEdge();
    SdaRelease();
    busIdle_ = true;
    if (readFailed_) return false;
    std::copy(received.begin(), received.end(), buffer);
    return true;
}

bool LptI2cMaster::LptTestSda() {
    std::lock_guard lock(lock_);
    TellUnopenedOnce();
    readFailed_ = false;
    SdaLow();
    LptWaitEdge();
    SdaRelease();
    LptWaitEdge();
    const bool low = SdaReadsLow();
    return !low && !readFailed_;
}

}  // namespace vex
