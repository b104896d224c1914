#pragma once
// The simulated scaler on the board MCU's own bus (address 0x74): register
// pages of 256 bytes, an identification register at 0x00, and, on models
// with more than one page, a page-select register that switches the paged
// range of registers between pages. The other registers (the identification
// and page-select registers included) are common to all pages and live in
// page 0. Writes set the register index with the first byte and
// auto-increment.

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "board/I2cDevice.h"

namespace board {

class Scaler;

// A block of registers with a behaviour of its own behind the bus (index
// and data ports, measuring blocks). Every fetch and store over the scaler's
// bus reaches the attached blocks, whichever link carried it; Get, Set and
// View see the plain registers.
class ScalerHooks {
public:
    virtual ~ScalerHooks() = default;
    // A fetch of reg over the bus: true when the block gives the value.
    virtual bool Fetch(Scaler& scaler, uint8_t reg, uint8_t& value) = 0;
    // A store over the bus, seen by every block: true when the block took
    // the byte in place of the register (it is still logged).
    virtual bool Store(Scaler& scaler, uint8_t reg, uint8_t value) = 0;
};

// One register write as the scaler took it.
struct ScalerWrite {
    int page;      // the page whose register was written: 0 for the common registers
    int selected;  // the page selected at the time
    uint8_t reg;
    uint8_t value;
    bool operator==(const ScalerWrite&) const = default;
};

struct ScalerModel {
    uint8_t id = 0x25;                 // value of register 0x00
    int pageCount = 1;
    uint8_t pageSelectRegister = 0xA0; // 0xA0 or 0x9F; only with pageCount > 1
    uint8_t pagedFirst = 0xA1;         // registers that follow the selected page
    uint8_t pagedLast = 0xDF;          // (none when pagedFirst > pagedLast)
};

// The model with the paged range its page-select register implies: 0xA0
// switches registers 0xA1-0xDF, 0x9F switches 0xA0-0xFF; a one-page model
// has none. Throws std::invalid_argument for a model of several pages with
// any other page-select register.
ScalerModel ScalerModelOf(uint8_t id, int pageCount, uint8_t pageSelectRegister);

class Scaler : public I2cDevice {
public:
    static constexpr uint8_t kAddress = 0x74;

    explicit Scaler(const ScalerModel& model = {});

    bool Begin(bool read) override;
    bool Write(uint8_t byte) override;
    uint8_t Read() override;

    // Register access as the scaler itself sees it (through the selected
    // page). The page-select register reads as the selected page; a write of
    // a page the model does not have keeps the selection. Register 0x00 is
    // read-only.
    uint8_t Get(uint8_t reg) const;
    // All 256 registers as the selected page shows them.
    std::array<uint8_t, 256> View() const;
    void Set(uint8_t reg, uint8_t value);
    // Direct access to one page's bytes, for tests and fixtures.
    std::array<uint8_t, 256>& Page(int page) { return pages_.at(page); }
    const std::array<uint8_t, 256>& Page(int page) const { return pages_.at(page); }
    int SelectedPage() const { return selected_; }
    // The page whose byte reg reaches now: the selected page for a register
    // of the paged range, 0 for the others.
    int PageOf(uint8_t reg) const;
    bool InPagedRange(uint8_t reg) const;
    const ScalerModel& Model() const { return model_; }
    // Every register write in order, as (register, value).
    const std::vector<std::pair<uint8_t, uint8_t>>& Writes() const { return writes_; }
    // The same writes with their pages.
    const std::vector<ScalerWrite>& WriteLog() const { return writeLog_; }

    // Fault: an unstable identification register. The next reads of
    // register 0x00 over the bus return these values in turn; afterwards it
    // reads as before.
    void SetIdReadings(std::vector<uint8_t> values) { idReadings_.assign(values.begin(), values.end()); }

    // The blocks behind the bus's fetches and stores. A fetch goes to the
    // first attached block that answers it, else to the register file.
    void Attach(ScalerHooks* block);
    void Detach(ScalerHooks* block);
    bool IsAttached(const ScalerHooks* block) const;

private:
    bool Paged() const { return pages_.size() > 1; }
    void Log(uint8_t reg, uint8_t value);

    ScalerModel model_;
    std::vector<std::array<uint8_t, 256>> pages_;
    int selected_ = 0;
    uint8_t index_ = 0;
    bool expectIndex_ = false;
    std::vector<std::pair<uint8_t, uint8_t>> writes_;
    std::vector<ScalerWrite> writeLog_;
    std::deque<uint8_t> idReadings_;
    std::vector<ScalerHooks*> blocks_;
};

}  // namespace board
