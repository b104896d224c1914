#pragma once
// The board MCU's debug slave at SlaveAddress: the command sub-addresses
// through which the PC reaches the scaler's registers and the devices on the
// MCU's own bus. Each command is a write of [slave, sub-address, data]; the
// byte a fetch command got is read back at kFetchedByte.

#include <cstdint>

namespace vex::debug_slave {

constexpr uint8_t kRegisterValue = 0x00;   // write: value for the register set by kRegisterIndex
constexpr uint8_t kRegisterIndex = 0x01;   // write: the register the next value goes to; the device of a device read
constexpr uint8_t kDeviceSelect = 0x02;    // write: the device of a device write
constexpr uint8_t kBridgeDeviceValue = 0x03;  // write: a device write's value as bridge requests send it
constexpr uint8_t kDeviceOffset = 0x04;    // write: a device write's offset; performs the write
constexpr uint8_t kDeviceValue = 0x06;     // write: a device write's value
constexpr uint8_t kFetchRegister = 0x41;   // write: the scaler register to fetch
constexpr uint8_t kFetchDevice = 0x44;     // write: the device offset to fetch
constexpr uint8_t kHalt = 0x80;            // write: 1 halts the MCU's program, 0 lets it run
constexpr uint8_t kFetchedByte = 0x08;     // read: the byte the last fetch got
// The identification read and the timing controller's reader take the
// fetched byte here; the timing panel's quick reads at kQuickFetchedByte.
constexpr uint8_t kFetchedByteAtZero = 0x00;
constexpr uint8_t kQuickFetchedByte = 0x01;

}  // namespace vex::debug_slave
