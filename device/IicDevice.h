#pragma once
// The IIC Device tab's bus sequences on a device other than the scaler, free
// of widgets: reads and writes of its bytes 0 .. end through the MCU's debug
// slave (device commands, MCU frames over RS-232, or bridge requests), or,
// in one of the MCU's direct modes, straight on the PC's bus; one byte
// written from the grid; and the MCU's control slave put into a direct mode
// and back. Each holds the bus for its run.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "device/BoardBus.h"

namespace platform {
class Clock;
}

namespace vex {

// The MCU's control slave and its direct modes: a mode is entered by
// setting its bit in its register; mode 1 ends by clearing the bit, mode 2
// by the reset command.
namespace control_slave {
constexpr uint8_t kAddress = 0x94;
constexpr uint8_t kModeOneRegister = 0x90;
constexpr uint8_t kModeOneBit = 0x40;
constexpr uint8_t kModeTwoRegister = 0x6F;
constexpr uint8_t kModeTwoBit = 0x80;
constexpr uint8_t kResetRegister = 0xEE;
constexpr uint8_t kResetCommand = 0x02;
}  // namespace control_slave

using DeviceImage = std::array<uint8_t, 256>;

// The halts before a device read: three, each with its settling time,
// unless the link's requests need none.
void HaltBeforeDeviceRead(BoardBus bus);

// Bytes 0 .. end of DeviceAddress through the MCU into image: over frames
// whole rows of 16 (rowArrived after each; a row whose reply was not whole
// is left as it was), otherwise each byte at its offset. False when a
// transfer failed: the caller takes none of it.
bool ReadDeviceThroughMcu(BoardBus bus, DeviceImage& image, const std::function<void(int row)>& rowArrived);
// Bytes 0 .. end of the device on the PC's bus into image. A read over the
// printer port skips the control slave's protectedOffset (it would disturb
// the slave) and shows 00 there.
bool ReadDeviceDirect(BoardBus bus, uint8_t device, int end, uint8_t protectedOffset, DeviceImage& image);

// What a write of the tab left: failure is nothing when every byte went out
// and reads back as written; otherwise what failed, naming the first offset
// that differs with both values (empty when there is nothing to tell beyond
// the status: the link reported a transfer as failed). readBack: the device
// was read back after the write, and the caller's image holds what it read
// (as Read takes it: over frames whole rows). Every read-back after a write
// is tried again while it fails or differs, within the write-cycle bound
// (platform/WriteCycleWait.h): a part still storing, or an MCU still
// writing it (which hands back the byte it fetched before), is waited for,
// and a part that is ready at once is read once. Through the MCU the write
// first fetches one byte of the device, so the MCU's previous fetch is
// known: a read-back whose first byte equals it (or any, when that fetch
// failed) and reads as written at once is read again after the write cycle.
// partAnswered: every byte read back is the part's own answer (read on the
// printer port, where the part acknowledged the read), so an FF is what it
// holds; over the bridge and through the MCU an FF may be a read nobody
// answered.
struct DeviceWrite {
    std::optional<std::string> failure;
    bool readBack = false;
    bool partAnswered = false;
};

// Bytes 0 .. DeviceEnd of image to DeviceAddress through the MCU, then read
// back into held.
DeviceWrite WriteDeviceThroughMcu(BoardBus bus, platform::Clock& clock, const DeviceImage& image, DeviceImage& held);
// Bytes 0 .. end of image to the device on the PC's bus. Any device but the
// control slave may be a page-write EEPROM: it gets them in pieces of 8
// bytes from offsets that are multiples of 8, so none crosses a page, each
// waited out (polled on the printer port; over the bridge, which reports no
// acknowledge, read back until it comes as written), then the range is read
// back into held. The control slave (whose registers act on being written,
// so they are not read back) takes any length on the printer port and
// pieces over the bridge, skipping protectedOffset.
DeviceWrite WriteDeviceDirect(BoardBus bus, platform::Clock& clock, uint8_t device, int end, uint8_t protectedOffset,
                              const DeviceImage& image, DeviceImage& held);

// One byte typed into the grid, to DeviceAddress: a write frame over
// RS-232; in a direct mode the device's own write (its write cycle waited
// out on the printer port when it may be an EEPROM, not the control slave
// at controlSlave); else through the MCU. Then read back the same way (not
// from the control slave), as a DeviceWrite's read-back is: held is what
// the device holds at offset. failure and partAnswered as for
// DeviceWrite; the write cycle not over in time fails it too. Through the
// MCU the byte at offset is fetched before the write (its previous fetch).
struct ByteWrite {
    std::optional<std::string> failure;
    std::optional<uint8_t> held;
    bool partAnswered = false;
};
ByteWrite WriteDeviceByte(BoardBus bus, platform::Clock& clock, bool direct, uint8_t controlSlave, uint8_t offset,
                          uint8_t value);

// The control slave at its address put into direct mode 1 or 2, and the mode
// in force left: mode 1's register read and written back without its bit
// (nothing written when the read failed), any other mode reset. False when
// the link reports a transfer as failed: the mode did not change.
bool SetDirectMode(BoardBus bus, uint8_t controlSlave, int mode);
bool ClearDirectMode(BoardBus bus, uint8_t controlSlave, int mode);

// "Send Data": the message [device, sub-address, data...] written and left
// open, then after kSendDataWaitMs the kSendDataReply bytes read at the
// device and sub-address; nothing when the link reports a transfer as
// failed (the bytes would be no reply).
inline constexpr int kSendDataReply = 8;
inline constexpr uint32_t kSendDataWaitMs = 80;
std::optional<std::array<uint8_t, kSendDataReply>> SendAndReadBack(BoardBus bus, std::span<const uint8_t> message);

}  // namespace vex
