// The OSD window's attribute record: the bytes its fields give, the clamp of
// the positions and the order of the eleven writes.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "tools/OsdWindowRecord.h"

namespace {

using vex::BuildOsdRecord;
using vex::OsdRecord;
using vex::OsdWindowFields;
using vex::OsdWrite;

TEST(OsdRecord, FieldsGiveTheirBytes) {
    // Builds a record from default fields with one setter applied, so each case shows the bytes of
    // the fields it sets.
    const auto with = [](auto set) {
        OsdWindowFields f;
        set(f);
        return BuildOsdRecord(f);
    };
    const struct {
        const char* name;
        OsdRecord record;
        int entry;
        std::array<uint8_t, 3> bytes;
    } cases[] = {
        {"row start 2100 is 2047", with([](auto& f) { f.rowStart = 2100; }), 1, {0xFC, 0x1F, 0x00}},
        {"column start 9", with([](auto& f) { f.colStart = 9; }), 1, {0x00, 0x20, 0x01}},
        {"a negative row end is 0", with([](auto& f) { f.rowEnd = -300; f.colEnd = -1; }), 2, {0x00, 0x00, 0x00}},
        {"column end 2047 and above", with([](auto& f) { f.colEnd = 5000; }), 2, {0x00, 0xE0, 0xFF}},
        {"width 8, height 1, shadow 3, border 5",
         with([](auto& f) { f.width = 7; f.height = 0; f.shadowColor = 3; f.borderColor = 5; }), 0, {0x38, 0x35, 0x00}},
        {"every gradient bit and level 4",
         with([](auto& f) {
             f.rDirection = f.gDirection = f.bDirection = f.rEnable = f.gEnable = f.bEnable = 1;
             f.gradLevel = 3;
         }),
         0, {0x00, 0x00, 0xFF}},
        {"level 8, colour 15, every control bit, border type",
         with([](auto& f) {
             f.windowColor = 15;
             f.gradFunction = f.gradDirection = f.shadowFunction = f.windowEnable = 1;
             f.windowType = 7;
         }),
         3, {0x00, 0x0F, 0x7F}},
        {"level 7", with([](auto& f) { f.gLevel = 7; }), 3, {0x00, 0x70, 0x00}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.record[static_cast<size_t>(c.entry)], c.bytes) << c.name;
    }
}

TEST(OsdRecord, ElevenWritesEntryByEntryAndItsText) {
    OsdRecord record{};
    // Entry n gets bytes 0x10n+1 to 0x10n+3, so each write below can be traced to its entry and
    // byte.
    for (int n = 0; n < 4; ++n) record[n] = {uint8_t(0x10 * n + 1), uint8_t(0x10 * n + 2), uint8_t(0x10 * n + 3)};
    // The address low byte is 4·window + entry, which is 28 to 31 for window 7 and starts at 0 for
    // window 0. The high bytes 0x01, 0x41 and 0x81 select bytes 0, 1 and 2.
    const std::vector<OsdWrite> expected = {
        {0x01, 28, 0x01}, {0x41, 28, 0x02}, {0x81, 28, 0x03}, {0x01, 29, 0x11}, {0x41, 29, 0x12}, {0x81, 29, 0x13},
        {0x01, 30, 0x21}, {0x41, 30, 0x22}, {0x81, 30, 0x23}, {0x41, 31, 0x32}, {0x81, 31, 0x33},
    };
    EXPECT_EQ(vex::OsdRecordWrites(7, record), expected);
    EXPECT_EQ(vex::OsdRecordWrites(0, record).front(), (OsdWrite{0x01, 0, 0x01}));
    EXPECT_EQ(vex::OsdRecordText(record),
              "Factor: 0x01 0x02 0x03 0x11 0x12 0x13 0x21 0x22 0x23 0x00 0x32 0x33")
        << "byte 0 of entry 3 is never written and shows as 00";
    // Default fields give an all-zero record.
    EXPECT_EQ(vex::OsdRecordText(BuildOsdRecord({})), "Factor: 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00 0x00");
}

}  // namespace
