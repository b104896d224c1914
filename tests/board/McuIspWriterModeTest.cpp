/*
 * Tests the writer mode of the MCU ISP engine on a KSX7310. A two-byte key written to control
 * register 0xAC enters writer mode only when it matches the key set on the chip. After that, 0x68
 * at the address slave followed by a write at control register 0x00 erases both writer banks.
 * Writing 0xA0 + bank picks a page for the next 256-byte data write, and 0x48 finishes. Data lands
 * in the writer banks, not in the target flash, and a KSX7320 has no writer mode.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "board/BusMaster.h"
#include "board/SimBoard.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Target = board::SimBoard::IspTarget;

constexpr uint8_t kControlSlave = 0x94;
constexpr uint8_t kAddress = 0x96;

class McuIspWriterModeTest : public ::testing::Test {
protected:
    // The key test calls this again for each case so that chip points at the engine SetIspTarget
    // gives.
    void SetUp() override {
        board.SetIspTarget(Target::Ksx7310);
        chip = board.McuIsp();
    }
    void Write(uint8_t slave, uint8_t reg, Bytes data) {
        data.insert(data.begin(), {slave, reg});
        board::WriteBytes(board.pcBus, data);
    }
    void SendKey(uint8_t k1, uint8_t k2) { Write(kControlSlave, 0xAC, {k1, k2}); }
    // The address slave's 0x68 only arms the erase; the following write at control register 0x00
    // carries it out.
    void Erase() {
        Write(kAddress, 0x68, {0x00});
        Write(kControlSlave, 0x00, {0x00});
    }
    // The bank picks the address-slave register, so bank 1 uses 0xA1, and the page number is its
    // data byte.
    void Program(int bank, uint8_t page, const Bytes& bytes) {
        Write(kAddress, static_cast<uint8_t>(0xA0 + bank), {page});
        Write(kControlSlave, 0x00, bytes);
    }
    // Bytes wrap at 256: seed 1 gives 1, 8, 15, ..., then i = 37 gives 1 + 259 = 260, stored as 4.
    static Bytes Pattern(uint8_t seed) {
        Bytes bytes(256);
        for (int i = 0; i < 256; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
        return bytes;
    }

    board::SimBoard board;
    board::McuIspEngine* chip = nullptr;
};

TEST_F(McuIspWriterModeTest, KeyDecidesEntryAndAcknowledge) {
    struct Case {
        const char* name;
        bool keyGiven;
        uint8_t k1, k2;
        bool enters;
    };
    const Case cases[] = {
        {"no key given", false, 0x5A, 0xC3, false},
        {"wrong first byte", true, 0x5B, 0xC3, false},
        {"wrong second byte", true, 0x5A, 0xC4, false},
        {"right key", true, 0x5A, 0xC3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        if (c.keyGiven) chip->SetWriterKey(0x5A, 0xC3);
        // Only the first key byte is checked here: it is accepted just when a key is set and k1 is
        // 0x5A.
        EXPECT_EQ(chip->AcceptsControlByte(0xAC, c.k1), c.keyGiven && c.k1 == 0x5A);
        SendKey(c.k1, c.k2);
        // A refused key byte is not acknowledged on the bus.
        const std::string sent = board.pcBus.Transactions().back();
        // A "-" in the log marks a refused byte, so only the right key leaves none.
        EXPECT_EQ(sent.find('-') == std::string::npos, c.enters) << sent;
        EXPECT_EQ(chip->InWriterMode(), c.enters);
        EXPECT_EQ(chip->InIspMode(), c.enters);
        // Writer traffic without writer mode programs nothing.
        Erase();
        Program(0, 0, Bytes(256, 0x00));
        if (!c.enters) {
            EXPECT_EQ(chip->WriterBank(0), Bytes(65536, 0xFF));
            EXPECT_EQ(chip->PagesProgrammed(), 0);
        }
    }
}

TEST_F(McuIspWriterModeTest, EraseProgramBothBanksAndFinish) {
    chip->SetWriterKey(0x12, 0x34);
    SendKey(0x12, 0x34);
    SendKey(0x12, 0x34);  // a repeat is harmless
    ASSERT_TRUE(chip->InWriterMode());

    // Before the erase a page program does nothing.
    Program(0, 3, Bytes(256, 0x00));
    EXPECT_EQ(chip->WriterBank(0), Bytes(65536, 0xFF));

    // Old bytes in both banks go with the erase.
    Erase();
    Program(0, 0, Bytes(256, 0x00));
    Program(1, 0, Bytes(256, 0x00));
    Erase();
    EXPECT_EQ(chip->WriterBank(0), Bytes(65536, 0xFF));
    EXPECT_EQ(chip->WriterBank(1), Bytes(65536, 0xFF));

    Program(0, 0, Pattern(1));
    // Page 255 is the last 256-byte page of the 64 KiB bank, at offset 65280.
    Program(0, 255, Pattern(2));
    Program(1, 7, Pattern(3));
    // A short page programs nothing.
    Program(1, 8, Bytes(16, 0x00));

    Bytes a(65536, 0xFF), b(65536, 0xFF);
    std::copy_n(Pattern(1).begin(), 256, a.begin());
    std::copy_n(Pattern(2).begin(), 256, a.begin() + 255 * 256);
    std::copy_n(Pattern(3).begin(), 256, b.begin() + 7 * 256);
    EXPECT_EQ(chip->WriterBank(0), a);
    EXPECT_EQ(chip->WriterBank(1), b);
    // The target flash is untouched.
    EXPECT_EQ(chip->Flash().Read(0, 256), Bytes(256, 0xFF));

    // 0x48 at the address slave ends writer mode and ISP mode together.
    Write(kAddress, 0x48, {0x00});
    EXPECT_FALSE(chip->InWriterMode());
    EXPECT_FALSE(chip->InIspMode());
    // After the finish the banks stay and take nothing more.
    Erase();
    Program(0, 1, Bytes(256, 0x00));
    EXPECT_EQ(chip->WriterBank(0), a);
    EXPECT_EQ(chip->WriterBank(1), b);
}

TEST_F(McuIspWriterModeTest, SevenThreeTwentyHasNoWriterMode) {
    board.SetIspTarget(Target::Ksx7320);
    chip = board.McuIsp();
    chip->SetWriterKey(0x12, 0x34);
    SendKey(0x12, 0x34);
    EXPECT_FALSE(chip->InWriterMode());
}

}  // namespace
