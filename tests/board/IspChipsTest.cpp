/*
 * Drives the simulated ISP chips through the PC's bus and checks the results. Writes to control
 * slave 0x94 and address slave 0x96 switch direct modes, enter and leave ISP mode, erase flash
 * kilobytes and program pages. The tests then check the chip's state, the bus log and the flash
 * contents. The fixture holds one SimBoard and wraps the bus master's WriteBytes and RandomRead.
 * SetIspTarget picks the chip model before a case, and Isp(), McuIsp() or SerialFlashIsp() reach
 * it. A separate test checks the flash check codes on the nine bytes "123456789".
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BusMaster.h"
#include "board/FlashCheckCodes.h"
#include "board/SimBoard.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Target = board::SimBoard::IspTarget;

class IspChipsTest : public ::testing::Test {
protected:
    // Slave and register go in front of the payload so WriteBytes sends one transaction; data is
    // taken by value, so the caller's vector is not changed.
    void Write(uint8_t slave, uint8_t reg, Bytes data) {
        data.insert(data.begin(), {slave, reg});
        board::WriteBytes(board.pcBus, data);
    }
    // A one-byte random read: register byte first, then one byte read back from the same slave.
    uint8_t Read(uint8_t slave, uint8_t reg) {
        uint8_t value = 0;
        board::RandomRead(board.pcBus, slave, reg, 1, &value);
        return value;
    }

    board::SimBoard board;
};

// The byte sum is 0x31 + 0x32 + ... + 0x39 = 49 + ... + 57 = 477 = 0x01DD.
TEST(FlashCheckCodesTest, CatalogueCheckValuesAndSums) {
    const std::string check = "123456789";
    const auto* bytes = reinterpret_cast<const uint8_t*>(check.data());
    EXPECT_EQ(board::FlashCrc8(bytes, 9), 0xF4);
    EXPECT_EQ(board::FlashCrc16(bytes, 9), 0x31C3);
    EXPECT_EQ(board::FlashByteSum(bytes, 9), 0x01DD);
    // Words 0x3231 0x3433 0x3635 0x3837 and the odd last byte 0x39 as a low byte.
    EXPECT_EQ(board::FlashWordSum(bytes, 9), 0xD509);
    // Without the odd byte the four words alone add to 0xD4D0, which is 0x39 less than the
    // nine-byte sum.
    EXPECT_EQ(board::FlashWordSum(bytes, 8), 0xD4D0);
}

// Per target, 0x40 at 0x90 sets direct mode 1 and bridges the bus, 0x80 at 0x6F sets mode 2, and
// each 0x02 at 0xEE returns to mode 0 and counts one reset, so there are two per target.
TEST_F(IspChipsTest, DirectModesStayWhateverTheTarget) {
    for (const auto target : {Target::Ksx6690, Target::Ksx7310, Target::Ksx7320}) {
        SCOPED_TRACE(static_cast<int>(target));
        board.SetIspTarget(target);
        const int resets = board.controlSlave.Resets();
        Write(0x94, 0x90, {0x40});
        EXPECT_EQ(board.controlSlave.DirectMode(), 1);
        EXPECT_TRUE(board.pcBus.Bridged());
        Write(0x94, 0xEE, {0x02});
        EXPECT_EQ(board.controlSlave.DirectMode(), 0);
        EXPECT_FALSE(board.pcBus.Bridged());
        // After leaving mode 1, the KSX7310 and KSX7320 must be out of ISP mode; the KSX6690 is
        // not checked here.
        EXPECT_FALSE(target != Target::Ksx6690 && board.Isp().InIspMode());
        Write(0x94, 0x6F, {0x80});
        EXPECT_EQ(board.controlSlave.DirectMode(), 2);
        Write(0x94, 0xEE, {0x02});
        EXPECT_EQ(board.controlSlave.DirectMode(), 0);
        // After leaving mode 2 only the KSX6690 must be out of ISP mode.
        EXPECT_FALSE(target == Target::Ksx6690 && board.Isp().InIspMode());
        EXPECT_EQ(board.controlSlave.Resets(), resets + 2);
    }
}

TEST_F(IspChipsTest, SerialFlashLeavesIspModeByBitSevenOrTheRestart) {
    auto& programmer = *board.SerialFlashIsp();
    Write(0x94, 0x6F, {0x80});
    // The restart leaves ISP mode: a status write is ignored until 0x6F sets it again.
    Write(0x94, 0xEE, {0x06});
    EXPECT_FALSE(board.Isp().InIspMode());
    const uint8_t status = programmer.Status();
    Write(0x94, 0x60, {0x68});
    Write(0x94, 0x61, {0x01});
    Write(0x94, 0x64, {0x02});
    Write(0x94, 0x60, {0x69});
    EXPECT_EQ(programmer.Status(), status);
    Write(0x94, 0x6F, {0xFF});  // bits 4 and 1 are not kept
    EXPECT_EQ(board.controlSlave.Registers()[0x6F], 0xC0);
    // With bit 7 cleared the chip leaves ISP mode and direct mode goes back to 0.
    Write(0x94, 0x6F, {0x7F});
    EXPECT_FALSE(board.Isp().InIspMode());
    EXPECT_EQ(board.controlSlave.DirectMode(), 0);
    // The address slave takes 0x92 and nothing comes of it.
    Write(0x96, 0x92, {0x05, 0x00});
    // In the log "@96" is the address, "+" an acknowledged byte, "S" and "P" start and stop.
    EXPECT_EQ(board.pcBus.Transactions().back(), "S @96+ 92+ 05+ 00+ P");
}

// A page number written to 0x91 with bit 7 set erases one kilobyte, and 0x90 picks the bank. For
// example, KSX7310 page 95 maps to 0x10000 + (95 - 64) * 1024 = 0x17C00. Page 96 there, page 32 of
// bank 2 and select 0x60 erase nothing.
TEST_F(IspChipsTest, PageErasesFollowTheEraseSelect) {
    struct Case {
        Target target;
        uint8_t select;
        uint8_t page;
        uint32_t erased;  // flash address of the erased kilobyte; 0xFFFFFFFF: none
    };
    const Case cases[] = {
        {Target::Ksx7310, 0x40, 0, 0},
        {Target::Ksx7310, 0x40, 64, 0x10000},  // the extend bank
        {Target::Ksx7310, 0x40, 95, 0x10000 + 31 * 1024},
        {Target::Ksx7310, 0x40, 96, 0xFFFFFFFF},
        {Target::Ksx7320, 0x40, 64, 0x10000},  // bank 1
        {Target::Ksx7320, 0x40, 127, 0x10000 + 63 * 1024},
        {Target::Ksx7320, 0x42, 0, 0x20000},  // bank 2
        {Target::Ksx7320, 0x42, 32, 0xFFFFFFFF},
        {Target::Ksx7320, 0x60, 0, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.select) + " page " + std::to_string(c.page));
        board.SetIspTarget(c.target);
        auto& flash = board.Isp().Flash();
        // The whole flash is zeroed first so that counting 0xFF bytes measures only what the erase
        // did.
        flash.Fill(0, Bytes(flash.Size(), 0x00));
        Write(0x94, 0x90, {c.select});
        Write(0x94, 0x91, {static_cast<uint8_t>(c.page | 0x80)});
        uint32_t erased = 0;
        // Counting over the whole flash catches an erase of the wrong size or at a second place,
        // not just a wrong first kilobyte.
        for (uint32_t a = 0; a < flash.Size(); ++a) erased += flash.Read(a) == 0xFF;
        if (c.erased == 0xFFFFFFFF) {
            EXPECT_EQ(erased, 0u);
        } else {
            EXPECT_EQ(erased, 1024u);
            EXPECT_EQ(flash.Read(c.erased, 1024), Bytes(1024, 0xFF));
        }
    }
}

TEST_F(IspChipsTest, FaultSwitches) {
    board.SetIspTarget(Target::Ksx7310);
    auto* chip = board.McuIsp();
    Write(0x94, 0x90, {0x40});

    // A busy bit stuck: the page-program bit never clears.
    chip->pageBusy.SetReads(-1);
    // Address bytes go high first: {0x01, 0x00} below puts the data at 256.
    Write(0x96, 0x92, {0x00, 0x00});
    Write(0x94, 0x94, {0x12});
    for (int i = 0; i < 10; ++i) ASSERT_EQ(Read(0x94, 0x90), 0x50);
    chip->pageBusy.SetReads(0);
    EXPECT_EQ(Read(0x94, 0x90), 0x40);

    // Stuck once started: idle until the next page, then busy for ever.
    chip->pageBusy.SetStuckOnceStarted(true);
    EXPECT_EQ(Read(0x94, 0x90), 0x40);
    std::vector<int> hooked;
    chip->SetPageHook([&hooked](int pages) { hooked.push_back(pages); });
    Write(0x94, 0x94, {0x12});
    for (int i = 0; i < 10; ++i) ASSERT_EQ(Read(0x94, 0x90), 0x50);
    // The hook runs once, at the program that sticks, and gets the chip's programmed-page count.
    EXPECT_EQ(hooked, std::vector<int>{chip->PagesProgrammed()});
    chip->SetPageHook({});
    chip->pageBusy.SetStuckOnceStarted(false);
    Write(0x94, 0x94, {0x12});
    EXPECT_EQ(Read(0x94, 0x90), 0x40);

    // A wrong select read-back.
    chip->SetSelectReadBack(0x44);
    EXPECT_EQ(Read(0x94, 0x90), 0x44);
    chip->SetSelectReadBack(std::nullopt);

    // A byte corrupted while bank 0 programs.
    chip->SetCorruptByte(board::CorruptByte{0, 257, 0x01});
    Write(0x96, 0x92, {0x01, 0x00});
    Write(0x94, 0x94, {'1', '2', '3'});
    EXPECT_EQ(chip->Flash().Read(256, 3), (Bytes{'1', '3', '3'}));
    chip->SetCorruptByte(std::nullopt);

    // Writes the chip records; 0x39 <- 0x02 leaves only a KSX7320.
    Write(0x94, 0x36, {0x00});
    Write(0x94, 0x39, {0x02});
    // Two bytes at 0xA0 are recorded as 0xA0 and 0xA1, so the register number steps per data byte.
    Write(0x94, 0xA0, {0x12, 0x34});
    using Pair = std::pair<uint8_t, uint8_t>;
    EXPECT_EQ(chip->Recorded(), (std::vector<Pair>{{0x36, 0x00}, {0x39, 0x02}, {0xA0, 0x12}, {0xA1, 0x34}}));
    EXPECT_TRUE(chip->InIspMode());

    // Absent: neither slave answers.
    board.SetIspAbsent(true);
    board.pcBus.ClearLog();
    Write(0x94, 0x90, {0x00});
    Write(0x96, 0x92, {0x00});
    EXPECT_EQ(board.pcBus.Transactions(), (std::vector<std::string>{"S @94- P", "S @96- P"}));
    EXPECT_TRUE(chip->InIspMode());
}

}  // namespace
