#pragma once
// Private to link/. Bit-level I2C master on the printer port: SDA and SCL
// are port pins and every edge is one port write. Only four bytes are ever
// written: 0x8F/0x0F to the data register (SDA low/released), 0x00/0x08 to
// the control register (SCL low/high). The status register's bit 7 is set while SDA is low.
// A status read that failed is never an acknowledge or a data bit: the
// transfer it belongs to fails.
//
// Other programs share the port: it is claimed at the first access of a
// bus operation (the outermost hold of the bus lock, or a run kept whole
// with BeginRun) and released at its end (platform::SharedPort). A port
// another program keeps past the claim's bound fails the operation's
// transfers with nothing sent, and the user is told once in the action,
// after the bus is released. A write sent without its STOP keeps the claim
// past the operation's end until a later transfer ends the transaction, or
// EndOpenTransaction (the action's end, a link switch, the master's end)
// sends its STOP: no other program comes in the middle of it.

#include <cstdint>
#include <string>

#include "link/BoardLink.h"
#include "link/BusLock.h"
#include "link/Pacer.h"
#include "platform/PortIo.h"
#include "platform/SharedPort.h"

namespace vex {

class LptI2cMaster {
public:
    static constexpr uint16_t kDataPort = 0x378;
    static constexpr uint16_t kStatusPort = 0x379;
    static constexpr uint16_t kControlPort = 0x37A;

    // Every transfer holds the bus lock from its first edge to its last, so
    // transfers of two threads never interleave on the wire. The lock's
    // outermost hold is the port's bus operation. host: where a port that
    // another program holds is told (nowhere without one).
    LptI2cMaster(platform::PortIo& port, Pacer& pacer, BusLock& busLock, LinkHost* host = nullptr);
    ~LptI2cMaster();
    LptI2cMaster(const LptI2cMaster&) = delete;
    LptI2cMaster& operator=(const LptI2cMaster&) = delete;

    // Edge delay: IicDelayFactor x 100 loop turns between edges.
    uint32_t IicDelayFactor() const;
    void SetIicDelayFactor(uint32_t factor);

    void LptWaitEdge();
    // Sends n bytes (the first is the slave address byte). True when the
    // last byte was acknowledged and no port read failed; earlier
    // acknowledges are not looked at. A START after a transfer left open is
    // a repeated START: SCL low, SDA released, SCL high, then SDA low.
    bool LptWriteBytes(int32_t n, uint8_t flags, const uint8_t* bytes);
    // Same transfer, with its own pacing; true when every byte was
    // acknowledged (also for n = 0) and no port read failed.
    bool LptWriteBytesAcked(int32_t n, uint8_t flags, const uint8_t* bytes);
    // Random read of n bytes at sub-address. False when an address byte was
    // not acknowledged (no STOP is sent) or a port read failed: the buffer is
    // untouched.
    bool LptReadBytes(uint8_t slave, uint8_t subAddress, int32_t n, uint8_t* buffer);
    // True when SDA reads high after being pulled low and released; false
    // when it reads low or the read failed.
    bool LptTestSda();

    // The port could not be opened (`text` names the device, the reason and
    // what to do): the first transfer after this tells `host` in a box, once,
    // when the bus is released. Every transfer still runs and fails as on a
    // port with nothing on it.
    void SetUnopenedNotice(LinkHost& host, std::string text);
    // The caption of the port's boxes: not opened, another program's.
    static constexpr const char* kNoticeCaption = "Printer Port";

    // A new user action: its first claim waits the whole bound again and
    // its refusal is told (platform::SharedPort::NewAction).
    void NewAction();
    // The calling thread's last access to the port in this action was
    // refused, and told in it (platform::SharedPort::RefusalToldInAction).
    bool RefusalToldInAction() const;
    // A write left open (a command no answer read follows at once) ends
    // with its STOP, and the port's claim it kept is let go: an action
    // leaves no transaction of this program's on the bus behind it.
    void EndOpenTransaction();
    // A run of several holds of the bus lock (the windows repaint between
    // its steps) kept as one bus operation: the claim its first step makes
    // lasts until EndRun. Called under the bus lock.
    void BeginRun();
    void EndRun();
    // Steps the action does not need (the link in use reaches the board
    // without the port): a port that did not open is not told for them, one
    // another program holds is tried only quickly and not told. Called
    // under the bus lock.
    void BeginOptional();
    void EndOptional();

private:
    void SdaLow();
    void SdaRelease();
    void SclLow();
    void SclHigh();
    // False when the read failed; readFailed_ then tells it from a high line.
    bool SdaReadsLow();
    // Wait, SCL low, wait, SDA released, wait, SCL high: the acknowledge
    // clock, and what ends a transfer left open before a repeated START.
    void ClockWithSdaReleased();
    // Shared body of the two write operations; returns the acknowledged count
    // and stores the last byte's acknowledge.
    int32_t WriteTransfer(int32_t n, uint8_t flags, const uint8_t* bytes, int waitsBeforeAck,
                          uint64_t settlePasses, bool& lastAcked);
    bool SendReadAddressByte(uint8_t byte);
    // The STOP after a write (see WriteTransfer).
    void SendStop();
    // At the start of every transfer, under the bus lock.
    void TellUnopenedOnce();

    // At the end of the outermost hold: the claim released, a refusal told.
    void EndHold();

    platform::SharedPort port_;
    Pacer& pacer_;
    BusLock& lock_;
    uint32_t delayFactor_ = 0;  // guarded by lock_
    bool readFailed_ = false;   // in the current transfer; guarded by lock_
    // The last transfer ended with a STOP (or none came yet): a write's
    // START needs no repeated START first. Guarded by lock_.
    bool busIdle_ = true;
    // The port's unopened notice not told yet; guarded by lock_.
    LinkHost* noticeHost_ = nullptr;
    std::string notice_;
};

}  // namespace vex
