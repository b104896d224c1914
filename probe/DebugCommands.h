#pragma once
// The two MCU debug protocols of the register debug windows, with their
// pauses, built in the masters' write buffer:
// - the KSX7310's command frames at 0xA0 (on Iic2): Stop [00 99], Loop
//   [00 88], a read command [00 c 00 s] answered at sub-address 0x0A, and a
//   write command [00 c 01 s d], each followed by 201 long delays;
// - the PLQ830/PLQ840 port at 0x74/0x75 (on PLQ830Iic2), one byte per
//   transaction: Stop 0x88, Loop 0x80, ReadOneByte, SingleWrite and
//   AddSubSingleWrite.
// A read tells whether it went through: a transfer the MCU did not
// acknowledge, or a port read that failed, gives no value (the read buffer
// keeps what it held, which is no register's value). Writes are sent
// without looking at the acknowledges.

#include <cstdint>
#include <optional>

namespace probe {

class Iic;
class Iic2;
class PLQ830Iic2;

class Ksx7310DebugCommands {
public:
    static constexpr uint8_t kDevice = 0xA0;
    static constexpr uint8_t kResultSubAddress = 0x0A;

    explicit Ksx7310DebugCommands(Iic2& master);

    void Stop();
    void Loop();
    // The read command, 201 long delays, the result read: the byte read;
    // nullopt when the command or the result read failed.
    std::optional<uint8_t> ReadRegister(uint8_t itemCode, uint8_t subAddress);
    // The write command and 201 long delays.
    void WriteRegister(uint8_t itemCode, uint8_t subAddress, uint8_t data);

private:
    // True when the command's last byte was acknowledged.
    bool Send(int count);
    Iic2& master_;
};

class PlqDebugCommands {
public:
    static constexpr uint8_t kDevice = 0x74;

    PlqDebugCommands(Iic2& master, PLQ830Iic2& port);

    void Stop();
    void Loop();
    // Target, 26 long delays, sub-address, 201 long delays, then a read of
    // cnt bytes into the read buffer. False when the target or sub-address
    // was not acknowledged or a port read failed (the read's own address
    // acknowledge is not looked at).
    bool ReadOneByte(uint8_t slvaddr, uint8_t subaddr, int cnt);
    // Target, 101 long delays, sub-address, 101 long delays, data; no pause
    // after the data.
    void SingleWrite(uint8_t slvaddr, uint8_t subaddr, uint8_t IicData);
    void AddSubSingleWrite(uint8_t slvaddr, uint8_t subaddr, uint8_t IicData);

private:
    // True when the byte was acknowledged.
    bool SendByte(uint8_t byte);
    Iic2& master_;
    PLQ830Iic2& port_;
};

}  // namespace probe
