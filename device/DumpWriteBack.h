#pragma once
// The compare window's write-back of one register of a read-all dump, free
// of widgets: the dump's value written to the chip on its page (through its
// port's index when it is a sub-register of an access port, through the
// bank when it is in the banked port), read back, and the registers the
// write moved put back. Each is one bus operation: nothing may select
// another page, bank or index between its steps. The writes stop at the
// first the link reports as failed, as a page or index that was not
// selected would send the next value to another register.

#include <cstdint>
#include <optional>

#include "device/BoardBus.h"

namespace platform {
class Clock;
}

namespace vex {

struct ScalerModelRow;

struct WriteBackResult {
    // The register whose write failed; nothing was written after it.
    std::optional<int> failedWrite;
    // A register the write-back had to put back afterwards but could not
    // read: nothing was written.
    std::optional<int> unreadSaved;
    // The value read back; nothing when that read failed.
    std::optional<uint8_t> readBack;
};

// reg on page, selected through pageRegister (0: a model without pages).
// portIndex: the value that selects the sub-register in the port's index
// register reg - 1, written before the value and before each read-back;
// nothing for a plain register, which is read twice after the write.
WriteBackResult WriteBackDumpValue(BoardBus bus, platform::Clock& clock, uint8_t reg, uint8_t value, int page,
                                uint8_t pageRegister, std::optional<uint8_t> portIndex);

// Byte index of bank of the banked port of model (its row, which has one;
// slot its metadata row), through its data register: the page (on a model
// with pages), bank and index registers are saved, the port's page, bank
// and index selected, the value written and read back, and index, bank and
// page given back, also after a write that failed.
WriteBackResult WriteBackBankedDumpValue(BoardBus bus, platform::Clock& clock, const ScalerModelRow& model,
                                         int32_t slot, uint8_t dataRegister, int bank, uint8_t index, uint8_t value);

}  // namespace vex
