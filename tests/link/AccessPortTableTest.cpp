/*
 * Tests the per-slot access port table, where each port is an index register followed by its data
 * register, valid on the pages set in a page mask. IsAccessPortReg takes (slot, reg, mask), while
 * IsAccessDataPort and FindAccessPort take (slot, mask, reg). FindAccessPort reports length and
 * start value, both 0 when nothing is found. Further checks cover page counts per slot and the
 * form of every entry.
 */
#include "link/AccessPortTable.h"

#include <gtest/gtest.h>

#include <set>

namespace vex {
namespace {

// Bit p of the mask selects page p. A port found can still have length 0, so whether it is a port
// comes from IsAccessPortReg, not the length. In every case the data register is the index
// register plus one. Registers outside 0–255, slots outside 0–15 and page bit 16 all find nothing.
TEST(AccessPortTable, LookupsByRegisterAndPageMask) {
    const struct {
        const char* what;
        int32_t slot;
        uint32_t mask;
        int reg;
        bool port;
        bool data;
        int length;
        uint8_t start;
    } cases[] = {
        {"6670W index register, non-paged", 0, 1, 0x24, true, false, 21, 0x80},
        {"6670W data register", 0, 1, 0x25, true, true, 21, 0x80},
        {"plain register", 0, 1, 0x26, false, false, 0, 0},
        {"6680F length-0 port is still a port", 1, 1, 0x60, true, false, 0, 0x80},
        {"6680F length-0 data register", 1, 1, 0x61, true, true, 0, 0x80},
        {"6660F length-0 port on page 2", 2, 1u << 2, 0xC3, true, false, 0, 0},
        {"page-2 port on page 1", 0, 1u << 1, 0xC3, false, false, 0, 0},
        {"page-7 port in the global section", 0, 1u << 7, 0xF1, true, true, 34, 0x80},
        // 0xE6/0xE7: the mask picks the bank's length.
        {"6630P 0xE6 on mask 1", 4, 1, 0xE6, true, false, 23, 0},
        {"6640K 0xE7 on mask 1", 5, 1, 0xE7, true, true, 23, 0},
        {"6670W 0xE6 on mask 2", 0, 2, 0xE6, true, false, 23, 0},
        {"6670W 0xE6 on mask 4", 0, 4, 0xE6, true, false, 144, 0},
        {"6670W 0xE6 on mask 8", 0, 8, 0xE6, true, false, 1, 0},
        {"6670W 0xE6 on the last page", 0, 1u << 7, 0xE6, true, false, 23, 0},
        {"6680F 0xE6 on the last page", 1, 1u << 7, 0xE6, true, false, 22, 0},
        {"6650K 0xE6 beyond its 8-bit mask", 3, 1u << 8, 0xE6, false, false, 0, 0},
        {"6690F has no port at 0xE6", 9, 1, 0xE6, false, false, 0, 0},
        // 0x9A: a port on the 6690F and 6695HF, plain on the 6650KR.
        {"6690F 0x9A", 9, 1, 0x9A, true, false, 7, 0},
        {"6695HF 0x9B", 10, 1, 0x9B, true, true, 7, 0},
        {"6650KR 0x9A", 11, 1, 0x9A, false, false, 0, 0},
        {"6650KR 0x9B", 11, 1, 0x9B, false, false, 0, 0},
        // 0xC9 on pages 2 and 7, nowhere else.
        {"6690F 0xC9 on page 2", 9, 1u << 2, 0xC9, true, false, 115, 0},
        {"6695HF 0xCA on page 7", 10, 1u << 7, 0xCA, true, true, 132, 0},
        {"6650KR 0xC9 on page 7", 11, 1u << 7, 0xC9, true, false, 131, 0},
        {"6695HF 0xC9 on page 3", 10, 1u << 3, 0xC9, false, false, 0, 0},
        // Page 16 of the 17-page models: no mask reaches it.
        {"6695HF 0x24 on page 16", 10, 1u << 16, 0x24, false, false, 0, 0},
        {"6650KR 0xC9 on page 16", 11, 1u << 16, 0xC9, false, false, 0, 0},
        {"6695HF 0x24 on page 15", 10, 1u << 15, 0x24, true, false, 21, 0x80},
        // Registers outside 0-255, empty slots, slots out of range.
        {"register 256", 0, 0xFFFFFFFF, 256, false, false, 0, 0},
        {"register 0x11A is not the port at 0x1A", 6, 0xFFFFFFFF, 0x1A + 256, false, false, 0, 0},
        {"register -1", 0, 0xFFFFFFFF, -1, false, false, 0, 0},
        {"empty slot 8", 8, 1, 0x8B, false, false, 0, 0},
        {"slot 16", 16, 1, 0x8B, false, false, 0, 0},
        {"slot -1", -1, 1, 0x8B, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(IsAccessPortReg(c.slot, c.reg, c.mask), c.port);
        EXPECT_EQ(IsAccessDataPort(c.slot, c.mask, c.reg), c.data);
        const AccessPortFound found = FindAccessPort(c.slot, c.mask, c.reg);
        EXPECT_EQ(found.length, c.length);
        EXPECT_EQ(found.startValue, c.start);
    }
}

TEST(AccessPortTable, PageCountsOfTheSlots) {
    // Slots 8 and 12 onward have no entries. Out-of-range slots report one page.
    const int expected[kAccessPortSlots] = {8, 8, 8, 1, 1, 1, 1, 1, 1, 13, 17, 17, 1, 1, 1, 1};
    for (int32_t slot = 0; slot < kAccessPortSlots; ++slot) {
        EXPECT_EQ(AccessPortPageCount(slot), expected[slot]) << "slot " << slot;
        EXPECT_EQ(AccessPortsOf(slot).empty(), slot == 8 || slot >= 12) << "slot " << slot;
    }
    EXPECT_EQ(AccessPortPageCount(-1), 1);
    EXPECT_EQ(AccessPortPageCount(kAccessPortSlots), 1);
}

// Within a slot no register is the index or data register of two entries,
// so the order of the scan never matters; every entry is well formed.
TEST(AccessPortTable, NoRegisterBelongsToTwoEntriesOfASlot) {
    for (int32_t slot = 0; slot < kAccessPortSlots; ++slot) {
        // A failed insert means two entries of the slot share a register. Each entry also needs a
        // start value of 0x00 or 0x80, a nonzero page mask and a length of at least 0.
        std::set<int> seen;
        for (const AccessPortEntry& entry : AccessPortsOf(slot)) {
            SCOPED_TRACE(testing::Message() << "slot " << slot << " entry 0x" << std::hex << int(entry.indexRegister));
            EXPECT_TRUE(seen.insert(entry.indexRegister).second);
            EXPECT_TRUE(seen.insert(entry.DataRegister()).second);
            EXPECT_LT(entry.indexRegister, 0xFF);
            EXPECT_TRUE(entry.startValue == 0x00 || entry.startValue == 0x80);
            EXPECT_NE(entry.pageMask, 0u);
            EXPECT_GE(entry.length, 0);
        }
    }
}

}  // namespace
}  // namespace vex
