/*
 * Tests BoardLink register and device access over the four link kinds against the simulated board.
 * Access over USB shows as bridge out-blocks, and the other kinds show as printer-port
 * transactions. Reads must refuse destinations or transfers they cannot fit without writing
 * anything. McuStopAndCheck trusts a passed check, skipping its sleeps, until McuRun or until
 * kLinkCheckValidMs after the first pass.
 */
#include <gtest/gtest.h>

#include <array>
#include <concepts>
#include <regex>
#include <thread>
#include <type_traits>

#include "link/LinkKind.h"
#include "tests/support/LinkFixture.h"
#include "tests/support/LinkNames.h"

namespace {

using testing_support::LinkFixture;
using vex::kCommDdcci;
using vex::kCommIic;
using vex::kCommRs232;
using vex::kCommUsb;

// Above link/ and app/ the link kind is a token: no comparison with a number
// or another kind (3 == kind, kind < other), no switch on it, no number or
// kind made from it or from a number outside link/LinkKind.h.
static_assert(!std::equality_comparable<vex::LinkKind>);
static_assert(!std::equality_comparable_with<vex::LinkKind, int>);
static_assert(!std::totally_ordered<vex::LinkKind>);
static_assert(!std::is_convertible_v<vex::LinkKind, long long> && !std::is_enum_v<vex::LinkKind>);
static_assert(!std::is_constructible_v<vex::LinkKind, int>);

class RegisterAccessPerLink : public ::testing::TestWithParam<int> {
protected:
    // LinkFixture is built first, so the comm type from the parameter is set before each test body
    // runs.
    RegisterAccessPerLink() { vex::SetCommType(f.link, GetParam()); }
    LinkFixture f;
};

using testing_support::LinkName;

INSTANTIATE_TEST_SUITE_P(Links, RegisterAccessPerLink, ::testing::Values(kCommIic, kCommRs232, kCommDdcci, kCommUsb),
                         LinkName);

// One 16-byte-family request covers a whole page over USB. The other links send a fetch of 41 plus
// the register and then a read; for 0x29 that is "S @6A+ 41+ 29+ P" followed by a read showing
// page[0x29].
TEST_P(RegisterAccessPerLink, PageReadLandsAsTheBoardHoldsIt) {
    std::array<uint8_t, 256> page{};
    f.link.RegReadAt(0, 256, true, page);
    EXPECT_EQ(page, f.board.scaler.View());
    EXPECT_EQ(f.board.pcBus.ProtocolErrors(), 0);

    auto transactions = f.Transactions();
    if (GetParam() == kCommUsb) {
        ASSERT_EQ(f.usbBridge.OutBlocks().size(), 1u);
        EXPECT_EQ(f.usbBridge.OutBlocks()[0].bytes[5], 0x16);
        return;
    }
    // Each register: the fetch command and the read of the fetched byte;
    // DDCCI adds one discarded read.
    const size_t perRegister = GetParam() == kCommDdcci ? 3 : 2;
    ASSERT_EQ(transactions.size(), 256 * perRegister);
    char expected[64];
    std::snprintf(expected, sizeof expected, "S @6A+ 41+ 29+ P");
    EXPECT_EQ(transactions[0x29 * perRegister], expected);
    std::snprintf(expected, sizeof expected, "S @6A+ 08+ Sr @6B+ r%02X- P", page[0x29]);
    EXPECT_EQ(transactions[0x29 * perRegister + perRegister - 1], expected);
    // The DDCCI discarded read has the same text as the kept read after it.
    if (GetParam() == kCommDdcci) {
        EXPECT_EQ(transactions[0x29 * 3 + 1], expected);
    }
}

TEST_P(RegisterAccessPerLink, RegWriteReachesTheScaler) {
    f.link.RegWrite(0x31, 0x5C);
    EXPECT_EQ(f.board.scaler.Get(0x31), 0x5C);
    ASSERT_FALSE(f.board.scaler.Writes().empty());
    EXPECT_EQ(f.board.scaler.Writes().back(), std::make_pair(uint8_t{0x31}, uint8_t{0x5C}));
}

TEST_P(RegisterAccessPerLink, SingleRegisterReadTouchesOnlyItsOffset) {
    std::array<uint8_t, 256> page;
    page.fill(0xEE);
    f.link.RegReadAt(0x29, 1, true, page);
    // Offset equals register number, so only page[0x29] changes and everything else keeps 0xEE.
    for (int r = 0; r < 256; ++r) {
        EXPECT_EQ(page[r], r == 0x29 ? f.board.scaler.Get(0x29) : 0xEE) << r;
    }
}

TEST_P(RegisterAccessPerLink, DeviceBehindTheMcuReadsSeventeenBytes) {
    for (int i = 0; i < 256; ++i) f.board.deviceEeprom.Data()[i] = static_cast<uint8_t>(0x80 + i);
    f.link.ParseDeviceAddress("A0");
    std::array<uint8_t, 256> bytes{};
    // A count of 16 fills offsets 0 through 16, seventeen bytes, and leaves offset 17 at 0.
    f.link.DevReadViaMcu(0, 16, true, bytes);
    for (int i = 0; i <= 16; ++i) EXPECT_EQ(bytes[i], 0x80 + i) << i;
    EXPECT_EQ(bytes[17], 0);
}

TEST(RegisterAccess, SilentDebugSlaveReadsAsItsAddress) {
    LinkFixture f;
    f.board.pcBus.SetAbsent(0x6A, true);
    std::array<uint8_t, 256> page{};
    f.link.RegReadAt(0x10, 4, true, page);
    // Every read from the silent slave comes back as its address, 0x6A.
    for (int r = 0x10; r < 0x14; ++r) EXPECT_EQ(page[r], 0x6A);
}

TEST(RegisterAccess, UsbReadsStayInsideTheTransferBuffer) {
    LinkFixture f;
    vex::SetCommType(f.link, kCommUsb);
    std::array<uint8_t, 400> big;
    big.fill(0xEE);
    // The transfer buffer holds 300 bytes. 289 registers need 19 reads of 16, which is 304 bytes,
    // and 0x20 + 281 is 313. Each refused call leaves the destination untouched and sends no
    // block.
    f.link.RegRead(0, 289, true, big);          // 19 requests would pass 300 bytes
    f.link.RegReadAt(0x20, 281, true, big);     // start + n > 300
    f.link.RegReadLong(0, 301, true, big);
    std::array<uint8_t, 4> small{};
    EXPECT_FALSE(f.link.BusRead(0x6A, 0x08, 1, small));  // a USB read moves 16 bytes
    EXPECT_TRUE(f.usbBridge.OutBlocks().empty());
    for (uint8_t b : big) ASSERT_EQ(b, 0xEE);

    // 288 = 18 × 16 fits exactly, giving 18 blocks.
    f.link.RegRead(0, 288, true, big);
    EXPECT_EQ(f.usbBridge.OutBlocks().size(), 18u);
}

TEST(RegisterAccess, UsbReadsWithoutABridgeLeaveTheDestinationAlone) {
    LinkFixture f;
    vex::SetCommType(f.link, kCommUsb);
    f.link.ParseDeviceAddress("A0");
    std::array<uint8_t, 16> earlier{};
    // This read fills the transfer buffer first, so the later failed reads must not copy its old
    // bytes. All five failures together raise a single host message.
    ASSERT_TRUE(f.link.RegRead(0x00, 16, true, earlier));  // the transfer buffer holds its bytes
    f.usbBridge.SetNoBridge(true);
    f.link.CloseBridge();
    std::array<uint8_t, 256> page;
    page.fill(0xEE);
    f.link.RegRead(0x00, 5, true, page);
    f.link.RegReadAt(0x00, 256, true, page);
    f.link.RegReadAt(0x10, 3, false, page);
    f.link.RegReadLong(0x00, 16, true, page);
    f.link.DevReadViaMcu(0x00, 16, true, page);
    for (uint8_t b : page) ASSERT_EQ(b, 0xEE);
    EXPECT_EQ(f.host.messages.size(), 1u);
}

TEST(RegisterAccess, PortReadsRefuseADestinationTooSmall) {
    LinkFixture f;
    std::array<uint8_t, 0x20> small;
    small.fill(0xEE);
    // 0x1E + 4 reaches 0x22 in a 0x20-byte array, so nothing is sent at all.
    f.link.RegReadAt(0x1E, 4, true, small);  // would reach offset 0x21
    f.link.RegRead(0, 0x21, true, small);
    f.link.DevReadDirectRange(0xA0, 0x10, 0x21, small);
    EXPECT_TRUE(f.board.pcBus.Log().empty());
    for (uint8_t b : small) EXPECT_EQ(b, 0xEE);
}

TEST(RegisterAccess, UsbRegReadOfFiveRegistersIsOneRequest) {
    LinkFixture f;
    vex::SetCommType(f.link, kCommUsb);
    std::array<uint8_t, 5> five{};
    f.link.RegRead(0x40, 5, true, five);
    ASSERT_EQ(f.usbBridge.OutBlocks().size(), 1u);
    // Byte 4 of the block is the read length: 16, even for five registers.
    EXPECT_EQ(f.usbBridge.OutBlocks()[0].bytes[4], 16);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(five[i], f.board.scaler.Get(0x40 + i));
}

TEST(RegisterAccess, UsbReadAtWithoutAutoIncrementKeepsTheLastReading) {
    LinkFixture f;
    vex::SetCommType(f.link, kCommUsb);
    std::array<uint8_t, 256> page{};
    // Without auto-increment over USB only page[0x33] is set; 0x34 stays 0.
    f.link.RegReadAt(0x33, 3, false, page);
    EXPECT_EQ(page[0x33], f.board.scaler.Get(0x33));
    EXPECT_EQ(page[0x34], 0);
}

TEST(RegisterAccess, DirectDeviceAccessUsesThePrinterPortOnEveryLink) {
    LinkFixture f;
    vex::SetCommType(f.link, kCommUsb);
    for (int i = 0; i < 8; ++i) f.board.edidEeprom.Data()[i] = static_cast<uint8_t>(0x10 * i);
    std::array<uint8_t, 8> bytes{};
    f.link.DevReadDirect(0xA0, 8, bytes);
    EXPECT_EQ(bytes[7], 0x70);
    // Lower-case "a2" is accepted and reaches the key EEPROM, while direct access sends no bridge
    // blocks even on USB.
    f.link.ParseDeviceAddress("a2");
    EXPECT_TRUE(f.link.DevWriteDirect(0x05, 0x99));
    EXPECT_EQ(f.board.keyEeprom.Data()[5], 0x99);
    EXPECT_TRUE(f.usbBridge.OutBlocks().empty());
}

TEST(RegisterAccess, DeviceWriteThroughTheMcu) {
    LinkFixture f;
    f.link.ParseDeviceAddress("A0");
    f.link.DevWriteViaMcu(0x07, 0x3C);
    EXPECT_EQ(f.board.deviceEeprom.Data()[7], 0x3C);
    auto t = f.Transactions();
    // Device address (02) and data (06) go first, and the offset write (04) comes last.
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0], "S @6A+ 02+ A0+ P");
    EXPECT_EQ(t[1], "S @6A+ 06+ 3C+ P");
    EXPECT_EQ(t[2], "S @6A+ 04+ 07+ P");
}

TEST(RegisterAccess, ScalerIdIsReadAtSubAddressZeroAfterAWriteWithoutStop) {
    board::ScalerModel model;
    model.id = 0x37;
    LinkFixture f(model);
    EXPECT_EQ(f.link.ReadScalerId(vex::LinkOf(kCommIic)), 0x37);
    // The ID read writes 41 00, then restarts to 6A with 00 and reads 0x37, with no stop before
    // the read.
    EXPECT_EQ(f.board.pcBus.LogText(), "S @6A+ 41+ 00+ Sr @6A+ 00+ Sr @6B+ r37- P");
    vex::SetCommType(f.link, kCommUsb);
    EXPECT_EQ(f.link.ReadScalerId(vex::LinkOf(kCommUsb)), 0x37);
}

TEST(RegisterAccess, McuHaltAndRunOnEachLink) {
    LinkFixture f;
    f.link.McuStop(vex::LinkOf(kCommIic));
    f.link.McuRun(vex::LinkOf(kCommIic));
    vex::SetCommType(f.link, kCommUsb);
    f.link.McuStop(vex::LinkOf(kCommUsb));
    f.link.McuRun(vex::LinkOf(kCommUsb));
    vex::SetCommType(f.link, kCommRs232);
    f.link.McuStop(vex::LinkOf(kCommRs232));
    // Serial frames arrive asynchronously, so each call waits for its frame before the next,
    // keeping the halt order true/false per link.
    ASSERT_TRUE(f.serialPeer.WaitForFrames(1, std::chrono::seconds(2)));
    f.link.McuRun(vex::LinkOf(kCommRs232));
    ASSERT_TRUE(f.serialPeer.WaitForFrames(2, std::chrono::seconds(2)));
    EXPECT_EQ(f.board.mcu.HaltRequests(), (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_EQ(f.Transactions()[0], "S @6A+ 80+ 01+ P");
}

class LinkCheck : public ::testing::TestWithParam<int> {
protected:
    LinkCheck() {
        vex::SetCommType(f.link, GetParam());
    }
    LinkFixture f;
};

INSTANTIATE_TEST_SUITE_P(Links, LinkCheck, ::testing::Values(kCommIic, kCommUsb), LinkName);

// The first check sleeps 100 ms. While trusted, a second check only sends the halt and sleeps
// nothing more. McuRun drops the trust, so the third check sleeps another 100 ms.
TEST_P(LinkCheck, PassedCheckIsTrustedUntilRun) {
    EXPECT_EQ(f.link.McuStopAndCheck(vex::LinkOf(GetParam())), 1);
    EXPECT_EQ(f.link.LinkChecked(), true);
    EXPECT_EQ(f.clock.SleptMs(), 100u);

    // Trusted: the second check only halts the MCU.
    f.board.pcBus.ClearLog();
    f.usbBridge.ClearLog();
    EXPECT_EQ(f.link.McuStopAndCheck(vex::LinkOf(GetParam())), 1);
    EXPECT_EQ(f.clock.SleptMs(), 100u);
    if (GetParam() == kCommUsb) {
        ASSERT_EQ(f.usbBridge.OutBlocks().size(), 1u);
        EXPECT_EQ(f.usbBridge.OutBlocks()[0].bytes[1], 0x80);
    } else {
        EXPECT_EQ(f.board.pcBus.LogText(), "S @6A+ 80+ 01+ P");
    }

    f.link.McuRun(vex::LinkOf(GetParam()));
    EXPECT_EQ(f.link.LinkChecked(), false);
    EXPECT_EQ(f.link.McuStopAndCheck(vex::LinkOf(GetParam())), 1);
    EXPECT_EQ(f.clock.SleptMs(), 200u);
}

TEST_P(LinkCheck, CountingRegistersFailTheDeadBusTestEvenWithTheRightId) {
    board::ScalerModel model;
    model.id = 0x10;
    LinkFixture g(model);
    vex::SetCommType(g.link, GetParam());
    // Registers 1–4 read 0x12, 0x14, 0x16, 0x18 and fail the check even with ID 0x10. Three tries
    // of 100 ms give 300 ms.
    for (int r = 1; r <= 4; ++r) g.board.scaler.Page(0)[r] = static_cast<uint8_t>(0x10 + 2 * r);
    EXPECT_EQ(g.link.McuStopAndCheck(vex::LinkOf(GetParam())), 0);
    EXPECT_EQ(g.link.LinkChecked(), false);
    EXPECT_EQ(g.clock.SleptMs(), 300u);
}

TEST(LinkCheckOverThePort, SilentBusFailsAndALinkThatWakesOnTheThirdTryPasses) {
    LinkFixture f;
    f.board.pcBus.SetAbsent(0x6A, true);
    EXPECT_EQ(f.link.McuStopAndCheck(vex::LinkOf(kCommIic)), 0);
    f.board.pcBus.SetAbsent(0x6A, false);

    // First halt (1 addressing) and two dead tries (halt + 5 x 2 each).
    f.board.pcBus.SetAbsentFor(0x6A, 1 + 2 * 11);
    // The link answers from the third try, costing 300 ms of sleep.
    uint64_t before = f.clock.SleptMs();
    EXPECT_EQ(f.link.McuStopAndCheck(vex::LinkOf(kCommIic)), 1);
    EXPECT_EQ(f.clock.SleptMs() - before, 300u);
}

TEST(RegisterAccess, TwoThreadsLeaveOnlyWholeTransactions) {
    LinkFixture f;
    std::thread writer([&] {
        for (int i = 0; i < 60; ++i) f.link.RegWrite(0x80, static_cast<uint8_t>(i));
    });
    std::array<uint8_t, 256> page{};
    for (int i = 0; i < 6; ++i) f.link.RegReadAt(0x10, 16, true, page);
    writer.join();

    EXPECT_EQ(f.board.pcBus.ProtocolErrors(), 0);
    // Every transaction must be one whole write (register 01, 00 or 41) or one whole read.
    // Interleaved bytes would break the match. The final value 59 is the writer's last write.
    const std::regex whole(R"(S @6A\+ (01|00|41)\+ [0-9A-F]{2}\+ P|S @6A\+ 08\+ Sr @6B\+ r[0-9A-F]{2}- P)");
    for (const auto& t : f.Transactions()) EXPECT_TRUE(std::regex_match(t, whole)) << t;
    for (int r = 0x10; r < 0x20; ++r) EXPECT_EQ(page[r], f.board.scaler.Get(r));
    EXPECT_EQ(f.board.scaler.Get(0x80), 59);
}

}  // namespace

namespace {

TEST(LinkCheckValidity, APassIsTrustedSixtySecondsFromTheFirstAndALaterPassDoesNotPostponeTheEnd) {
    LinkFixture f;
    ASSERT_EQ(f.link.McuStopAndCheck(vex::LinkOf(kCommIic)), 1);
    const uint32_t firstPass = f.clock.TickCount();
    EXPECT_TRUE(f.link.LinkChecked());

    // The re-pass after McuRun restores trust but keeps the end fixed at firstPass +
    // kLinkCheckValidMs.
    f.clock.Advance(30000);
    f.link.McuRun(vex::LinkOf(kCommIic));  // ends the trust early; the next check runs in full
    EXPECT_FALSE(f.link.LinkChecked());
    ASSERT_EQ(f.link.McuStopAndCheck(vex::LinkOf(kCommIic)), 1);
    EXPECT_TRUE(f.link.LinkChecked());

    // This advance lands exactly one millisecond before that end.
    f.clock.Advance(firstPass + vex::BoardLink::kLinkCheckValidMs - 1 - f.clock.TickCount());
    EXPECT_TRUE(f.link.LinkChecked());
    f.clock.Advance(1);
    EXPECT_FALSE(f.link.LinkChecked()) << "sixty seconds after the first pass, whatever passed since";

    // The next pass starts a new period.
    ASSERT_EQ(f.link.McuStopAndCheck(vex::LinkOf(kCommIic)), 1);
    f.clock.Advance(vex::BoardLink::kLinkCheckValidMs - 1);
    EXPECT_TRUE(f.link.LinkChecked());
}

}  // namespace
