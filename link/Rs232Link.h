#pragma once
// Private to link/. The RS-232 link to the board MCU: five-byte frames, one byte per write, and
// the reader of the MCU's reply. The port is opened and closed around each
// operation, so a change of port or baud rate applies to the next one.
//
// Frames: 5A 01 02 03 04 halt, 5B 04 03 02 01 run, 5C addr reg count flag
// read, 5D addr reg value flag write. A reply's byte 0 is not used; the
// payload starts at byte 1.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "link/BoardLink.h"
#include "link/BusLock.h"
#include "link/LinkHost.h"
#include "link/Pacer.h"
#include "platform/SerialPort.h"

namespace vex {

class Rs232Link {
public:
    Rs232Link(LinkHost& host, BusLock& busLock, Pacer& pacer, DeviceForCom deviceForCom);

    // The boxes' own texts when the port does not open or its line cannot
    // be set; below them the box names the device and why.
    static constexpr const char* kOpenErrorText = "開啟通訊埠錯誤!!";
    static constexpr const char* kSetErrorText = "Com Port Error!!!";

    // A user action begins. One action may open the port several times (its
    // halt, the model detection, its frames): a port that does not open, or
    // whose line cannot be set, is told at the first open that fails, and
    // again in the same action only after an open that succeeded.
    void NewAction();

    void ComOpen();
    void ComClose();
    bool IsOpen() const { return port_ != nullptr; }
    // Sends n bytes, one write each. Whatever still waits in the receive
    // queue belongs to an earlier frame and is dropped first, so a late reply
    // is never taken for this frame's. False when the port is not open or a
    // byte could not be written.
    bool ComSend(int n, const uint8_t* bytes);
    // The reply to a read of n registers (n up to 50); nothing when the port
    // is not open. Waits up to replyTimeoutMs for the reply to be complete.
    std::optional<McuReply> ComReadReply(int n);
    // The halt and run frames; false when the port did not open or the frame
    // could not be written (the MCU answers neither).
    bool ComMcuStop();
    bool ComMcuRun();
    bool ComRegWrite(uint8_t reg, uint8_t value);
    // The read frame (count registers of device from reg) and the write
    // frame, sent as they are; device is the 8-bit address on the MCU's bus.
    bool ComSendRead(uint8_t device, uint8_t reg, uint8_t count, uint8_t flag = 0x00);
    bool ComSendWrite(uint8_t device, uint8_t reg, uint8_t value, uint8_t flag = 0x00);
    // Reads rows of 16 registers of device from offset 0 over the open
    // port: per row the read frame, waitUnits of busy-waiting, a complete
    // reply handed to takeRow (row, payload). False when a reply was
    // incomplete or the port is not open.
    bool ComReadRows(uint8_t device, int rows, int waitUnits,
                     const std::function<void(int row, const McuReply& reply)>& takeRow);

    static int BaudForIndex(int index);
    // How long the reply reader waits for missing reply bytes after the
    // caller's fixed wait (milliseconds; the port's own read time-out).
    int replyTimeoutMs = 200;

private:
    // Tells the user once in an action (see NewAction): the box, and the
    // line with the device and the reason for the console.
    void TellPortFailure(const std::string& box, const std::string& caption, const std::string& error);

    LinkHost& host_;
    BusLock& lock_;
    Pacer& pacer_;
    DeviceForCom deviceForCom_;
    std::unique_ptr<platform::SerialPort> port_;
    uint8_t reply_[McuReply::kMaxPayload + 1] = {};
    bool failureTold_ = false;  // guarded by lock_: this action's failed open was told
};

}  // namespace vex
