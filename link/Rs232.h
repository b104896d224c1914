#pragma once
// The RS-232 link to the board MCU: five-byte frames, one byte per write, and
// the readers of the MCU's reply. The port is opened and closed around each
// operation, so a change of port or baud rate applies to the next one.
//
// Frames: 5A 01 02 03 04 halt, 5B 04 03 02 01 run, 5C addr reg count flag
// read, 5D addr reg value flag write. A reply's byte 0 is not used; the
// payload starts at byte 1.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "link/LinkHost.h"
#include "platform/SerialPort.h"

namespace vex {

class Rs232Link {
public:
    // Maps a COM number (1 ..) to the device to open.
    using DeviceForCom = std::function<std::string(int com)>;

    Rs232Link(LinkHost& host, std::recursive_mutex& busMutex, DeviceForCom deviceForCom);

    void ComOpen();
    void ComClose();
    bool IsOpen() const { return port_ != nullptr; }
    void ComSend(int n, const uint8_t* bytes);
    int ComReplyToCrRow(uint8_t row, int column, int n);
    int ComReplyToIicRow(uint8_t row, int column, int n);
    void ComReplyToTconEdit(int k);
    void ComMcuStop();
    void ComMcuRun();
    void ComRegWrite(uint8_t reg, uint8_t value);

    // Payload byte of the last reply taken for a read-modify-write.
    int32_t ReplyByte = 0;

    static int BaudForIndex(int index);
    // How long a reply reader waits for missing reply bytes after the
    // caller's fixed wait (milliseconds).
    int replyTimeoutMs = 200;

private:
    // Reads the waiting reply into reply_; returns the payload pointer.
    const uint8_t* ReadReply(int wanted);

    LinkHost& host_;
    std::recursive_mutex& mutex_;
    DeviceForCom deviceForCom_;
    std::unique_ptr<platform::SerialPort> port_;
    uint8_t reply_[51] = {};
};

}  // namespace vex
