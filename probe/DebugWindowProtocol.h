#pragma once
// What the register debug window asks of its MCU, once per window kind: the
// item list and ranges, and the register reads and writes with the pauses
// that kind of window makes. The window itself is one class for both.
// Item ranges: the grid holds 256 cells and a command byte stops at 255, so
// an item's last index is cut to 255 - start sub-address (none is usable
// with a start outside 0..255). Cell j of an item is sub-address start + j
// in every grid operation of both windows.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "probe/DebugCommands.h"

namespace probe {

struct DebugItemTables;
class Iic;

struct DebugItemRange {
    int startSubAddress = 0;
    int lastIndex = -1;  // -1: no cell
};

class DebugWindowProtocol {
public:
    virtual ~DebugWindowProtocol() = default;

    virtual std::vector<std::string> ItemNames() const = 0;
    virtual DebugItemRange Range(int item) const = 0;
    // Whether reads and writes can name their registers with this item
    // (the list's selection in the PLQ window).
    virtual bool Usable(int item) const = 0;
    // Whether each register is a transaction of its own, so one that failed
    // leaves the part in step for the next: Read All and Write All then go
    // on past it. Where a register takes several transactions, a byte the
    // part took unseen puts every later byte out of step, and they stop.
    virtual bool RegistersIndependent() const = 0;

    // Stop, Loop and the writes: true when the MCU took the command.
    virtual bool Stop() = 0;
    virtual bool Loop() = 0;
    // The register's value; nullopt when the read failed.
    virtual std::optional<uint8_t> SingleRead(int item, uint8_t subAddress) = 0;
    virtual bool SingleWrite(int item, uint8_t subAddress, uint8_t data) = 0;
    virtual std::optional<uint8_t> ReadAllCell(int item, uint8_t subAddress) = 0;
    virtual bool WriteAllCell(int item, uint8_t subAddress, uint8_t data) = 0;
    virtual bool ArrowKeyWrite(int item, uint8_t subAddress, uint8_t data) = 0;
};

// "Debug KSX7310": item code = item + 1; every command ends with its 201
// long delays.
class KsxWindowProtocol final : public DebugWindowProtocol {
public:
    KsxWindowProtocol(const DebugItemTables& items, Iic2& master);

    std::vector<std::string> ItemNames() const override;
    DebugItemRange Range(int item) const override;
    bool Usable(int item) const override;
    // Every read or write is one command frame, whole at its STOP.
    bool RegistersIndependent() const override { return true; }
    bool Stop() override { return commands_.Stop(); }
    bool Loop() override { return commands_.Loop(); }
    std::optional<uint8_t> SingleRead(int item, uint8_t subAddress) override;
    bool SingleWrite(int item, uint8_t subAddress, uint8_t data) override;
    std::optional<uint8_t> ReadAllCell(int item, uint8_t subAddress) override { return SingleRead(item, subAddress); }
    bool WriteAllCell(int item, uint8_t subAddress, uint8_t data) override {
        return SingleWrite(item, subAddress, data);
    }
    bool ArrowKeyWrite(int item, uint8_t subAddress, uint8_t data) override {
        return SingleWrite(item, subAddress, data);
    }

    Ksx7310DebugCommands& Commands() { return commands_; }

private:
    const DebugItemTables& items_;
    Ksx7310DebugCommands commands_;
};

// "Debug PLQ830 PLQ840": reads through the item's read target, writes
// through its write target; the grid-wide operations add 201 long delays
// after each cell that went through.
class PlqWindowProtocol final : public DebugWindowProtocol {
public:
    PlqWindowProtocol(const DebugItemTables& items, Iic2& master, PLQ830Iic2& port);

    std::vector<std::string> ItemNames() const override;
    DebugItemRange Range(int item) const override;
    bool Usable(int item) const override;
    // Target, sub-address and value go one byte per transaction.
    bool RegistersIndependent() const override { return false; }
    bool Stop() override { return commands_.Stop(); }
    bool Loop() override { return commands_.Loop(); }
    std::optional<uint8_t> SingleRead(int item, uint8_t subAddress) override;
    bool SingleWrite(int item, uint8_t subAddress, uint8_t data) override;
    std::optional<uint8_t> ReadAllCell(int item, uint8_t subAddress) override;
    bool WriteAllCell(int item, uint8_t subAddress, uint8_t data) override;
    bool ArrowKeyWrite(int item, uint8_t subAddress, uint8_t data) override;

    PlqDebugCommands& Commands() { return commands_; }

private:
    uint8_t ReadTarget(int item) const;
    uint8_t WriteTarget(int item) const;

    const DebugItemTables& items_;
    Iic2& master_;
    PlqDebugCommands commands_;
};

}  // namespace probe
