#pragma once
// What the simulated ISP chips share: their flash, their busy bits and the
// two I2C slaves the PC programs them through.
//
// A chip's control slave is the MCU's control slave at 0x94
// (McuControlSlave, which hands the chip its registers) or, for a chip
// without one, an IspControlSlave; its address slave is the chip's own
// IspAddressSlave. Both are 256 registers behind an auto-incrementing
// sub-address, except the control slave's data port, where every byte of a
// write goes into the page buffer; the page is complete at the STOP.
//
// Flash programs by AND and erases to 0xFF, so a page written over old data
// without its erase shows. Busy bits count reads, not time: after an
// operation starts, its bit reads busy for the set number of reads (0 by
// default), and only a read that starts at the bit's register moves the
// count, so a long read that runs over the register moves nothing.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "board/I2cDevice.h"

namespace board {

using IspRegisters = std::array<uint8_t, 256>;

// Flash memory of a chip, erased (0xFF) at first. Blocks of 64 KB are made
// at their first write.
class FlashMemory {
public:
    explicit FlashMemory(uint32_t size);
    uint32_t Size() const { return size_; }

    uint8_t Read(uint32_t address) const;
    std::vector<uint8_t> Read(uint32_t address, uint32_t n) const;
    // Programming clears bits only: the byte becomes old AND new.
    void Program(uint32_t address, uint8_t byte);
    void Erase(uint32_t address, uint32_t n);
    void EraseAll();
    // Sets bytes as they are given, for tests.
    void Fill(uint32_t address, const std::vector<uint8_t>& bytes);

private:
    using Block = std::array<uint8_t, 65536>;
    Block& BlockOf(uint32_t address);

    uint32_t size_;
    std::vector<std::unique_ptr<Block>> blocks_;
};

// A busy bit: after Start it reads busy for the set number of reads; a
// negative number keeps it busy for ever. Stuck once started, it reads as
// set until the next Start and busy for ever after it: an operation that
// hangs mid-run, after the reads before it (a link check) went well.
class BusyCounter {
public:
    void SetReads(int reads) { reads_ = reads; }
    void SetStuckOnceStarted(bool stuck) { stuckOnStart_ = stuck; }
    void Start() {
        left_ = reads_;
        stuck_ = stuckOnStart_;
    }
    bool Busy() const { return reads_ < 0 || stuck_ || left_ > 0; }
    void Tick() {
        if (left_ > 0) --left_;
    }

private:
    int reads_ = 0;
    int left_ = 0;
    bool stuckOnStart_ = false;
    bool stuck_ = false;
};

// A fault: the byte at an offset of a bank is corrupted (XOR mask) as that
// bank is programmed.
struct CorruptByte {
    int bank = 0;
    uint32_t offset = 0;
    uint8_t mask = 0x01;
};

class IspChip;

// The address slave of a chip: registers that only take values.
class IspAddressSlave : public I2cDevice {
public:
    explicit IspAddressSlave(IspChip& chip) : chip_(chip) {}

    bool Begin(bool read) override;
    bool Write(uint8_t byte) override;
    uint8_t Read() override { return registers_[index_++]; }

    const IspRegisters& Registers() const { return registers_; }
    // The big-endian value of n registers from reg on.
    uint32_t Value(uint8_t reg, int n) const;

private:
    IspChip& chip_;
    IspRegisters registers_{};
    uint8_t index_ = 0;
    bool expectIndex_ = false;
};

class IspChip {
public:
    virtual ~IspChip() = default;
    IspChip(const IspChip&) = delete;
    IspChip& operator=(const IspChip&) = delete;

    // The control slave's registers, which hold the chip's mode bits. The
    // control slave binds them before any transfer.
    void BindRegisters(IspRegisters* registers) { registers_ = registers; }

    // Called by the control slave.
    virtual bool IsDataPort(uint8_t reg) const = 0;
    void PortByte(uint8_t byte);
    // Whether the chip acknowledges value written at reg (a refused key byte
    // is not acknowledged); asked before the value is stored.
    virtual bool AcceptsControlByte(uint8_t /*reg*/, uint8_t /*value*/) const { return true; }
    // A value the control slave has just stored at reg.
    virtual void ControlWritten(uint8_t reg, uint8_t value) = 0;
    // What a read of reg gives; first for the first byte of a read transfer.
    virtual uint8_t ControlRead(uint8_t reg, bool /*first*/) { return Regs()[reg]; }
    // The end of a transfer: a page written to the data port is complete.
    void ControlStop();

    // Called by the address slave for each byte it stored.
    virtual void AddressWritten(uint8_t /*reg*/) {}

    IspAddressSlave& AddressSlave() { return address_; }

    // Whether the chip's slaves answer their addresses now.
    virtual bool Answers() const { return true; }

    // Hooks for tests.
    virtual bool InIspMode() const = 0;
    FlashMemory& Flash() { return flash_; }
    void SetCorruptByte(std::optional<CorruptByte> fault) { corrupt_ = fault; }
    // Pages the chip took on its data port and programmed.
    int PagesProgrammed() const { return pagesProgrammed_; }
    // Called with the new count after each page programmed, so a test can
    // fault the board mid-transfer (make the chip vanish from the bus).
    void SetPageHook(std::function<void(int pagesProgrammed)> hook) { pageHook_ = std::move(hook); }

protected:
    explicit IspChip(uint32_t flashSize) : flash_(flashSize), address_(*this) {}

    IspRegisters& Regs() { return *registers_; }
    const IspRegisters& Regs() const { return *registers_; }
    // A page has arrived on the data port.
    virtual void PageReceived(const std::vector<uint8_t>& page) = 0;
    // Programs bytes at flash address base + offset of a bank, with the
    // corruption fault applied.
    void ProgramBytes(int bank, uint32_t base, uint32_t offset, const std::vector<uint8_t>& bytes);

    int pagesProgrammed_ = 0;

private:
    IspRegisters* registers_ = nullptr;
    FlashMemory flash_;
    IspAddressSlave address_;
    std::vector<uint8_t> page_;
    std::optional<CorruptByte> corrupt_;
    std::function<void(int)> pageHook_;
};

// The control slave of a chip that is not behind the board MCU (the second
// MCU of the two-chip writer): registers, the chip's data port, nothing else.
class IspControlSlave : public I2cDevice {
public:
    explicit IspControlSlave(IspChip& chip) : chip_(chip) { chip_.BindRegisters(&registers_); }

    bool Begin(bool read) override;
    bool Write(uint8_t byte) override;
    uint8_t Read() override;
    void Stop() override { chip_.ControlStop(); }

    IspRegisters& Registers() { return registers_; }

private:
    IspChip& chip_;
    IspRegisters registers_{};
    uint8_t index_ = 0;
    bool expectIndex_ = false;
    bool firstRead_ = false;
};

}  // namespace board
