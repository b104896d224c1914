#pragma once
// The scaler's SDRAM interface as the phase search reaches it: register 0xA0
// selects the page of registers 0xA1 to 0xFF; the timing registers are on
// page 4, the frame buffer's Vivaflow, overdrive start and CRC capture on
// page 3, the memory clock's divider on page 1. A few registers below 0xA0
// take part without a page.

#include <cstdint>

namespace vex::sdram {

constexpr uint8_t kPageSelect = 0xA0;
constexpr uint8_t kClockPage = 1;
constexpr uint8_t kBufferPage = 3;
constexpr uint8_t kTimingPage = 4;

// Page 4: the interface's timing.
constexpr uint8_t kControl1 = 0xA2;    // "SDR_CTRL1"
constexpr uint8_t kApply = 0xA4;       // kApplyStart before the wait on kStatus, kApplyEnd after
constexpr uint8_t kMemType = 0xA5;     // "SDR_MEM_TYPE": type code + CAS latency
constexpr uint8_t kRegisterB0 = 0xB0;  // 0x44 with Vivaflow
constexpr uint8_t kRtcWrite = 0xB1;    // "RTC_WR": 0x88 enables, 0x00 disables
constexpr uint8_t kStatus = 0xB5;      // bit 0: busy taking the timing over
constexpr uint8_t kAddressHigh = 0xB8;  // memory access port: row >> 5
constexpr uint8_t kAddressLow = 0xB9;   // (row & 0x1F) x 8 + bank x 2 + 1
constexpr uint8_t kAddressColumn = 0xBA;
constexpr uint8_t kPortIndex = 0xBB;   // buffer index, and the commands kPortWrite, kPortRead
constexpr uint8_t kPortData = 0xBC;
constexpr uint8_t kClockDelay = 0xC0;  // "SDR_CLK_DELAY": bit 3 invert, bits 2-0 delay
constexpr uint8_t kDataDelay0 = 0xC1;  // "SDR_DATA_DELAY_0" .. _3 at 0xC1-0xC4
constexpr uint8_t kApplyStart = 0x93;
constexpr uint8_t kApplyEnd = 0x83;
constexpr uint8_t kPortWrite = 0x80;
constexpr uint8_t kPortRead = 0xA0;

// Page 3: the frame buffer.
constexpr uint8_t kBufferMode = 0xA1;       // 0 in memory tests; 0x46 - bits (4-6) in CRC captures
// kBufferMode's overdrive settings of the manual window's "OD test".
constexpr uint8_t kOdWithCompression = 0xD8;
constexpr uint8_t kOdSixBits = 0xC8;         // without compression
constexpr uint8_t kOdFourBits = 0xCA;        // without compression
constexpr uint8_t kOdOff = 0x00;
constexpr uint8_t kCompareModeBit = 0x20;    // kBufferMode: the compression's comparison
constexpr uint8_t kCompareControlBit = 0x10;  // kVivaflowControl: the same
constexpr uint8_t kVivaflowControl = 0xA2;
constexpr uint8_t kVivaflowStart = 0xB6;    // write 1; read: bit 2 BUF_W overflow, bit 5 BUF_R underflow
constexpr uint8_t kFifoStatus = 0xB7;       // 0x22 overflow, 0x11 underflow
constexpr uint8_t kVivaflowHalfLength = 0xC0;  // and 0xC1
constexpr uint8_t kVivaflowNumberHigh = 0xC2;
constexpr uint8_t kVivaflowNumberLow = 0xC3;
constexpr uint8_t kVivaflowLength = 0xC4;
constexpr uint8_t kVivaflowRemain = 0xC5;
constexpr uint8_t kOdStartRow = 0xC6;       // row >> 5
constexpr uint8_t kOdStartRowBank = 0xC7;   // row x 8 + bank x 2 + 1
constexpr uint8_t kOdStartColumn = 0xC8;
constexpr uint8_t kCrcTest = 0xC9;          // the freeze commands' register; 0x10 during a capture
constexpr uint8_t kCrcCapture = 0xF2;       // 0x81 to capture, 0x80 after
constexpr uint8_t kCrcRead = 0xF3;          // three reads give the three CRC bytes
// The overdrive and compression parameters, written in this order.
struct RegisterValue {
    uint8_t reg;
    uint8_t value;
};
constexpr RegisterValue kOdCompressionParameters[] = {{0xA4, 0x80}, {0xA7, 0x03}, {0xA8, 0x48},
                                                      {0xA5, 0x00}, {0xA6, 0x9E}, {0xB1, 0x3F}};

// Page 1: the memory clock's divider.
constexpr uint8_t kClockM = 0xC8;  // M - 2
constexpr uint8_t kClockN = 0xC9;  // N - 2
constexpr uint8_t kClockSetup0 = 0xCD;
constexpr uint8_t kClockSetup1 = 0xCE;
constexpr uint8_t kClockSetup2 = 0xCF;

// Without a page.
constexpr uint8_t kTestPattern = 0x10;    // bit 7: random pattern during a capture
constexpr uint8_t kDisplayControl = 0x28;  // 0x2F during a memory test, 0x0F after
constexpr uint8_t kCaptureReset = 0x6B;
constexpr uint8_t kMemoryTestIndex = 0x6C;
constexpr uint8_t kMemoryTestData = 0x6D;

}  // namespace vex::sdram
