#pragma once
// The two MCU debug protocols of the register debug windows, with their
// pauses, built in the masters' write buffer:
// - the KSX7310's command frames at 0xA0 (on Iic2): Stop [00 99], Loop
//   [00 88], a read command [00 c 00 s] answered at sub-address 0x0A, and a
//   write command [00 c 01 s d], each followed by 201 long delays;
// - the PLQ830/PLQ840 port at 0x74/0x75 (on PLQ830Iic2), one byte per
//   transaction: Stop 0x88, Loop 0x80, ReadOneByte, SingleWrite and
//   AddSubSingleWrite.
// A command is delivered when the MCU acknowledged every byte and no port
// read failed. Each command tells whether it was, and stops at its first
// transfer that was not: a read then gives no value (the read buffer keeps
// what it held, which is no register's value), and the PLQ's later bytes
// are not sent, so the part never takes a sub-address or value in the
// place of a target or sub-address it lost.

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

    // Each true when delivered.
    bool Stop();
    bool Loop();
    // The read command, 201 long delays, the result read: the byte read;
    // nullopt when the command (then no result is read) or the result read
    // failed.
    std::optional<uint8_t> ReadRegister(uint8_t itemCode, uint8_t subAddress);
    // The write command and 201 long delays; true when delivered.
    bool WriteRegister(uint8_t itemCode, uint8_t subAddress, uint8_t data);

private:
    // The command in the write buffer, then 201 long delays; true when
    // delivered.
    bool Send(int count);
    Iic2& master_;
};

class PlqDebugCommands {
public:
    static constexpr uint8_t kDevice = 0x74;

    PlqDebugCommands(Iic2& master, PLQ830Iic2& port);

    // The byte, then 201 long delays; each true when delivered.
    bool Stop();
    bool Loop();
    // Target, 26 long delays, sub-address, 201 long delays, then a read of
    // cnt bytes into the read buffer. False when the target or sub-address
    // was not delivered (nothing is sent after it) or a port read failed
    // (the read's own address acknowledge is not looked at).
    bool ReadOneByte(uint8_t slvaddr, uint8_t subaddr, int cnt);
    // Target, 101 long delays, sub-address, 101 long delays, data; no pause
    // after the data. False at the first byte not delivered, with nothing
    // sent after it.
    bool SingleWrite(uint8_t slvaddr, uint8_t subaddr, uint8_t IicData);
    bool AddSubSingleWrite(uint8_t slvaddr, uint8_t subaddr, uint8_t IicData);

private:
    // The byte in its own transaction; true when delivered.
    bool SendByte(uint8_t byte);
    Iic2& master_;
    PLQ830Iic2& port_;
};

}  // namespace probe
