#pragma once
// The KSX6690 scaler's serial-flash programmer: 256 banks of 64 KB of
// serial flash behind the control slave (0x94) and the address slave (0x96).
//
// Control registers:
//   0x6F  bit 7 ISP mode (written 0: leaves it), bit 6 auto-increment
//         programming; written bit 5 programs the page just sent, bit 2
//         starts the CRC. Reads bit 5 while the page programs, bit 4 when
//         the next page may come, bit 2 while the CRC runs, bit 1 when it is
//         ready; bits 5-0 are never stored.
//   0x60  a code with bit 0 set runs the flash opcode in 0x61; bit 0 reads
//         1 while the flash is busy
//   0x61  opcode: 0x01 write status (from 0x64), 0xC7 chip erase, 0xD8
//         erase the 64 KB block of the start address, 0x04 write disable
//   0x6D  page opcode: the flash takes 0x02 (brand 0), or 0xAF with 0x6F
//         bit 6 (brand 1); a page under another opcode is not programmed
//   0x70  page data port;  0x75  the CRC-8
// Address registers: 0x64-0x66 start address (bank, high, low), where the
// next page goes (pages advance it by 256) and where the CRC and block
// erase start; 0x72-0x74 the CRC's end address. 0x92 is taken and ignored.
// The flash is protected while its status AND 0x1C is not 0: erases and
// pages are then ignored. 0xEE <- 0x06 restarts the scaler's firmware: ISP
// mode ends, and writes to the flash's status register are ignored until a
// write of 0x6F sets it again. A restart may take time on a clock, in which
// neither slave answers (SetRestartTime; none at first).

#include <cstdint>
#include <vector>

#include "board/IspChip.h"

namespace platform {
class Clock;
}

namespace board {

class SerialFlashProgrammer : public IspChip {
public:
    static constexpr uint8_t kMode = 0x6F;
    static constexpr uint8_t kCommand = 0x60;
    static constexpr uint8_t kOpcode = 0x61;
    static constexpr uint8_t kData = 0x64;
    static constexpr uint8_t kPageOpcode = 0x6D;
    static constexpr uint8_t kDataPort = 0x70;
    static constexpr uint8_t kCrc = 0x75;
    static constexpr uint8_t kRestart = 0xEE;

    // brand 0: page opcode 0x02; brand 1: 0xAF in auto-increment mode. The
    // flash starts protected.
    explicit SerialFlashProgrammer(int brand = 0);

    bool IsDataPort(uint8_t reg) const override { return reg == kDataPort; }
    void ControlWritten(uint8_t reg, uint8_t value) override;
    uint8_t ControlRead(uint8_t reg, bool first) override;
    void AddressWritten(uint8_t reg) override;

    bool InIspMode() const override { return (Regs()[kMode] & 0x80) != 0; }
    bool Answers() const override;
    // After each restart the scaler answers nothing for ms on the clock.
    // nullptr or 0: it answers at once.
    void SetRestartTime(platform::Clock* clock, uint32_t ms);
    int Brand() const { return brand_; }
    uint8_t Status() const { return status_; }
    void SetStatus(uint8_t status) { status_ = status; }
    bool Protected() const { return (status_ & 0x1C) != 0; }
    // The flash opcodes run, in order.
    const std::vector<uint8_t>& Opcodes() const { return opcodes_; }

    // Busy bits: 0x60 bit 0, 0x6F bit 5, 0x6F bit 4 (reads 0 while "busy"),
    // 0x6F bit 2 (bit 1 comes when it ends).
    BusyCounter flashBusy, pageBusy, notReady, crcBusy;

protected:
    void PageReceived(const std::vector<uint8_t>& page) override;

private:
    void RunOpcode(uint8_t opcode);
    void ProgramPendingPage();
    void StartCrc();

    int brand_;
    uint8_t status_;
    uint32_t pageAddress_ = 0;
    std::vector<uint8_t> pending_;
    bool crcDone_ = false;
    std::vector<uint8_t> opcodes_;
    platform::Clock* restartClock_ = nullptr;
    uint32_t restartMs_ = 0;
    bool restarting_ = false;
    uint32_t restartTick_ = 0;
};

}  // namespace board
