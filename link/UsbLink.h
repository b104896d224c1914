#pragma once
// Private to link/. The USB bridge link: request blocks on a bulk OUT endpoint, replies on a
// bulk IN endpoint, one kept connection opened by the first request, a
// sequence byte echoed by the echo-tested reads, and the one-time notice
// when no bridge is installed. A bridge another program holds gets nothing,
// not even a reset: the bus operation it refused tries nothing more, and
// the user is told once in each user action that it is in use.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/BusLock.h"
#include "link/LinkHost.h"
#include "platform/Clock.h"
#include "platform/UsbBridge.h"

namespace vex {

// How a request went. Done and Failed both moved data into a read's
// destination (Failed: the bytes of a short transfer or of the last try whose
// echo never matched, which callers must not trust); NoBridge and Refused (a
// count the request cannot carry) sent nothing and left it alone.
enum class UsbStatus { NoBridge, Refused, Done, Failed };

class UsbLink {
public:
    // clock paces the raw read's wait.
    UsbLink(LinkHost& host, BusLock& busLock, platform::UsbBridgeLibrary& library, platform::Clock& clock);

    bool UsbOpen();
    // Frees the kept connection (the connection window's close).
    void UsbClose();
    bool Connected() const { return device_ != nullptr; }

    // One try, never retried, with the sequence byte as it stands: Failed
    // for a short transfer, or when a block long enough to carry the
    // sequence byte (n of 16 or more) gets a reply that does not echo it.
    UsbStatus UsbRegRead(uint8_t slave, uint8_t start, int n, bool autoIncrement, uint8_t* destination);
    UsbStatus UsbRegReadLong(uint8_t slave, uint8_t start, int n, bool autoIncrement, uint8_t* destination);
    UsbStatus UsbDevReadChunk(uint8_t device, uint8_t offset, int n, uint8_t flag, uint8_t* destination);
    UsbStatus UsbDevReadViaMcu(uint8_t slave, uint8_t offset, int n, bool autoIncrement, uint8_t* destination);
    UsbStatus UsbI2cRead(uint8_t slave, uint8_t subAddress, int n, bool autoIncrement, uint8_t* destination);
    UsbStatus UsbDevRead(uint8_t device, uint8_t start, int n, uint8_t* destination);
    UsbStatus UsbI2cWrite(uint8_t slave, uint8_t subAddress, int n, uint8_t flag, const uint8_t* data);
    UsbStatus UsbSetRate(int n, const uint8_t* data);
    UsbStatus UsbRawRead(uint8_t slave, uint8_t subAddress, int length, uint8_t* destination);
    UsbStatus UsbRawWrite(int n, const uint8_t* bytes);
    UsbStatus UsbWriteFlashPage(uint8_t slave, uint8_t subAddress, uint16_t word, int dataLength, const uint8_t* data);

    // Armed by handlers before a user action; the first failed open after it
    // shows the notice and disarms it.
    void ArmNotice();
    // A user action begins: a bridge another program holds is told again,
    // once, whether the action's handler armed the notice or not.
    void NewAction();
    // A run kept as one bus operation though the lock is let go between its
    // steps (BoardLink::BeginPortRun): a refusal by another program's hold
    // lasts until the run's end. Runs nest.
    void BeginRun();
    void EndRun();
    void DisarmNotice();
    bool NoticeArmed() const;
    uint8_t Sequence() const;

private:
    // Fills a zeroed 256-byte block for one try, with the current sequence
    // byte, and returns its OUT length.
    using BlockBuilder = std::function<long(uint8_t* block)>;

    bool EnsureConnection();
    // Sends the first length bytes of block; the count the OUT transfer carried.
    long Out(std::vector<uint8_t>& block, long length);
    long In(std::vector<uint8_t>& reply, long length);
    // Out of a write-type block: Done when the whole block went out.
    UsbStatus SendBlock(std::vector<uint8_t>& block, long length);
    // Up to 30 tries of one read until reply byte echoIndex echoes the
    // sequence byte. replyLength < 0: as many bytes as the OUT carried.
    UsbStatus EchoTestedRead(const BlockBuilder& build, int n, long replyLength, int echoIndex, size_t replyArea,
                             uint8_t* destination);

    LinkHost& host_;
    BusLock& lock_;
    platform::UsbBridgeLibrary& library_;
    platform::Clock& clock_;
    std::unique_ptr<platform::UsbBridgeDevice> device_;
    uint8_t sequence_ = 0;
    bool noticeArmed_ = true;
    std::string openError_;  // why the last UsbOpen left no connection
    bool inUse_ = false;     // it found the bridge held by another program
    // Another program's hold refused the bus operation of this hold of the
    // lock (0: none), or the run in progress.
    uint64_t refusedHold_ = 0;
    bool refusedInRun_ = false;
    int runDepth_ = 0;
    bool inUseTold_ = false;  // in this user action
};

}  // namespace vex
