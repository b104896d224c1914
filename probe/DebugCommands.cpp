/*
 * Builds each debug command in the master's write buffer and sends it. A KSX7310 command goes out
 * as one start-to-stop transaction through the master, and Send then waits out 201 long delays. A
 * PLQ command goes one byte per transaction, each byte behind the 0x74 address, through the
 * PLQ830Iic2 port. In both cases the master's Delivered judges the result and the master's timing
 * supplies the pauses. A read's byte is left in the read buffer, and the callers take it from the
 * master's IicReadBuf.
 */
#include "probe/DebugCommands.h"

#include "probe/PLQ830Iic2.h"
#include "probe/port/Iic2.h"
#include "probe/port/IicDelay.h"

namespace probe {

Ksx7310DebugCommands::Ksx7310DebugCommands(Iic2& master) : master_(master) {}

bool Ksx7310DebugCommands::Send(int count) {
    // Delivery is decided before the pause, so the 201 long delays run whether or not the MCU
    // acknowledged.
    const bool delivered = master_.Delivered(master_.IicWrite(count, Iic2::kStartAndStop));
    master_.Timing().LongDelay201();
    return delivered;
}

bool Ksx7310DebugCommands::Stop() {
    auto& buf = master_.IicWriteBuf;
    buf[0] = kDevice;
    buf[1] = 0x00;
    buf[2] = 0x99;
    return Send(3);
}

bool Ksx7310DebugCommands::Loop() {
    auto& buf = master_.IicWriteBuf;
    buf[0] = kDevice;
    buf[1] = 0x00;
    buf[2] = 0x88;
    return Send(3);
}

std::optional<uint8_t> Ksx7310DebugCommands::ReadRegister(uint8_t itemCode, uint8_t subAddress) {
    auto& buf = master_.IicWriteBuf;
    buf[0] = kDevice;
    buf[1] = 0x00;
    buf[2] = itemCode;
    buf[3] = 0x00;
    buf[4] = subAddress;
    // Without the command the MCU answers with an earlier register's latch.
    if (!Send(5)) return std::nullopt;
    // The result read reuses the buffer: buf[0] and buf[2] become IicRead's device and
    // sub-address, here a one-byte read at 0xA0, sub-address 0x0A.
    buf[0] = kDevice;
    buf[1] = 0x00;
    buf[2] = kResultSubAddress;
    // Any nonzero return from IicRead counts as failure, and then IicReadBuf, which may hold an
    // older byte, is not returned.
    if (master_.IicRead(static_cast<uint8_t>(buf[0]), static_cast<uint8_t>(buf[2]), 1) != 0) return std::nullopt;
    return static_cast<uint8_t>(master_.IicReadBuf[0]);
}

bool Ksx7310DebugCommands::WriteRegister(uint8_t itemCode, uint8_t subAddress, uint8_t data) {
    auto& buf = master_.IicWriteBuf;
    buf[0] = kDevice;
    buf[1] = 0x00;
    buf[2] = itemCode;
    // The fourth byte is 0x01 here where ReadRegister sends 0x00; the frame is one byte longer
    // because it carries the data.
    buf[3] = 0x01;
    buf[4] = subAddress;
    buf[5] = data;
    return Send(6);
}

PlqDebugCommands::PlqDebugCommands(Iic2& master, PLQ830Iic2& port) : master_(master), port_(port) {}

bool PlqDebugCommands::SendByte(uint8_t byte) {
    master_.IicWriteBuf[0] = kDevice;
    master_.IicWriteBuf[1] = byte;
    // The byte is placed in the master's write buffer but sent through the PLQ port, and the
    // master's Delivered judges the port's return value.
    return master_.Delivered(port_.IicWrite(2, Iic2::kStartAndStop));
}

bool PlqDebugCommands::Stop() {
    // Like Send, the pause follows whatever the outcome was.
    const bool delivered = SendByte(0x88);
    master_.Timing().LongDelay201();
    return delivered;
}

bool PlqDebugCommands::Loop() {
    const bool delivered = SendByte(0x80);
    master_.Timing().LongDelay201();
    return delivered;
}

bool PlqDebugCommands::ReadOneByte(uint8_t slvaddr, uint8_t subaddr, int cnt) {
    // An early return also skips the pauses that would have followed, so a lost target byte
    // returns at once.
    if (!SendByte(slvaddr)) return false;
    master_.Timing().LongDelay26();
    if (!SendByte(subaddr)) return false;
    // Only a zero return from the direct read of cnt bytes at 0x74 counts as success.
    master_.Timing().LongDelay201();
    return port_.IicReadDirect(kDevice, cnt) == 0;
}

bool PlqDebugCommands::SingleWrite(uint8_t slvaddr, uint8_t subaddr, uint8_t IicData) {
    if (!SendByte(slvaddr)) return false;
    // A write spaces its bytes by 101 long delays each, where a read waits 26 and then 201.
    master_.Timing().LongDelay101();
    if (!SendByte(subaddr)) return false;
    master_.Timing().LongDelay101();
    return SendByte(IicData);
}

bool PlqDebugCommands::AddSubSingleWrite(uint8_t slvaddr, uint8_t subaddr, uint8_t IicData) {
    // Sends exactly what SingleWrite sends, with the same pauses.
    return SingleWrite(slvaddr, subaddr, IicData);
}

}  // namespace probe
