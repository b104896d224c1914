#include "probe/DebugCommands.h"

#include "probe/PLQ830Iic2.h"
#include "probe/port/Iic2.h"
#include "probe/port/IicDelay.h"

namespace probe {

Ksx7310DebugCommands::Ksx7310DebugCommands(Iic2& master) : master_(master) {}

bool Ksx7310DebugCommands::Send(int count) {
    const bool delivered = master_.IicWrite(count, Iic2::kStartAndStop) == 0;
    master_.Timing().LongDelay201();
    return delivered;
}

void Ksx7310DebugCommands::Stop() {
    auto& buf = master_.IicWriteBuf;
    buf[0] = kDevice;
    buf[1] = 0x00;
    buf[2] = 0x99;
    Send(3);
}

void Ksx7310DebugCommands::Loop() {
    auto& buf = master_.IicWriteBuf;
    buf[0] = kDevice;
    buf[1] = 0x00;
    buf[2] = 0x88;
    Send(3);
}

std::optional<uint8_t> Ksx7310DebugCommands::ReadRegister(uint8_t itemCode, uint8_t subAddress) {
    auto& buf = master_.IicWriteBuf;
    buf[0] = kDevice;
    buf[1] = 0x00;
    buf[2] = itemCode;
    buf[3] = 0x00;
    buf[4] = subAddress;
    // Without the command the MCU answers with an earlier register's latch.
    const bool latched = Send(5);
    buf[0] = kDevice;
    buf[1] = 0x00;
    buf[2] = kResultSubAddress;
    const bool read = master_.IicRead(static_cast<uint8_t>(buf[0]), static_cast<uint8_t>(buf[2]), 1) == 0;
    if (!latched || !read) return std::nullopt;
    return static_cast<uint8_t>(master_.IicReadBuf[0]);
}

void Ksx7310DebugCommands::WriteRegister(uint8_t itemCode, uint8_t subAddress, uint8_t data) {
    auto& buf = master_.IicWriteBuf;
    buf[0] = kDevice;
    buf[1] = 0x00;
    buf[2] = itemCode;
    buf[3] = 0x01;
    buf[4] = subAddress;
    buf[5] = data;
    Send(6);
}

PlqDebugCommands::PlqDebugCommands(Iic2& master, PLQ830Iic2& port) : master_(master), port_(port) {}

bool PlqDebugCommands::SendByte(uint8_t byte) {
    master_.IicWriteBuf[0] = kDevice;
    master_.IicWriteBuf[1] = byte;
    return port_.IicWrite(2, Iic2::kStartAndStop) == 0;
}

void PlqDebugCommands::Stop() {
    SendByte(0x88);
    master_.Timing().LongDelay201();
}

void PlqDebugCommands::Loop() {
    SendByte(0x80);
    master_.Timing().LongDelay201();
}

bool PlqDebugCommands::ReadOneByte(uint8_t slvaddr, uint8_t subaddr, int cnt) {
    const bool target = SendByte(slvaddr);
    master_.Timing().LongDelay26();
    const bool sub = SendByte(subaddr);
    master_.Timing().LongDelay201();
    const bool read = port_.IicReadDirect(kDevice, cnt) == 0;
    return target && sub && read;
}

void PlqDebugCommands::SingleWrite(uint8_t slvaddr, uint8_t subaddr, uint8_t IicData) {
    SendByte(slvaddr);
    master_.Timing().LongDelay101();
    SendByte(subaddr);
    master_.Timing().LongDelay101();
    SendByte(IicData);
}

void PlqDebugCommands::AddSubSingleWrite(uint8_t slvaddr, uint8_t subaddr, uint8_t IicData) {
    SingleWrite(slvaddr, subaddr, IicData);
}

}  // namespace probe
