/*
 * Holds constant tables of the scaler's access ports for each model slot and answers lookups on
 * them. kSlots maps a slot number to its model's entry array and page count, which AccessPortsOf
 * and AccessPortPageCount read behind a range check. EntryOf walks a slot's array for the first
 * entry that exists on a page of the caller's mask and whose index or data register is the one
 * asked. IsAccessPortReg, IsAccessDataPort and FindAccessPort are all built on EntryOf, and only
 * FindAccessPort changes what it found, replacing the 0xE6/0xE7 port's length by the mask.
 */
#include "link/AccessPortTable.h"

#include <array>

namespace vex {

namespace {

// The two start values an entry may carry; the value is ORed into every index written to the port.
constexpr uint8_t kPlain = 0x00;
constexpr uint8_t kFrom80 = 0x80;

// "All pages" of the 8-page and of the small 8-bit-mask models, and of the
// models counted in 16 bits.
constexpr uint32_t kAll8 = 0xFF;
// An entry with this mask matches any lookup mask with a bit in 0-15, so the one-page models'
// entries (slots 3-7) match mask 1 just as the 8-page ones do.
constexpr uint32_t kAll16 = 0xFFFF;
// Single-page masks: an entry carrying one only matches a lookup whose mask includes that page's
// bit.
constexpr uint32_t kPage2 = 1u << 2;
constexpr uint32_t kPage6 = 1u << 6;
constexpr uint32_t kPage7 = 1u << 7;
constexpr uint32_t kPage12 = 1u << 12;

// index register, start value, page mask, length
constexpr AccessPortEntry k6670W[] = {
    {0x24, kFrom80, kAll8, 21}, {0x2A, kPlain, kAll8, 36},  {0x30, kPlain, kAll8, 19},
    {0x33, kFrom80, kAll8, 18}, {0x5C, kPlain, kAll8, 21},  {0x60, kFrom80, kAll8, 14},
    {0x64, kFrom80, kAll8, 12}, {0x8B, kPlain, kAll8, 195}, {0x8D, kPlain, kAll8, 52},
    {0x9A, kFrom80, kAll8, 6},  {0xE6, kPlain, kAll8, 23},
    {0xC3, kPlain, kPage2, 68}, {0xC9, kPlain, kPage2, 115}, {0xCD, kPlain, kPage2, 140},
    {0xE2, kPlain, kPage7, 51}, {0xF0, kFrom80, kPage7, 34},
};
constexpr AccessPortEntry k6680F[] = {
    {0x24, kFrom80, kAll8, 21}, {0x2A, kPlain, kAll8, 37},  {0x30, kPlain, kAll8, 19},
    {0x33, kFrom80, kAll8, 18}, {0x5C, kPlain, kAll8, 21},  {0x60, kFrom80, kAll8, 0},
    {0x64, kFrom80, kAll8, 12}, {0x8B, kPlain, kAll8, 195}, {0x8D, kPlain, kAll8, 52},
    {0x9A, kFrom80, kAll8, 6},  {0xE2, kPlain, kAll8, 51},  {0xE6, kPlain, kAll8, 22},
    {0xF0, kPlain, kAll8, 34},
    {0xC3, kPlain, kPage2, 68}, {0xC9, kPlain, kPage2, 115}, {0xCD, kPlain, kPage2, 140},
};
// A length of 0 (here 0x5C, 0x9A and 0xC3) makes the dump read no sub-registers, but EntryOf
// ignores length, so the register is still recognised as a port.
constexpr AccessPortEntry k6660F[] = {
    {0x24, kFrom80, kAll8, 68}, {0x2A, kPlain, kAll8, 36},  {0x30, kPlain, kAll8, 19},
    {0x33, kFrom80, kAll8, 18}, {0x5C, kPlain, kAll8, 0},   {0x60, kFrom80, kAll8, 14},
    {0x64, kFrom80, kAll8, 12}, {0x8B, kPlain, kAll8, 195}, {0x8D, kPlain, kAll8, 52},
    {0x9A, kFrom80, kAll8, 0},  {0xE2, kPlain, kAll8, 51},  {0xE6, kPlain, kAll8, 23},
    {0xF0, kFrom80, kAll8, 34},
    {0xC3, kPlain, kPage2, 0},  {0xC9, kPlain, kPage2, 115}, {0xCD, kPlain, kPage2, 140},
};
// Every entry here spans 16 pages except 0xE6, which spans 8; FindAccessPort still gives it a
// length for masks 1, 2, 4 or 8.
constexpr AccessPortEntry k6650K[] = {
    {0x1A, kFrom80, kAll16, 18}, {0x24, kFrom80, kAll16, 14}, {0x26, kFrom80, kAll16, 6},
    {0x5C, kPlain, kAll16, 32},  {0x60, kFrom80, kAll16, 14}, {0x64, kFrom80, kAll16, 12},
    {0x8B, kPlain, kAll16, 126}, {0x8D, kPlain, kAll16, 4},   {0xB3, kPlain, kAll16, 3},
    {0xD7, kPlain, kAll16, 196}, {0xDC, kFrom80, kAll16, 37}, {0xE2, kPlain, kAll16, 51},
    {0xE6, kPlain, kAll8, 0},
};
constexpr AccessPortEntry k6630P[] = {
    {0x1A, kFrom80, kAll16, 18}, {0x24, kFrom80, kAll16, 14}, {0x26, kFrom80, kAll16, 6},
    {0x60, kFrom80, kAll16, 13}, {0x64, kFrom80, kAll16, 12}, {0x8B, kPlain, kAll16, 126},
    {0x8D, kPlain, kAll16, 5},   {0xB3, kPlain, kAll16, 5},   {0xD8, kPlain, kAll16, 68},
    {0xDC, kFrom80, kAll16, 24}, {0xE2, kPlain, kAll16, 51},
    {0xE6, kPlain, kAll8, 0},
};
constexpr AccessPortEntry k6640K[] = {
    {0x1A, kFrom80, kAll8, 18}, {0x24, kFrom80, kAll8, 14}, {0x26, kFrom80, kAll8, 6},
    {0x5C, kPlain, kAll8, 32},  {0x60, kFrom80, kAll8, 14}, {0x64, kFrom80, kAll8, 12},
    {0x8B, kPlain, kAll8, 126}, {0x8D, kPlain, kAll8, 4},   {0xB3, kPlain, kAll8, 3},
    {0xDC, kPlain, kAll8, 37},  {0xE2, kPlain, kAll8, 51},  {0xE6, kPlain, kAll8, 0},
};
constexpr AccessPortEntry k6610A[] = {
    {0x1A, kFrom80, kAll8, 18}, {0x8B, kPlain, kAll8, 127}, {0xD8, kPlain, kAll8, 1},
};
constexpr AccessPortEntry k6620K[] = {
    {0x1A, kFrom80, kAll8, 18}, {0x8B, kPlain, kAll8, 127},
};
// 0xC9 exists on two pages: mask 1 << 7 (0x80) shares a bit with 0x84 and matches, while mask 1 <<
// 3 (0x08) shares none and skips it.
constexpr AccessPortEntry k6690F[] = {
    {0x24, kFrom80, kAll16, 21}, {0x2A, kPlain, kAll16, 37},  {0x30, kPlain, kAll16, 3},
    {0x33, kFrom80, kAll16, 18}, {0x5C, kPlain, kAll16, 22},  {0x60, kFrom80, kAll16, 14},
    {0x64, kFrom80, kAll16, 12}, {0x8B, kPlain, kAll16, 196}, {0x8D, kPlain, kAll16, 14},
    {0x9A, kPlain, kAll16, 7},
    {0xB3, kPlain, kPage12, 206}, {0xB8, kPlain, kPage12, 88},
    {0xC3, kPlain, kPage2, 68},   {0xCD, kPlain, kPage2, 140},
    {0xC9, kPlain, kPage2 | kPage7, 115},
    {0xD2, kPlain, kPage7, 51},   {0xD6, kFrom80, kPage7, 6}, {0xD8, kFrom80, kPage7, 31},
    {0xE4, kPlain, kPage6, 64},
};
constexpr AccessPortEntry k6695HF[] = {
    {0x24, kFrom80, kAll16, 21}, {0x2A, kPlain, kAll16, 37},  {0x30, kPlain, kAll16, 3},
    {0x33, kFrom80, kAll16, 18}, {0x5C, kPlain, kAll16, 22},  {0x60, kFrom80, kAll16, 14},
    {0x64, kFrom80, kAll16, 12}, {0x8B, kPlain, kAll16, 196}, {0x8D, kPlain, kAll16, 14},
    {0x9A, kPlain, kAll16, 7},
    {0xB3, kPlain, kPage12, 206}, {0xB8, kPlain, kPage12, 88},
    {0xC3, kPlain, kPage2, 68},   {0xCD, kPlain, kPage2, 140},
    {0xC9, kPlain, kPage2 | kPage7, 132},
    {0xD2, kPlain, kPage7, 51},   {0xD6, kFrom80, kPage7, 6}, {0xD8, kFrom80, kPage7, 34},
    {0xE4, kPlain, kPage6, 64},
};
// No port at 0x9A/0x9B on this one.
constexpr AccessPortEntry k6650KR[] = {
    {0x24, kFrom80, kAll16, 21}, {0x2A, kPlain, kAll16, 37},  {0x30, kPlain, kAll16, 3},
    {0x33, kFrom80, kAll16, 18}, {0x5C, kPlain, kAll16, 22},  {0x60, kFrom80, kAll16, 14},
    {0x64, kFrom80, kAll16, 12}, {0x8B, kPlain, kAll16, 167}, {0x8D, kPlain, kAll16, 13},
    {0xB3, kPlain, kPage12, 206}, {0xB8, kPlain, kPage12, 88},
    {0xC3, kPlain, kPage2, 68},   {0xCD, kPlain, kPage2, 140},
    {0xC9, kPlain, kPage2 | kPage7, 131},
    {0xD2, kPlain, kPage7, 51},   {0xD6, kFrom80, kPage7, 6}, {0xD8, kFrom80, kPage7, 34},
    {0xE4, kPlain, kPage6, 64},
};

// Pairs a model's entries with its page count; an empty span means the slot has no ports.
struct Slot {
    std::span<const AccessPortEntry> entries;
    int pageCount;
};

// Indexed by slot number, so the order of these rows is the slot numbering; all 16 rows are
// filled, the unused ones with no entries and one page.
constexpr std::array<Slot, kAccessPortSlots> kSlots{{
    {k6670W, 8},   // 0
    {k6680F, 8},   // 1
    {k6660F, 8},   // 2
    {k6650K, 1},   // 3
    {k6630P, 1},   // 4
    {k6640K, 1},   // 5
    {k6610A, 1},   // 6
    {k6620K, 1},   // 7
    {{}, 1},       // 8
    {k6690F, 13},  // 9
    {k6695HF, 17}, // 10
    {k6650KR, 17}, // 11
    {{}, 1},       {{}, 1}, {{}, 1}, {{}, 1},
}};

// The entry whose index or data register is reg, on a page of pageMask.
const AccessPortEntry* EntryOf(int32_t slot, uint32_t pageMask, int reg) {
    // Out-of-range registers match nothing, so every public lookup answers "no port" for them.
    if (reg < 0 || reg > 0xFF) return nullptr;
    for (const AccessPortEntry& entry : AccessPortsOf(slot)) {
        // An entry absent from every page in the mask is skipped; a pageMask of 0 never matches
        // anything.
        if ((entry.pageMask & pageMask) == 0) continue;
        // The first entry in array order wins. The data register is the index register plus one,
        // so a lookup of 0x8C finds the 0x8B entry.
        if (reg == entry.indexRegister || reg == entry.DataRegister()) return &entry;
    }
    return nullptr;
}

}  // namespace

std::span<const AccessPortEntry> AccessPortsOf(int32_t slot) {
    // An out-of-range slot yields an empty span, which makes EntryOf's loop run zero times.
    if (slot < 0 || slot >= kAccessPortSlots) return {};
    return kSlots[static_cast<size_t>(slot)].entries;
}

int AccessPortPageCount(int32_t slot) {
    // Out-of-range slots report one page, the same as the empty slots in kSlots.
    if (slot < 0 || slot >= kAccessPortSlots) return 1;
    return kSlots[static_cast<size_t>(slot)].pageCount;
}

bool IsAccessPortReg(int32_t slot, int reg, uint32_t pageMask) { return EntryOf(slot, pageMask, reg) != nullptr; }

bool IsAccessDataPort(int32_t slot, uint32_t pageMask, int reg) {
    const AccessPortEntry* entry = EntryOf(slot, pageMask, reg);
    // EntryOf also matches index registers, so this second test separates the data register: for
    // the 0x8B port, 0x8C gives true and 0x8B false.
    return entry != nullptr && reg == entry->DataRegister();
}

AccessPortFound FindAccessPort(int32_t slot, uint32_t pageMask, int reg) {
    const AccessPortEntry* entry = EntryOf(slot, pageMask, reg);
    if (entry == nullptr) return {};
    // A miss returned the zeroed default above; from here the entry's own length and start value
    // are kept unless the 0xE6 override below applies.
    AccessPortFound found{entry->length, entry->startValue};
    // The dump reads the port at 0xE6 bank by bank; a single read takes the
    // length of the bank the mask stands for.
    if (reg == 0xE6 || reg == 0xE7) {
        // Only these exact masks change the length. With slot 0 and mask 4, the 0xE6 entry (kAll8,
        // 23) is found and given 144; mask 0x10 keeps 23. This also applies to a length-0 entry
        // such as slot 3's.
        if (pageMask == 1 || pageMask == 2) {
            found.length = 23;
        } else if (pageMask == 4) {
            found.length = 144;
        } else if (pageMask == 8) {
            found.length = 1;
        }
    }
    return found;
}

}  // namespace vex
