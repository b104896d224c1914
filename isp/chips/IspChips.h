#pragma once
// The ISP chips the programmer talks to, one description each: the scaler's
// serial-flash programmer and the two board MCUs, KSX7310 and KSX7320 (the
// KSX7310 also as flashpen's target). Slave pairs, bank layout, select codes,
// engine commands, poll bounds and waits live here and nowhere else; the
// protocols read them from these rows. Standard library only: the flash
// writer links it too.

#include <cstdint>
#include <span>

#include "isp/chips/McuIspRegisters.h"

namespace firmware {

// The two slaves of a chip in ISP mode, 8-bit addresses with the read bit
// clear: the control slave (mode, erase, page data, check engine) and the
// address slave (page address, check range).
struct IspSlavePair {
    uint8_t control = 0x94;
    uint8_t address = 0x96;
};

// ---- The scaler's serial-flash programmer ----

struct SerialFlashChipRow {
    IspSlavePair slaves;
    // The bridge's flash-page request addresses this sub-address of the
    // address slave; each page record carries the data port after the slave.
    uint8_t pageSubAddress;
    uint8_t dataPort;
    // Re-reads of the bounded waits: the flash's busy bit, a mode bit, the
    // chip erase.
    int busyRereads;
    int bitWaitRereads;
    int chipEraseRereads;
    // The pause between re-reads that have one, and the settle after the
    // first status read of the P-flash entry and leave.
    uint32_t pauseMs;
    uint32_t settleMs;
};

const SerialFlashChipRow& SerialFlashChip();

// ---- The board MCUs ----

// One bank of an MCU's flash as the protocol addresses it.
struct McuBankRow {
    uint32_t size;        // bytes; the extend bank's most
    bool extend;          // 1 to 32 KB, its size chosen in the window
    uint8_t select;       // to kControl before programming or checking it
    uint8_t eraseSelect;  // to kControl before its page erase
    int firstErasePage;   // its first 1 KB erase page
    int erasePages;       // its erase pages; the extend bank's are its KB
    uint8_t crcCommand;   // to kEngine for the CRC
    // The sum: an engine command, or (0) read from sumRegister and the one
    // after it once the chip has left and entered ISP mode again.
    uint8_t sumCommand;
    uint8_t sumRegister;
};

// The 1-to-4 writer mode of the KSX7310 writer MCU.
struct Ksx7310WriterRow {
    uint8_t keyRegister;      // C: the two-byte entry key
    int keyTries;             // the port handshake's tries; the bridge's key bursts
    int keyBurstPause;        // IspBusyWait after the bridge's key bursts
    uint8_t eraseArm;         // A: 0x00 arms the writer erase
    uint8_t dataPort;         // C: 0x00 erases, then takes the page data
    uint8_t pageRegister[2];  // A: the page number of writer bank 0 (image A), 1 (image B)
    int usbPagePause;         // IspBusyWait after each bridge write of a writer page
    uint8_t finish;           // A: 0x00 ends writer mode
};

// The two-chip 1-to-4 writer of the KSX7320: each chip in its normal ISP mode.
struct Ksx7320WriterRow {
    IspSlavePair m1;
    IspSlavePair m2;
    uint8_t imageSelect[2];  // kControl for image A, image B
    int paramPauses;         // after the parameter page: this many IspBusyWait of paramPause
    int paramPause;
};

// The pauses of a writer run (IspBusyWait counts) between its steps.
struct WriterRunWaits {
    int afterEntry;      // after entering ISP (or writer) mode
    int afterErase;      // after the writer's erase
    int afterBankFill;   // after a target bank went into the images
    int betweenImages;   // after image A's program, three times; after image B, twice
};

struct McuIspChipRow {
    const char* name;
    IspSlavePair slaves;  // before a run chooses its pair
    // The pairs a run may choose ("ISP Address" items in the window's order).
    std::span<const IspSlavePair> slaveChoices;
    std::span<const McuBankRow> banks;
    int extendBank;
    int logLines;  // lines of the window's run log
    // The port's link check takes any byte with kInIspMode, else exactly kSelectBank0.
    bool linkAnyModeBit;
    // Checks come as two bytes (CRC-16, word sums), else one (CRC-8).
    bool twoByteChecks;
    // The engine's early end on kEngineDone also over the bridge.
    bool earlyEndOverUsb;
    // Pages of a bank sent over the bridge: a BusyWait of 1 after each.
    bool pauseAfterUsbPage;
    // Polls: the page-busy wait's re-reads, every other poll's.
    int pageBusyRereads;
    int pollRereads;
    // The bridge's link check: BusyWait after each of its two writes.
    int usbCheckPause;
    // The KSX7310's sum read: IspBusyWait before the leave on the port, a
    // sleep before it on the bridge, the seconds between leave and entry.
    int sumPortPause;
    uint32_t sumUsbSleepMs;
    int sumLeaveSeconds;
    const Ksx7310WriterRow* writer7310;  // null: none
    const Ksx7320WriterRow* writer7320;
    WriterRunWaits writerWaits;
};

enum class McuChip { Ksx7310, Ksx7320 };

const McuIspChipRow& McuIspChipRowOf(McuChip chip);

}  // namespace firmware
