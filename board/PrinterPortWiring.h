#pragma once
// The printer-port end of the simulated board: the master's writes of the
// data and control registers become SDA and SCL levels, wired-AND with the
// slaves, and are decoded into I2C bus events. The status register reads SDA.
//
//   data    (base)     0x8F pulls SDA low, 0x0F releases it
//   status  (base + 1) bit 7 set while SDA is low
//   control (base + 2) 0x08 SCL high, 0x00 SCL low
//
// A change of SDA while SCL is high is a START or STOP; where the bus is in
// the middle of a byte it is logged as a protocol error, as a real slave
// would lose the byte there. Every access holds the board lock.
//
// An optional pin profile wires the lines as an adapter board does: one bit
// of each register with its sense; only those bits count, the others are
// free, and the values above no longer apply. Under a profile the data and
// control registers read back what was last written to them, and SCL may be
// read back on a status bit too.
//
// The port's claim: a board one program owns grants it at once. Shared
// between programs (ShareClaimsThrough, as every program on
// BENCHDESK_BOARD=sim shares it), it models the kernel's claim of a ppdev
// port between processes: one holder at a time through a lock file, a second
// claimant sleeps until the holder lets go (a timer signal ends its wait, as
// it ends a PPCLAIM), and a register access outside a claim is refused (a
// write goes nowhere, a read gives no value). A lock that cannot be had is
// no refusal of the port: the port then answers for its program alone.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "board/BoardLock.h"
#include "board/I2cBus.h"
#include "board/NoiseSource.h"
#include "platform/LockFileClaim.h"
#include "platform/PortIo.h"

namespace board {

struct PinProfile {
    uint8_t sdaOutMask = 0x80;  // data register
    bool sdaOutSetIsHigh = true;
    uint8_t sclOutMask = 0x08;  // control register
    bool sclOutSetIsHigh = true;
    uint8_t sdaInMask = 0x80;  // status register
    bool sdaInSetIsLow = true;
    uint8_t sclInMask = 0x00;  // status register; 0: SCL is not read back
    bool sclInSetIsHigh = true;
};

class PrinterPortWiring : public platform::PortIo {
public:
    // Without a boardLock the wiring uses a lock of its own.
    explicit PrinterPortWiring(I2cBus& bus, uint16_t base = 0x378, std::recursive_mutex* boardLock = nullptr);

    void WritePort(uint16_t port, uint8_t value) override;
    // Reads of addresses other than the three registers fail.
    std::optional<uint8_t> ReadPort(uint16_t port) override;

    platform::PortClaimResult Claim(std::chrono::milliseconds bound) override;
    void Release() override;
    std::string Name() const override { return "of the simulated board"; }
    // The claim shared with the programs of this user on the simulated board
    // (every program on BENCHDESK_BOARD=sim), through ProgramsLockFile().
    // Where no lock can be had (no runtime folder of the user's own, a lock
    // file that does not open or lock), the port answers for this program
    // alone, said once on standard error: the simulated board is never
    // refused for a lock of its own.
    void ShareClaimsWithThisUsersPrograms();
    // The claim shared with every program that claims through lockFile,
    // answering alone as above when it cannot be had.
    void ShareClaimsThrough(const std::filesystem::path& lockFile);
    // The lock file in the user's runtime folder (platform::RuntimeFolder);
    // nullopt, with why, when there is no such folder.
    static std::optional<std::filesystem::path> ProgramsLockFile(std::string* whyNone = nullptr);
    // Register accesses made while the port was not claimed (refused when
    // shared).
    int UnclaimedAccesses() const;
    // What the claim does, for a trace: "claimed", "released" (with the
    // writes made under that claim), "refused" (an access outside a claim).
    void SetClaimObserver(std::function<void(const std::string& event, int writes)> observer);

    // Faults: a short or a stuck slave keeps SDA low; a broken sense line
    // (no cable) makes the status register read SDA high whatever it is.
    void SetSdaHeldLow(bool held);
    void SetSdaSenseStuckHigh(bool stuck);
    // A slave (or an unpowered board) holding SCL low: the master's clock
    // does not reach the bus until it lets go.
    void SetSclHeldLow(bool held);
    // A port whose device goes away: after `accesses` more reads and writes
    // every read fails (writes still reach the lines); nullopt: reads work.
    void SetReadsFailAfter(std::optional<int> accesses);
    // A status line that picks up noise (another device, or none, at the
    // port's address): from now on every read of the status register gives
    // the next byte of a noise sequence from seed, whatever SDA does;
    // nullopt: it reads SDA again.
    void SetStatusNoise(std::optional<uint32_t> seed);

    // No board on the cable (unplugged or without power): the master's own
    // levels read back, but nothing on the board sees them, so no transfer
    // is acknowledged and the bus logs nothing.
    void SetBoardConnected(bool connected);

    // nullopt: the fixed wiring above.
    void SetPinProfile(std::optional<PinProfile> profile);

    bool SdaHigh() const;
    bool SclHigh() const;
    bool MasterReleasesSda() const;
    int PortWrites() const;

private:
    enum class Phase { Idle, MasterSends, SlaveAcks, SlaveSends, MasterAcks, Ignoring };

    bool Sda() const { return masterSda_ && slaveSda_ && !heldLow_; }
    bool Scl() const { return scl_ && !sclHeldLow_; }
    void Apply(bool oldSda, bool oldScl);
    void OnSclRise();
    void OnSclFall();
    void OnSdaChangeWhileSclHigh(bool rising);
    void DriveBit();
    // False for an access outside a claim of a shared port: refused.
    bool AccessAllowed();
    bool Shared() const { return sharedClaim_ != nullptr && !alone_; }
    // From now on the port answers for this program alone; why, said once.
    void AnswerAlone(const std::string& why);

    I2cBus& bus_;
    uint16_t base_;
    BoardLock boardLock_;

    bool masterSda_ = true;  // true: released
    bool slaveSda_ = true;
    bool scl_ = true;
    bool heldLow_ = false;
    bool sclHeldLow_ = false;
    uint8_t dataWritten_ = 0;     // read back under a profile
    uint8_t controlWritten_ = 0;
    bool senseStuckHigh_ = false;
    bool boardConnected_ = true;
    std::optional<PinProfile> profile_;
    int writes_ = 0;
    int accesses_ = 0;
    std::optional<int> readsFailFrom_;  // in accesses_
    std::optional<NoiseSource> statusNoise_;
    std::unique_ptr<platform::LockFileClaim> sharedClaim_;
    bool alone_ = false;  // the shared claim could not be had
    bool claimed_ = false;
    int writesAtClaim_ = 0;
    int unclaimedAccesses_ = 0;
    std::function<void(const std::string&, int)> claimObserver_;

    Phase phase_ = Phase::Idle;
    int clocks_ = 0;           // SCL rises in the current 9-clock frame
    uint8_t shift_ = 0;        // byte being received from the master
    bool firstByte_ = false;   // next complete byte is the address
    bool addressedForRead_ = false;
    bool reading_ = false;     // address had R/W = 1 and was acknowledged
    bool lastAck_ = false;
    uint8_t sending_ = 0;      // byte being sent to the master
    int sendBit_ = 7;
};

}  // namespace board
