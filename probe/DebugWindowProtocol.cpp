/*
 * Adapts the item tables and the two command classes to the window's protocol interface. Both
 * kinds look an item up by index in the shared DebugItemTables, accepting it only up to the
 * table's last index, and turn its entry into a cell range with RangeOf. KSX names a register by
 * item code item + 1; PLQ names it by the item's read or write target. The tables are held by
 * reference, so each call sees their current contents.
 */
#include "probe/DebugWindowProtocol.h"

#include <algorithm>

#include "probe/DebugItemsFile.h"
#include "probe/port/Iic2.h"
#include "probe/port/IicDelay.h"

namespace probe {

namespace {

DebugItemRange RangeOf(int start, int last) {
    // A start outside 0..255 keeps the start but gives lastIndex -1, which means no cells.
    if (start < 0 || start > 255) return {start, -1};
    // Example: start 250 with last 10 gives 5, so the cells are 250 to 255. A last below -1
    // becomes -1.
    return {start, std::clamp(last, -1, 255 - start)};
}

template <class Item, size_t N>
std::vector<std::string> NamesOf(const std::array<Item, N>& table, int last) {
    std::vector<std::string> names;
    // Names stop at the last index or at the array's size, whichever comes first; a last of -1
    // gives an empty list.
    for (int i = 0; i <= last && i < static_cast<int>(N); ++i) names.push_back(table[static_cast<size_t>(i)].name);
    return names;
}

}  // namespace

KsxWindowProtocol::KsxWindowProtocol(const DebugItemTables& items, Iic2& master) : items_(items), commands_(master) {}

std::vector<std::string> KsxWindowProtocol::ItemNames() const {
    return NamesOf(items_.KsxDebugItems, items_.KsxDebugItemLast);
}

bool KsxWindowProtocol::Usable(int item) const { return item >= 0 && item <= items_.KsxDebugItemLast; }

DebugItemRange KsxWindowProtocol::Range(int item) const {
    // An item that is not usable gets the default range {0, -1}, which has no cells.
    if (!Usable(item)) return {};
    const auto& entry = items_.KsxDebugItems[static_cast<size_t>(item)];
    return RangeOf(entry.startSubAddress, entry.lastIndex);
}

std::optional<uint8_t> KsxWindowProtocol::SingleRead(int item, uint8_t subAddress) {
    // The item code is item + 1 cut to a byte, so item 0 is code 1. Usable is not checked here.
    return commands_.ReadRegister(static_cast<uint8_t>(item + 1), subAddress);
}

bool KsxWindowProtocol::SingleWrite(int item, uint8_t subAddress, uint8_t data) {
    return commands_.WriteRegister(static_cast<uint8_t>(item + 1), subAddress, data);
}

PlqWindowProtocol::PlqWindowProtocol(const DebugItemTables& items, Iic2& master, PLQ830Iic2& port)
    : items_(items), master_(master), commands_(master, port) {}

std::vector<std::string> PlqWindowProtocol::ItemNames() const {
    return NamesOf(items_.PlqDebugItems, items_.PlqDebugItemLast);
}

bool PlqWindowProtocol::Usable(int item) const { return item >= 0 && item <= items_.PlqDebugItemLast; }

DebugItemRange PlqWindowProtocol::Range(int item) const {
    if (!Usable(item)) return {};
    const auto& entry = items_.PlqDebugItems[static_cast<size_t>(item)];
    return RangeOf(entry.startSubAddress, entry.lastIndex);
}

uint8_t PlqWindowProtocol::ReadTarget(int item) const {
    // Only the low byte of the stored target is sent, so 0x175 goes out as 0x75. The table is
    // indexed without a check.
    return static_cast<uint8_t>(items_.PlqDebugItems[static_cast<size_t>(item)].readTarget);
}

uint8_t PlqWindowProtocol::WriteTarget(int item) const {
    return static_cast<uint8_t>(items_.PlqDebugItems[static_cast<size_t>(item)].writeTarget);
}

std::optional<uint8_t> PlqWindowProtocol::SingleRead(int item, uint8_t subAddress) {
    if (!commands_.ReadOneByte(ReadTarget(item), subAddress, 1)) return std::nullopt;
    // ReadOneByte's one-byte read leaves the value in the master's read buffer.
    return static_cast<uint8_t>(master_.IicReadBuf[0]);
}

bool PlqWindowProtocol::SingleWrite(int item, uint8_t subAddress, uint8_t data) {
    return commands_.SingleWrite(WriteTarget(item), subAddress, data);
}

std::optional<uint8_t> PlqWindowProtocol::ReadAllCell(int item, uint8_t subAddress) {
    const std::optional<uint8_t> value = SingleRead(item, subAddress);
    // The pause follows only a read that succeeded, so a failed cell returns at once.
    if (value) master_.Timing().LongDelay201();
    return value;
}

bool PlqWindowProtocol::WriteAllCell(int item, uint8_t subAddress, uint8_t data) {
    if (!SingleWrite(item, subAddress, data)) return false;
    // As with ReadAllCell, a failed write returns without the 201 long delays.
    master_.Timing().LongDelay201();
    return true;
}

bool PlqWindowProtocol::ArrowKeyWrite(int item, uint8_t subAddress, uint8_t data) {
    // The same three bytes and pauses as SingleWrite, with no trailing pause, unlike WriteAllCell.
    return commands_.AddSubSingleWrite(WriteTarget(item), subAddress, data);
}

}  // namespace probe
