#pragma once
// The KSX7310's and KSX7320's in-system programming registers: the control
// slave's and the address slave's registers as the MCU answers them in ISP
// mode, the codes written to the ISP control register, the engine's
// commands, and the bits the units wait on. Standard library only: flashpen's
// KSX7310 engine speaks the same registers.

#include <cstdint>

namespace vex::mcu_isp {

// The control slave.
constexpr uint8_t kControl = 0x90;        // ISP control: a select code below; busy bits when read
constexpr uint8_t kPageErase = 0x91;      // erase page | kStartErase
constexpr uint8_t kPageDataPort = 0x94;   // a page's 256 data bytes
constexpr uint8_t kLinkCheckClear = 0x36;  // 0x00 right after entering ISP mode in the link check
constexpr uint8_t kFinish = 0x39;         // kFinishCommand: the 7320's leave on the port, the writer's finish
constexpr uint8_t kEngine = 0xA2;         // a command below starts the CRC and checksum engine
constexpr uint8_t kResultLow = 0xA3;      // 7310: the CRC-8; 7320: the result's low byte
constexpr uint8_t kResultHigh = 0xA4;     // 7320: the result's high byte
constexpr uint8_t kBank0SumHigh = 0xA0;   // 7310: bank 0's byte sum, high then low
constexpr uint8_t kBank0SumLow = 0xA1;
constexpr uint8_t kBank1SumHigh = 0x92;   // 7310: bank 1's byte sum, high then low
constexpr uint8_t kWriterKey = 0xAC;      // the 1-to-4 writer's entry key
constexpr uint8_t kWriterData = 0x00;     // the writer's data port
constexpr uint8_t kFinishCommand = 0x02;

// The address slave.
constexpr uint8_t kPageAddress = 0x92;  // page number and 0x00; the range start [0, 0]
constexpr uint8_t kRangeEnd = 0xA0;     // TrueSize - 1, high byte then low
constexpr uint8_t kWriterArm = 0x68;
constexpr uint8_t kWriterFinish = 0x48;
constexpr uint8_t kWriterBank0Page = 0xA0;  // in writer mode: the page of writer bank 0, of bank 1 at 0xA1

// Written to kControl.
constexpr uint8_t kSelectBank0 = 0x40;     // enters ISP mode with bank 0 selected
constexpr uint8_t kSelectBank1 = 0x44;     // the 7320's bank 1
constexpr uint8_t kSelectExtend = 0x60;    // the extend bank
constexpr uint8_t kSelectExtendErase = 0x42;  // the 7320's extend bank for a page erase
constexpr uint8_t kMassErase = 0xC0;
constexpr uint8_t kLeaveIsp = 0x00;

// Read from kControl, kPageErase and kEngine.
constexpr uint8_t kMassEraseBusy = 0x80;
constexpr uint8_t kPageProgramBusy = 0x10;
constexpr uint8_t kRangeBusy = 0x08;
constexpr uint8_t kInIspMode = 0x40;
constexpr uint8_t kStartErase = 0x80;   // also set while the page erase runs
constexpr uint8_t kEngineBusy = 0x80;
constexpr uint8_t kEngineDone = 0x40;   // ends the wait early

// Engine commands.
constexpr uint8_t kCrc7310 = 0x80;
constexpr uint8_t kCrc7320 = 0xA0;
constexpr uint8_t kCrc7320Bank1 = 0xB0;
constexpr uint8_t kSum7320 = 0x80;
constexpr uint8_t kSum7320Bank1 = 0x90;

}  // namespace vex::mcu_isp
