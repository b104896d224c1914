// The 1-to-4 writer's images: where each fill puts its piece, the parameter
// blocks of both chips, the writer-file limit and the entry-key setting.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "context/SettingNames.h"
#include "isp/WriterEntryKey.h"
#include "isp/protocol/Ksx7310Unit.h"
#include "isp/protocol/Ksx7320Unit.h"
#include "platform/IniFile.h"
#include "tests/isp/McuIspFixture.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testing_support::McuIspFixture;
using vex::WriterFill;

Bytes FillPattern(size_t n, unsigned seed) {
    Bytes bytes(n);
    // Every 253 bytes the pattern moves up by one more: at i = 253 the byte is (3289 + seed + 1) &
    // 0xFF = 218 + seed.
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((i * 13 + seed + i / 253) & 0xFF);
    return bytes;
}

Bytes Slice(const Bytes& bytes, size_t from, size_t n) { return Bytes(bytes.begin() + from, bytes.begin() + from + n); }

// The caller must keep at + piece.size() within to.
void Put(Bytes& to, size_t at, const Bytes& piece) { std::copy(piece.begin(), piece.end(), to.begin() + at); }

class WriterImageFillTest : public ::testing::Test, public McuIspFixture {
protected:
    WriterImageFillTest() {
        // Both units' run logs are shown before any test runs.
        app.Shown(unit7310.RunLog());
        app.Shown(unit7320.RunLog());
    }
    // What a load leaves in the unit's BankImage.
    static void Load(vex::McuIspUnit& unit, const Bytes& bytes) {
        // Clears the image first, then copies the bytes to its front, so Data must hold at least
        // bytes.size() bytes.
        unit.BankImage().Clear();
        std::copy(bytes.begin(), bytes.end(), unit.BankImage().Data.begin());
    }

    vex::Ksx7310Unit unit7310{app.Services()};
    vex::Ksx7320Unit unit7320{app.Services()};
};

TEST_F(WriterImageFillTest, FullFillOfTheKsx7310PlacesEveryPieceAndTheParameterBlock) {
    const Bytes file1 = FillPattern(0x3000, 1), file2 = FillPattern(0x4000, 2);
    const Bytes bank0 = FillPattern(0x10000, 3), extend = FillPattern(0x8000, 4);
    auto& unit = unit7310;
    // Stale 0x11 bytes show that ClearWriterImages resets both images to the 0xFF that the
    // expected images start from.
    unit.WriterImageA.Data.assign(0x10000, 0x11);  // whatever the last run left
    unit.ClearWriterImages();
    // The run's order: writer files, target banks, then the parameter block.
    Load(unit, file1);
    EXPECT_TRUE(unit.IspFillWriterImage7310(WriterFill::File1, 0x3000));
    Load(unit, file2);
    EXPECT_TRUE(unit.IspFillWriterImage7310(WriterFill::File2, 0x4000));
    Load(unit, bank0);
    EXPECT_TRUE(unit.IspFillWriterImage7310(WriterFill::TargetBank, 0));
    Load(unit, extend);
    EXPECT_TRUE(unit.IspFillWriterImage7310(WriterFill::ExtendBank, 0));
    // These fields feed the parameter block written at 0x3FAC of image A.
    unit.WriterBankSize = {0x10000, 0x5000};
    unit.WriterCrc = {0x12, 0x34};
    unit.SetBankSum(0, 0xABCD);
    unit.SetBankSum(1, 0x0102);
    unit.SetExtendErase(1, 20);
    EXPECT_TRUE(unit.IspFillWriterParams7310());

    Bytes a(0x10000, 0xFF), b(0x10000, 0xFF);
    Put(a, 0, file1);
    // Sizes are stored as size minus one, high byte first: 0x10000 gives FF FF and 0x5000 gives 4F
    // FF. Next come CRC 12 34, extend erase 01 14 (20 is 0x14), and the bank sums AB CD and 01 02.
    Put(a, 0x3FAC, {0xFF, 0xFF, 0x4F, 0xFF, 0x12, 0x34, 0x01, 0x14, 0xAB, 0xCD, 0x01, 0x02});
    // Bank 0 is split across the images: its first 0x8000 bytes go to A at 0x4000 and the rest to
    // B. The extend bank's first and second 0x4000 bytes go to 0xC000 in A and B.
    Put(a, 0x4000, Slice(bank0, 0, 0x8000));
    Put(a, 0xC000, Slice(extend, 0, 0x4000));
    Put(b, 0, file2);
    Put(b, 0x4000, Slice(bank0, 0x8000, 0x8000));
    Put(b, 0xC000, Slice(extend, 0x4000, 0x4000));
    EXPECT_EQ(unit.WriterImageA.Data, a);
    EXPECT_EQ(unit.WriterImageB.Data, b);
    EXPECT_EQ(unit.WriterImageA.Data[0xC000], extend[0]);
    EXPECT_EQ(unit.WriterImageB.Data[0xC000], extend[0x4000]);
    EXPECT_EQ(unit.WriterImageB.Data[0], file2[0]);

    // The fields stay as the run set them: a second call writes the same bytes.
    EXPECT_EQ(unit.WriterBankSize, (std::array<uint32_t, 2>{0x10000, 0x5000}));
    EXPECT_TRUE(unit.IspFillWriterParams7310());
    EXPECT_EQ(unit.WriterImageA.Data, a);
}

TEST_F(WriterImageFillTest, KsxSevenThreeTwentyKindsFillTheirRanges) {
    // fill -> (image A range, image B range) it writes; file fills copy 0x1000 bytes.
    struct Case {
        WriterFill fill;
        uint32_t aFrom, aTo, bFrom, bTo;  // [from, to) changed in A and B
    };
    // The target bank fills 0x4000-0xC000 in both images. The extend bank fills 0xC000-0x10000.
    // File 1 fills only A and file 2 only B.
    const Case cases[] = {
        {WriterFill::TargetBank, 0x4000, 0xC000, 0x4000, 0xC000},
        {WriterFill::ExtendBank, 0xC000, 0x10000, 0xC000, 0x10000},
        {WriterFill::File1, 0, 0x1000, 0, 0},
        {WriterFill::File2, 0, 0, 0, 0x1000},
    };
    const Bytes source = FillPattern(0x10000, 9);
    for (const auto& c : cases) {
        SCOPED_TRACE("fill " + std::to_string(static_cast<int>(c.fill)));
        unit7320.ClearWriterImages();
        Load(unit7320, source);
        EXPECT_TRUE(unit7320.IspFillWriterImage7320(c.fill, 0x1000));
        Bytes a(0x10000, 0xFF), b(0x10000, 0xFF);
        const bool extend = c.fill == WriterFill::ExtendBank;
        Put(a, c.aFrom, Slice(source, 0, c.aTo - c.aFrom));
        // B's piece comes from source offset 0x8000 for the target bank, 0x4000 for the extend
        // bank, and 0 for file 2.
        Put(b, c.bFrom, Slice(source, c.bFrom == 0 ? 0 : extend ? 0x4000 : 0x8000, c.bTo - c.bFrom));
        EXPECT_EQ(unit7320.WriterImageA.Data, a);
        EXPECT_EQ(unit7320.WriterImageB.Data, b);
    }
}

TEST_F(WriterImageFillTest, WriterFileOverSixteenKilobytesIsRefusedWithImagesUnchanged) {
    struct Case {
        vex::McuIspUnit* unit;
        WriterFill fill;
    };
    const Case cases[] = {{&unit7310, WriterFill::File1}, {&unit7310, WriterFill::File2},
                          {&unit7320, WriterFill::File1}, {&unit7320, WriterFill::File2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.unit == &unit7310 ? "7310 " : "7320 ") + "fill " +
                     std::to_string(static_cast<int>(c.fill)));
        c.unit->ClearWriterImages();
        Load(*c.unit, FillPattern(0x10000, 5));
        // A target bank fill first puts non-blank data in the images, so the unchanged check has
        // content to compare.
        c.unit == &unit7310 ? unit7310.IspFillWriterImage7310(WriterFill::TargetBank, 0)
                            : unit7320.IspFillWriterImage7320(WriterFill::TargetBank, 0);
        const Bytes a = c.unit->WriterImageA.Data, b = c.unit->WriterImageB.Data;
        dialogs.ClearCalls();
        // 0x4001 is one byte over 16 KB, and the fill must be refused with the images left as they
        // were.
        const bool filled = c.unit == &unit7310 ? unit7310.IspFillWriterImage7310(c.fill, 0x4001)
                                                : unit7320.IspFillWriterImage7320(c.fill, 0x4001);
        EXPECT_FALSE(filled);
        EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"Writer file length > 16K, please check it!"});
        EXPECT_EQ(c.unit->WriterImageA.Data, a);
        EXPECT_EQ(c.unit->WriterImageB.Data, b);
        // Exactly 16 KB still fits.
        dialogs.ClearCalls();
        EXPECT_TRUE(c.unit == &unit7310 ? unit7310.IspFillWriterImage7310(c.fill, 0x4000)
                                        : unit7320.IspFillWriterImage7320(c.fill, 0x4000));
        EXPECT_TRUE(dialogs.Messages().empty());
    }
}

TEST_F(WriterImageFillTest, KsxSevenThreeTwentyParameterBlock) {
    struct Case {
        const char* name;
        std::array<uint32_t, 3> size;
        std::array<uint8_t, 3> loaded;
        uint8_t pageErase, kilobytes;
        Bytes block;
    };
    // Three sizes as size minus one, then three sums, with an unloaded bank giving size 00 00 and
    // sum FF FF. Page erase 1 with 20 KB gives 10 14, and 0 with 0 gives 00 00.
    const Case cases[] = {
        {"all loaded", {0x10000, 0x8000, 0x5000}, {1, 1, 1}, 1, 20,
         {0xFF, 0xFF, 0x7F, 0xFF, 0x4F, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x10, 0x14}},
        {"size 0 stays 0", {0, 0x100, 0x8000}, {1, 1, 1}, 0, 0,
         {0x00, 0x00, 0x00, 0xFF, 0x7F, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x00, 0x00}},
        {"bank 2 not loaded", {0x10000, 0x10000, 0x5000}, {1, 1, 0}, 1, 20,
         {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x11, 0x22, 0x33, 0x44, 0xFF, 0xFF, 0x10, 0x14}},
        {"none loaded", {0x10000, 0x10000, 0x5000}, {0, 0, 0}, 0, 0,
         {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        firmware::WriterParams7320 params;
        params.bankSize = c.size;
        params.bankLoaded = c.loaded;
        params.bankSum = {0x1122, 0x3344, 0x5566};
        params.bank2PageErase = c.pageErase;
        params.bank2Kilobytes = c.kilobytes;
        const auto block = firmware::WriterParameterBlock7320(params);
        EXPECT_EQ(Bytes(block.begin(), block.end()), c.block);
    }
}

TEST_F(WriterImageFillTest, EntryKeyComesFromTheSettingOrItsDefault) {
    // The folder is created so the INI file can be written.
    std::filesystem::create_directories(app.settings.DefaultIniFilePath().parent_path());
    platform::IniFile ini(app.settings.DefaultIniFilePath());
    EXPECT_EQ(vex::ReadWriterEntryKey(ini), vex::kDefaultWriterEntryKey);
    // Four hex digits in either case are read as the key. Five digits, a non-hex digit, empty text
    // or a sign all fall back to the default.
    const std::pair<const char*, uint16_t> cases[] = {
        {"1234", 0x1234}, {"beEF", 0xBEEF}, {"12345", vex::kDefaultWriterEntryKey},
        {"12G4", vex::kDefaultWriterEntryKey}, {"", vex::kDefaultWriterEntryKey}, {"+123", vex::kDefaultWriterEntryKey},
    };
    for (const auto& [text, key] : cases) {
        SCOPED_TRACE(text);
        ASSERT_TRUE(ini.WriteString(vex::setting::kWriterSection, vex::setting::kWriterEntryKey, text));
        EXPECT_EQ(vex::ReadWriterEntryKey(ini), key);
    }
}

}  // namespace
