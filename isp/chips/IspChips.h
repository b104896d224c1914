#pragma once
// The ISP chips the programmer talks to, one description each: the scaler's
// serial-flash programmer and the two board MCUs, KSX7310 and KSX7320 (the
// KSX7310 also as flashpen's target). Slave pairs, bank layout, select codes,
// engine commands, poll bounds and waits live here and nowhere else; the
// protocols read them from these rows, and where a chip's protocol differs
// between the printer port and the USB bridge the row holds a value for
// each (PerLink). Standard library only: the flash writer links it too.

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

// A value of a chip's protocol that differs with the link the transfers
// take: the printer-port master's and the USB bridge's.
template <class T>
struct PerLink {
    T port;
    T bridge;
};

// One register write of a step: value to reg of the control slave.
struct ControlWrite {
    uint8_t reg;
    uint8_t value;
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
    // The protection put back at the end of a run: tried this many times in
    // all, this pause apart, while the programmer does not answer (the
    // scaler restarting after the restart register).
    int protectTries;
    uint32_t protectPauseMs;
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
    // IspBusyWait after each page number and each page's data: the bridge,
    // which reports no acknowledge, is paced instead.
    PerLink<int> pagePause;
    uint8_t finish;  // A: 0x00 ends writer mode
};

// The two-chip 1-to-4 writer of the KSX7320: each chip in its normal ISP mode.
struct Ksx7320WriterRow {
    IspSlavePair m1;
    IspSlavePair m2;
    uint8_t imageSelect[2];  // kControl for image A, image B
    int paramPauses;         // after the parameter page: this many IspBusyWait of paramPause
    int paramPause;
    // The writer runs: over the bridge only M1's control slave is reached,
    // so the writer refuses to start there and chip M2's link check goes
    // through M1's.
    PerLink<bool> runs;
};

// The pauses of a writer run (IspBusyWait counts) between its steps.
struct WriterRunWaits {
    int afterEntry;     // after entering ISP (or writer) mode
    int afterErase;     // after the writer's erase
    int afterBankFill;  // after a target bank went into the images
    int betweenImages;  // after image A's program, three times; after image B, twice
};

enum class McuChip { Ksx7310, Ksx7320 };

struct McuIspChipRow {
    McuChip chip;  // what McuIspChipRowOf finds the row by
    const char* name;
    IspSlavePair slaves;  // before a run chooses its pair
    // The pairs a run may choose ("ISP Address" items in the window's order).
    std::span<const IspSlavePair> slaveChoices;
    std::span<const McuBankRow> banks;
    int extendBank;
    int logLines;  // lines of the window's run log
    // Checks come as two bytes (CRC-16, word sums), else one (CRC-8).
    bool twoByteChecks;
    // The link check enters ISP mode with this code to kControl and takes
    // the chip as in ISP mode when it reads exactly that code back, or with
    // checkAnyModeBit any byte with kInIspMode.
    PerLink<uint8_t> checkSelect;
    PerLink<bool> checkAnyModeBit;
    // BusyWait after each write that enters ISP mode: the link check's two
    // and the "Verify Checksum" read-back's entry.
    PerLink<int> entryPause;
    // The engine's wait ends early on kEngineDone.
    PerLink<bool> engineEarlyEnd;
    // How the chip leaves ISP mode.
    PerLink<ControlWrite> leave;
    // A page-erased extend bank is programmed only over its erased KB.
    PerLink<bool> extendPagesWithinErase;
    // BusyWait after each bank page sent as a request that waits for itself
    // (the bridge's flash-page request; the printer port polls the chip).
    int requestPagePause;
    // Polls: the page-busy wait's re-reads, every other poll's.
    int pageBusyRereads;
    int pollRereads;
    // The KSX7310's sum read: the IspBusyWait count its settle is made of
    // (how many, per edition and link: Ksx7310Edition), and the seconds
    // between its leave and its new entry.
    int sumPause;
    int sumLeaveSeconds;
    const Ksx7310WriterRow* writer7310;  // null: none
    const Ksx7320WriterRow* writer7320;
    WriterRunWaits writerWaits;
};

const McuIspChipRow& McuIspChipRowOf(McuChip chip);

}  // namespace firmware
