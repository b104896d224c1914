#pragma once
// The register bench's own bus sequences on the scaler's registers, free of
// widgets: a register written or read back from the grid, a whole register
// page read, the bit editor's write. Over a link that speaks frames (RS-232)
// these go as MCU frames, as the bench has always sent them there; over the
// other links as the debug slave's commands. Each holds the bus for its run.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "device/BoardBus.h"

namespace vex {

using PageImage = std::array<uint8_t, 256>;

// The write to the timing controller's index port that a write or read of
// its data port needs first.
struct IndexSelect {
    uint8_t indexPort = 0;
    uint8_t index = 0;
};

// One register written from the grid (after the index, when given). False
// when the link reports that a write did not go through (over frames: the
// port could not be opened or written).
bool WriteGridRegister(BoardBus bus, uint8_t reg, uint8_t value, std::optional<IndexSelect> index);

// One register read back into the grid (after the index, when given): the
// byte the chip gave (over frames the reply's byte), or no byte when the
// reply is not taken (takeReply false, over frames only); failed when a
// transfer did not go through or the reply was incomplete, and then no byte.
struct GridReadBack {
    bool failed = false;
    std::optional<uint8_t> value;
};
GridReadBack ReadGridRegister(BoardBus bus, uint8_t reg, std::optional<IndexSelect> index, bool takeReply,
                              const PageImage& image);

// The bit editor's write of one register: over frames the register write
// frame with the MCU's time to carry it out; then pauseUnits. False when
// the link reports that the write did not go through.
bool WriteAdjustedRegister(BoardBus bus, uint8_t reg, uint8_t value, int pauseUnits);

// Registers 0-4 of a page read from a silent bus: all the same byte, or
// counting up by one (without a wrap from 0xFF to 0x00).
bool LooksLikeDeadBus(const PageImage& image);

// The Control Register page's read of one page into image: the halt
// (unless the link's requests need none), register 0x52's read bit set, the
// page selected. Over frames the 16 row frames follow and nothing is put
// back; over the debug slave the 256 registers in one read, pageArrived
// (what the window shows and reads next, before the restores), then 0x52
// and the page register put back. image takes the page only when every
// register of it came through (over frames: every row's reply was
// complete) and, over the debug slave, neither the read bit's write nor
// the page register's failed (when 0x52 cannot be read, its bit is not
// written, and the page still counts); otherwise it keeps what it held,
// and pageArrived does not run. Register 0x52 is written back only from a
// value that was read.
struct PageReadResult {
    bool ok = false;
    bool overFrames = false;
    // image holds the page just read.
    bool taken = false;
    // Not ok, and the first access that failed was a write.
    bool writeFailed = false;
    // Over the debug slave: registers 0-4 as the bus gave them (taken or
    // not) look like a silent bus (LooksLikeDeadBus).
    bool deadBus = false;
};
PageReadResult ReadRegisterPage(BoardBus bus, uint8_t page, PageImage& image,
                                const std::function<void()>& pageArrived);

}  // namespace vex
