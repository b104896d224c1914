/*
 * Turns printer-port register accesses into I2C line levels and bus events: WritePort sets the
 * master's SDA and SCL from the data and control registers, by fixed values or a pin profile, and
 * Apply turns each level change into a clock edge, START or STOP that drives the I2cBus bit by
 * bit. Public calls hold the board lock. Port access can be gated by a claim shared with other
 * programs through a lock file, and faults can hold lines, fail reads or feed status noise.
 */
#include "board/PrinterPortWiring.h"

#include <cstdio>
#include <string>
#include <utility>

#include "platform/AsciiText.h"
#include "platform/Folders.h"

namespace board {

PrinterPortWiring::PrinterPortWiring(I2cBus& bus, uint16_t base, std::recursive_mutex* boardLock)
    : bus_(bus), base_(base), boardLock_(boardLock) {}

bool PrinterPortWiring::SdaHigh() const {
    const auto board = boardLock_.Hold();
    return Sda();
}

bool PrinterPortWiring::SclHigh() const {
    const auto board = boardLock_.Hold();
    return Scl();
}

bool PrinterPortWiring::MasterReleasesSda() const {
    const auto board = boardLock_.Hold();
    return masterSda_;
}

int PrinterPortWiring::PortWrites() const {
    const auto board = boardLock_.Hold();
    return writes_;
}

void PrinterPortWiring::SetSdaHeldLow(bool held) {
    const auto board = boardLock_.Hold();
    // Levels are read before the change so Apply treats a change the fault causes like any other
    // edge.
    bool oldSda = Sda();
    heldLow_ = held;
    Apply(oldSda, Scl());
}

void PrinterPortWiring::SetSdaSenseStuckHigh(bool stuck) {
    const auto board = boardLock_.Hold();
    senseStuckHigh_ = stuck;
}

void PrinterPortWiring::SetSclHeldLow(bool held) {
    const auto board = boardLock_.Hold();
    const bool oldSda = Sda();
    const bool oldScl = Scl();
    sclHeldLow_ = held;
    Apply(oldSda, oldScl);
}

void PrinterPortWiring::SetBoardConnected(bool connected) {
    const auto board = boardLock_.Hold();
    // Setting the same state again returns here, so it does not reset a transfer under way.
    if (connected == boardConnected_) return;
    // A board plugged in sees an idle bus; one pulled mid-transfer lets go.
    if (!connected && bus_.InTransaction()) bus_.Stop();
    boardConnected_ = connected;
    slaveSda_ = true;
    phase_ = Phase::Idle;
}

void PrinterPortWiring::SetReadsFailAfter(std::optional<int> accesses) {
    const auto board = boardLock_.Hold();
    readsFailFrom_.reset();
    // The limit counts from the accesses made so far: at 10 accesses, a limit of 3 lets reads
    // succeed until accesses_ reaches 13.
    if (accesses) readsFailFrom_ = accesses_ + *accesses;
}

void PrinterPortWiring::SetStatusNoise(std::optional<uint32_t> seed) {
    const auto board = boardLock_.Hold();
    statusNoise_.reset();
    if (seed) statusNoise_.emplace(*seed);
}

void PrinterPortWiring::SetPinProfile(std::optional<PinProfile> profile) {
    const auto board = boardLock_.Hold();
    profile_ = profile;
}

std::optional<std::filesystem::path> PrinterPortWiring::ProgramsLockFile(std::string* whyNone) {
    std::optional<std::filesystem::path> folder = platform::RuntimeFolder(whyNone);
    if (!folder) return std::nullopt;
    return *folder / "simulated-printer-port.lock";
}

void PrinterPortWiring::ShareClaimsWithThisUsersPrograms() {
    std::string whyNone;
    if (const std::optional<std::filesystem::path> lockFile = ProgramsLockFile(&whyNone)) {
        ShareClaimsThrough(*lockFile);
    } else {
        const auto board = boardLock_.Hold();
        AnswerAlone(whyNone);
    }
}

void PrinterPortWiring::ShareClaimsThrough(const std::filesystem::path& lockFile) {
    const auto board = boardLock_.Hold();
    sharedClaim_ = std::make_unique<platform::LockFileClaim>(lockFile);
    alone_ = false;
}

void PrinterPortWiring::AnswerAlone(const std::string& why) {
    if (alone_) return;
    alone_ = true;
    std::fprintf(stderr,
                 "simulated board: no lock to share the printer port with this user's other programs (%s); "
                 "the port answers for this program alone\n",
                 why.c_str());
}

void PrinterPortWiring::SetClaimObserver(std::function<void(const std::string& event, int writes)> observer) {
    const auto board = boardLock_.Hold();
    claimObserver_ = std::move(observer);
}

int PrinterPortWiring::UnclaimedAccesses() const {
    const auto board = boardLock_.Hold();
    return unclaimedAccesses_;
}

platform::PortClaimResult PrinterPortWiring::Claim(std::chrono::milliseconds bound) {
    // The wait for another program holds no lock of this board.
    platform::LockFileClaim* shared = nullptr;
    {
        const auto board = boardLock_.Hold();
        // A second claim succeeds without touching the shared lock.
        if (claimed_) return {};
        if (Shared()) shared = sharedClaim_.get();
    }
    platform::PortClaimResult result;
    if (shared != nullptr) result = shared->Claim(bound);
    // Busy hands the outcome back unclaimed; any other outcome goes on to claim the port.
    if (result.outcome == platform::PortClaimResult::Outcome::Busy) return result;
    const auto board = boardLock_.Hold();
    // A lock that does not open or lock is this board's own trouble, not
    // the port's: the port answers alone rather than refuse.
    if (result.outcome == platform::PortClaimResult::Outcome::Refused) AnswerAlone(result.error);
    claimed_ = true;
    writesAtClaim_ = writes_;
    if (claimObserver_) claimObserver_("claimed", 0);
    return {};
}

void PrinterPortWiring::Release() {
    const auto board = boardLock_.Hold();
    if (!claimed_) return;
    if (claimObserver_) claimObserver_("released", writes_ - writesAtClaim_);
    claimed_ = false;
    if (sharedClaim_) sharedClaim_->Release();
}

bool PrinterPortWiring::AccessAllowed() {
    // Unclaimed accesses are always counted but refused only while claims are shared.
    if (claimed_) return true;
    ++unclaimedAccesses_;
    if (!Shared()) return true;
    if (claimObserver_) claimObserver_("refused", 0);
    return false;
}

void PrinterPortWiring::WritePort(uint16_t port, uint8_t value) {
    const auto board = boardLock_.Hold();
    if (!AccessAllowed()) return;
    // Counted before the port is checked, so a write to an unknown port also counts.
    ++writes_;
    ++accesses_;
    bool oldSda = Sda();
    bool oldScl = Scl();
    if (profile_ && (port == base_ || port == base_ + 2)) {
        if (port == base_) {
            // With a profile, the written mask bit compared with its polarity gives the level;
            // e.g. mask 0x01, set-is-high, value 0x01 releases SDA.
            dataWritten_ = value;
            masterSda_ = ((value & profile_->sdaOutMask) != 0) == profile_->sdaOutSetIsHigh;
        } else {
            controlWritten_ = value;
            scl_ = ((value & profile_->sclOutMask) != 0) == profile_->sclOutSetIsHigh;
        }
    } else if (port == base_) {
        // Without a profile only 0x8F and 0x0F are expected; other values are reported, and bit 7
        // set pulls SDA low.
        if (value == 0x8F) {
            masterSda_ = false;
        } else if (value == 0x0F) {
            masterSda_ = true;
        } else {
            bus_.ProtocolError("data register written with " + platform::HexByte(value));
            masterSda_ = !(value & 0x80);
        }
    } else if (port == base_ + 2) {
        if (value == 0x08) {
            scl_ = true;
        } else if (value == 0x00) {
            scl_ = false;
        } else {
            bus_.ProtocolError("control register written with " + platform::HexByte(value));
            scl_ = value & 0x08;
        }
    } else {
        bus_.ProtocolError("write to port " + platform::HexByte(port >> 8) + platform::HexByte(port & 0xFF));
        return;
    }
    Apply(oldSda, oldScl);
}

std::optional<uint8_t> PrinterPortWiring::ReadPort(uint16_t port) {
    const auto board = boardLock_.Hold();
    if (!AccessAllowed()) return std::nullopt;
    // Checked before counting, so failed reads do not advance accesses_.
    if (readsFailFrom_ && accesses_ >= *readsFailFrom_) return std::nullopt;
    ++accesses_;
    if (port == base_ + 1) {
        if (statusNoise_) return statusNoise_->NextByte();
        // A stuck sense hides a low SDA; a profile sets each input bit where the line matches its
        // polarity, and without one bit 7 reports SDA low.
        bool low = !Sda() && !senseStuckHigh_;
        if (profile_) {
            const uint8_t sda = (low == profile_->sdaInSetIsLow) ? profile_->sdaInMask : 0x00;
            const uint8_t scl = (Scl() == profile_->sclInSetIsHigh) ? profile_->sclInMask : 0x00;
            return static_cast<uint8_t>(sda | scl);
        }
        return low ? 0x80 : 0x00;
    }
    // With a profile the data and control registers read back as last written; without one they
    // are rebuilt from the levels.
    if (profile_ && port == base_) return dataWritten_;
    if (profile_ && port == base_ + 2) return controlWritten_;
    if (port == base_) return masterSda_ ? 0x0F : 0x8F;
    if (port == base_ + 2) return scl_ ? 0x08 : 0x00;
    return std::nullopt;
}

void PrinterPortWiring::Apply(bool oldSda, bool oldScl) {
    // A disconnected board sees no edges, so its slaves never hear the transfer.
    if (!boardConnected_) return;
    // A clock edge is handled alone; an SDA change in the same step is not taken as START or STOP.
    if (Scl() != oldScl) {
        if (Scl()) {
            OnSclRise();
        } else {
            OnSclFall();
        }
        return;
    }
    bool sda = Sda();
    if (sda != oldSda && Scl()) OnSdaChangeWhileSclHigh(sda);
}

void PrinterPortWiring::OnSdaChangeWhileSclHigh(bool rising) {
    // START or STOP belongs between bytes: clocks_ is 0 after a ninth fall, 9 after the
    // acknowledge rise, and 1 after the rise that sets up a repeated START or a STOP, e.g. SDA
    // released with SCL low, then SCL raised.
    if (phase_ != Phase::Idle && clocks_ != 0 && clocks_ != 1 && clocks_ != 9) {
        bus_.ProtocolError(std::string(rising ? "STOP" : "START") + " in the middle of a byte, after " +
                           std::to_string(clocks_) + " clocks");
    }
    // Whatever the place, the slaves treat it as the condition it is.
    slaveSda_ = true;
    clocks_ = 0;
    if (rising) {
        phase_ = Phase::Idle;
        bus_.Stop();
    } else {
        // A START, repeated or not, begins a fresh address byte.
        bus_.Start();
        phase_ = Phase::MasterSends;
        shift_ = 0;
        firstByte_ = true;
        reading_ = false;
        addressedForRead_ = false;
    }
}

void PrinterPortWiring::OnSclRise() {
    if (phase_ == Phase::Idle) return;
    ++clocks_;
    switch (phase_) {
        case Phase::MasterSends:
            // Bits are sampled on the rising edge, MSB first, over clocks 1 to 8.
            if (clocks_ <= 8) shift_ = static_cast<uint8_t>((shift_ << 1) | (Sda() ? 1 : 0));
            break;
        case Phase::MasterAcks:
            if (clocks_ == 9) {
                // On the ninth rise a low SDA is the master's acknowledge.
                lastAck_ = !Sda();
                bus_.MasterAck(lastAck_);
            }
            break;
        default:
            break;
    }
}

void PrinterPortWiring::DriveBit() { slaveSda_ = (sending_ >> sendBit_) & 1; }

void PrinterPortWiring::OnSclFall() {
    if (phase_ == Phase::Idle) return;
    if (clocks_ == 8) {
        switch (phase_) {
            case Phase::MasterSends: {
                bool ack;
                if (firstByte_) {
                    // The first byte after START is the address, bit 0 marking a read; the slave
                    // sets its SDA low for the ninth clock to acknowledge.
                    ack = bus_.Address(shift_);
                    addressedForRead_ = shift_ & 1;
                    reading_ = ack && addressedForRead_;
                    firstByte_ = false;
                } else {
                    ack = bus_.WriteByte(shift_);
                }
                slaveSda_ = !ack;
                phase_ = Phase::SlaveAcks;
                return;
            }
            case Phase::SlaveSends:
                // After the slave's eighth bit SDA is released for the master's acknowledge.
                slaveSda_ = true;
                phase_ = Phase::MasterAcks;
                return;
            default:
                return;
        }
    }
    if (clocks_ >= 9) {
        clocks_ = 0;
        slaveSda_ = true;
        shift_ = 0;
        // At the ninth fall the next byte is chosen: the slave sends after an acknowledged read
        // address or a master acknowledge, a write goes on even after a refused byte, and anything
        // else is ignored until START or STOP.
        if ((phase_ == Phase::SlaveAcks && reading_) || (phase_ == Phase::MasterAcks && lastAck_)) {
            // The byte is fetched now and bit 7 driven at once so it is valid at the next rise.
            sending_ = bus_.ReadByte();
            sendBit_ = 7;
            DriveBit();
            phase_ = Phase::SlaveSends;
        } else if (phase_ == Phase::SlaveAcks && !addressedForRead_) {
            phase_ = Phase::MasterSends;
        } else {
            phase_ = Phase::Ignoring;
        }
        return;
    }
    // Later falls drive bits 6 down to 0, after clocks 1 to 7.
    if (phase_ == Phase::SlaveSends && clocks_ > 0) {
        --sendBit_;
        DriveBit();
    }
}

}  // namespace board
