#pragma once
// The USB bridge link: request blocks on a bulk OUT endpoint, replies on a
// bulk IN endpoint, one kept connection opened by the first request, a
// sequence byte echoed by the echo-tested reads, and the one-time notice
// when no bridge is installed.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "link/LinkHost.h"
#include "platform/Clock.h"
#include "platform/UsbBridge.h"

namespace vex {

class UsbLink {
public:
    // clock paces the raw read's wait; none: the machine's real time.
    UsbLink(LinkHost& host, std::recursive_mutex& busMutex, platform::UsbBridgeLibrary& library,
            platform::Clock* clock = nullptr);

    bool UsbOpen();
    // Frees the kept connection (the connection window's close).
    void UsbClose();
    bool Connected() const { return device_ != nullptr; }

    int UsbRegRead(uint8_t slave, uint8_t start, int n, bool autoIncrement, uint8_t* destination);
    int UsbRegReadLong(uint8_t slave, uint8_t start, int n, bool autoIncrement, uint8_t* destination);
    int UsbDevReadChunk(uint8_t device, uint8_t offset, int n, uint8_t flag, uint8_t* destination);
    int UsbDevReadViaMcu(uint8_t slave, uint8_t offset, int n, bool autoIncrement, uint8_t* destination);
    int UsbI2cRead(uint8_t slave, uint8_t subAddress, int n, bool autoIncrement, uint8_t* destination);
    int UsbDevRead(uint8_t device, uint8_t start, int n, uint8_t* destination);
    int UsbI2cWrite(uint8_t slave, uint8_t subAddress, int n, uint8_t flag, const uint8_t* data);
    int UsbSetRate(int n, const uint8_t* data);
    int UsbRawRead(uint8_t slave, uint8_t subAddress, int length, uint8_t* destination);
    int UsbRawWrite(int n, const uint8_t* bytes);
    int UsbWriteFlashPage(uint8_t slave, uint8_t subAddress, uint16_t word, int dataLength, const uint8_t* data);

    // Set by handlers before a user action; the first failed open after it
    // shows the notice and clears it.
    uint8_t UsbNoticeArmed = 1;
    uint8_t Sequence() const { return sequence_; }

private:
    // Fills a zeroed 256-byte block for one try, with the current sequence
    // byte, and returns its OUT length.
    using BlockBuilder = std::function<long(uint8_t* block)>;

    bool EnsureConnection();
    // Sends the first length bytes of block; the count the OUT transfer carried.
    long Out(std::vector<uint8_t>& block, long length);
    long In(std::vector<uint8_t>& reply, long length);
    // Up to 30 tries of one read until reply byte echoIndex echoes the
    // sequence byte. replyLength < 0: as many bytes as the OUT carried.
    int EchoTestedRead(const BlockBuilder& build, int n, long replyLength, int echoIndex, size_t replyArea,
                       uint8_t* destination);

    LinkHost& host_;
    std::recursive_mutex& mutex_;
    platform::UsbBridgeLibrary& library_;
    platform::SteadyClock ownClock_;
    platform::Clock& clock_;
    std::unique_ptr<platform::UsbBridgeDevice> device_;
    uint8_t sequence_ = 0;
};

}  // namespace vex
