// The 1-to-4 writer's programming on the simulated board: the KSX7310
// writer's key, erase, writer banks and finish over the printer port and
// the USB bridge, and the two-chip KSX7320 writer over the printer port.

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
#include "tests/support/IntelHexText.h"
#include "tests/support/LinkNames.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Target = board::SimBoard::IspTarget;
using testing_support::LinesOf;
using testing_support::McuIspFixture;
using vex::WriterBank;
using vex::WriterChip;
using testing_support::UpperHex;
using testing_support::kPort;
using testing_support::kUsb;

// Byte i is (i * 11 + seed + i / 257) & 0xFF. Without the i / 257 term every 256-byte page would
// be identical, because 11 is odd and i * 11 repeats every 256 bytes. For seed 1, byte 0 is 0x01
// and byte 257 is (2827 + 1 + 1) & 0xFF = 0x0D. Different seeds keep the banks apart.
Bytes WriterPattern(size_t n, unsigned seed) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>((i * 11 + seed + i / 257) & 0xFF);
    return bytes;
}

// The bus transaction of a write of these bytes, every one acknowledged.
std::string WriteTransaction(const Bytes& bytes) {
    // The first byte is printed as the addressed slave with "@", so a record passed here must lead
    // with its slave byte. For {0x94, 0x94, 0x01} the text is "S @94+ 94+ 01+ P".
    std::string t = "S @" + UpperHex(bytes[0], 2) + "+";
    for (size_t i = 1; i < bytes.size(); ++i) t += " " + UpperHex(bytes[i], 2) + "+";
    return t + " P";
}

// The fixture starts every test on the KSX7310 target. It creates the settings folder so SetKey's
// ini write has somewhere to go, and hands both units' run logs to app.Shown.
class WriterProgramTest : public ::testing::Test, public McuIspFixture {
protected:
    WriterProgramTest() {
        board.SetIspTarget(Target::Ksx7310);
        std::filesystem::create_directories(app.settings.DefaultIniFilePath().parent_path());
        app.Shown(unit7310.RunLog());
        app.Shown(unit7320.RunLog());
    }

    // Writes the key text under the writer section of the default ini file. Cases that want no
    // setting delete that file instead of calling this.
    void SetKey(const char* text) {
        platform::IniFile(app.settings.DefaultIniFilePath())
            .WriteString(vex::setting::kWriterSection, vex::setting::kWriterEntryKey, text);
    }
    // The printer-port bus log, one string per transaction, in the form checked by
    // WriteTransaction.
    std::vector<std::string> Transactions() { return board.pcBus.Transactions(); }
    // Progress lines written with this prefix.
    std::vector<std::string> Written(const std::string& prefix) {
        // Matches the text anywhere in a line, so progress lines with a leading field, such as "2
        // Bank 1 Program 0", are found.
        std::vector<std::string> lines;
        for (const auto& line : written)
            if (line.find(prefix) != std::string::npos) lines.push_back(line);
        return lines;
    }

    // Members are built before the constructor body runs, so the constructor can already pass
    // their run logs to app.Shown.
    vex::Ksx7310Unit unit7310{app.Services()};
    vex::Ksx7320Unit unit7320{app.Services()};
};

// Cases: the exact key, a wrong low byte, the two bytes swapped, and no setting at all, where the
// board holds kDefaultWriterEntryKey split into its high and low byte.
TEST_F(WriterProgramTest, EntryKeyIsTakenOnlyWhenItMatchesTheWriters) {
    struct Case {
        const char* setting;  // nullptr: no setting
        uint8_t k1, k2;       // the board's key
        bool taken;
    };
    const Case cases[] = {
        {"1234", 0x12, 0x34, true},
        {"1234", 0x12, 0x35, false},
        {"1234", 0x43, 0x21, false},
        {nullptr, static_cast<uint8_t>(vex::kDefaultWriterEntryKey >> 8),
         static_cast<uint8_t>(vex::kDefaultWriterEntryKey), true},
    };
    // Each case resets the target and the board's key and deletes the ini file, so neither the
    // chip state nor a setting from an earlier case carries over.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.setting ? c.setting : "default") + " board " + UpperHex(c.k1, 2) + UpperHex(c.k2, 2));
        board.SetIspTarget(Target::Ksx7310);
        board.McuIsp()->SetWriterKey(c.k1, c.k2);
        std::filesystem::remove(app.settings.DefaultIniFilePath());
        if (c.setting) SetKey(c.setting);
        board.pcBus.ClearLog();
        EXPECT_EQ(unit7310.IspSendEntryKey(), c.taken);
        EXPECT_EQ(board.McuIsp()->InWriterMode(), c.taken);
        const auto t = Transactions();
        // A setting of "1234" expects the single transaction "S @94+ AC+ 12+ 34+ P". With no
        // setting, the default key is printed as four hex digits and split the same way.
        const std::string key = c.setting ? c.setting : UpperHex(vex::kDefaultWriterEntryKey, 4);
        if (c.taken) {
            EXPECT_EQ(t, std::vector<std::string>{"S @94+ AC+ " + key.substr(0, 2) + "+ " + key.substr(2) + "+ P"});
        } else {
            // A refused key leaves ten transactions, each holding at least one unacknowledged byte
            // ('-').
            ASSERT_EQ(t.size(), 10u);
            for (const auto& each : t) EXPECT_NE(each.find('-'), std::string::npos) << each;
        }
    }
    // No handshake over the bridge: the writer erase carries the key there.
    app.linkChoice = kUsb;
    // IspSendEntryKey returns false over the bridge and writes nothing to its log.
    board.usbBridge.ClearLog();
    EXPECT_FALSE(unit7310.IspSendEntryKey());
    EXPECT_TRUE(board.usbBridge.Log().empty());
}

TEST_F(WriterProgramTest, KsxSevenThreeTenWriterBanksEqualTheImagesOnBothLinks) {
    SetKey("A55A");
    unit7310.WriterImageA.Data = WriterPattern(0x10000, 1);
    unit7310.WriterImageB.Data = WriterPattern(0x10000, 2);
    for (const int link : {kPort, kUsb}) {
        SCOPED_TRACE(link == kPort ? "port" : "usb");
        // The target is reset on each pass, so the bridge pass does not start from the writer
        // state the port pass left behind.
        board.SetIspTarget(Target::Ksx7310);
        auto& chip = *board.McuIsp();
        chip.SetWriterKey(0xA5, 0x5A);
        app.linkChoice = link;
        unit7310.RunLog().Begin();
        written.clear();
        Record(unit7310);
        board.pcBus.ClearLog();
        board.usbBridge.ClearLog();

        // The key handshake runs only on the port; over the bridge IspEraseWriter7310 alone must
        // bring the chip into writer mode.
        if (link == kPort) {
            ASSERT_TRUE(unit7310.IspSendEntryKey());
        }
        EXPECT_TRUE(unit7310.IspEraseWriter7310());
        ASSERT_TRUE(chip.InWriterMode());
        EXPECT_TRUE(unit7310.IspProgramWriterBank7310(WriterBank::A, unit7310.WriterImageA, 0xFFFF));
        EXPECT_TRUE(unit7310.IspProgramWriterBank7310(WriterBank::B, unit7310.WriterImageB, 0xFFFF));
        // Clearing just before finishing leaves the finish write as the only port transaction.
        if (link == kPort) board.pcBus.ClearLog();
        EXPECT_TRUE(unit7310.IspFinishWriter7310());
        if (link == kPort) {
            EXPECT_EQ(Transactions(), std::vector<std::string>{"S @96+ 48+ 00+ P"});
        }
        EXPECT_FALSE(chip.InWriterMode());

        EXPECT_EQ(chip.WriterBank(0), unit7310.WriterImageA.Data);
        EXPECT_EQ(chip.WriterBank(1), unit7310.WriterImageB.Data);
        EXPECT_EQ(LinesOf(unit7310), (std::vector<std::string>{"Bank 0 Program 100", "Bank 0 : 1 to 4  OK.",
                                                              "Bank 1 Program 100", "Bank 1 : 1 to 4  OK."}));
        const auto progress = Written("Bank 1 Program ");
        // A size of 0xFFFF gives 256 pages and one progress line per page, running from 0 at the
        // first page, through 50 at index 128, to 100 at the last.
        ASSERT_EQ(progress.size(), 256u);
        EXPECT_EQ(progress.front(), "2 Bank 1 Program 0");
        EXPECT_EQ(progress[128], "2 Bank 1 Program 50");
        EXPECT_EQ(progress.back(), "2 Bank 1 Program 100");
        EXPECT_TRUE(app.hints.empty());
    }
}

TEST_F(WriterProgramTest, KsxSevenThreeTenWriterTrafficOnTheBridge) {
    SetKey("1234");
    board.McuIsp()->SetWriterKey(0x12, 0x34);
    app.linkChoice = kUsb;
    board.usbBridge.ClearLog();
    unit7310.IspEraseWriter7310();
    unit7310.IspProgramWriterBank7310(WriterBank::B, unit7310.WriterImageB, 0x100);  // two pages
    unit7310.IspFinishWriter7310();
    // Each write request as "slave reg flag data...", the data cut to 2 bytes.
    std::vector<std::string> requests;
    // Keeps only outbound blocks longer than six bytes whose byte 5 is 0x11. Each is shown as byte
    // 0, byte 1 and byte 4, with the count taken big-endian from bytes 2 and 3, so 0x01, 0x00
    // gives "n256".
    for (const auto& e : board.usbBridge.Log()) {
        if (e.in || e.bytes.size() <= 6 || e.bytes[5] != 0x11) continue;
        std::string r = UpperHex(e.bytes[0], 2) + " " + UpperHex(e.bytes[1], 2) + " " + UpperHex(e.bytes[4], 2) + " n" +
                        std::to_string(e.bytes[2] << 8 | e.bytes[3]);
        requests.push_back(r);
    }
    // Ten two-byte key writes to register AC come first, then the single-byte 96/68 and 94/00
    // writes. A size of 0x100 then gives two pages, each an address write to A1 followed by 256
    // data bytes, and the finish write 48 comes last.
    std::vector<std::string> expected(10, "94 AC 81 n2");
    for (const char* r : {"96 68 81 n1", "94 00 81 n1", "96 A1 81 n1", "94 00 81 n256", "96 A1 81 n1",
                          "94 00 81 n256", "96 48 81 n1"})
        expected.push_back(r);
    EXPECT_EQ(requests, expected);
}

TEST_F(WriterProgramTest, KsxSevenThreeTenPagesCappedAtTheWholeImage) {
    SetKey("1234");
    board.McuIsp()->SetWriterKey(0x12, 0x34);
    ASSERT_TRUE(unit7310.IspSendEntryKey());
    ASSERT_TRUE(unit7310.IspEraseWriter7310());
    for (const uint32_t size : {0u, 0x1FFu, 0xFFFFu, 0x10000u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(size);
        board.pcBus.ClearLog();
        unit7310.IspProgramWriterBank7310(WriterBank::A, unit7310.WriterImageA, size);
        // Size counts as the last offset: 0 gives 1 page, 0x1FF gives 2, 0xFFFF gives 256, and
        // both 0x10000 and 0xFFFFFFFF are held at 256.
        const size_t pages = std::min<size_t>(size / 256 + 1, 256);
        EXPECT_EQ(Transactions().size(), 2 * pages);  // page address, page data
    }
}

TEST_F(WriterProgramTest, AKsxSevenThreeTenWriterPageTheLinkRefusesEndsTheBankWithItsFailLine) {
    struct Case {
        int link;
        std::vector<std::string> lines;
    };
    // On the port the writer's control slave takes the page address and
    // refuses the page; the bridge that is not there fails the address.
    const Case cases[] = {
        {kPort, {"Bank 0 Program 0", "Bank 0 : 1 to 4  FAIL.", "Bank 1 Program 0", "Bank 1 : 1 to 4  FAIL."}},
        {kUsb, {"", "Bank 0 : 1 to 4  FAIL.", "", "Bank 1 : 1 to 4  FAIL."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link == kPort ? "port" : "usb");
        app.linkChoice = c.link;
        // On the port only slave 0x94 goes silent, so the page address to 0x96 is acknowledged and
        // the page data is refused. On the bridge the bridge itself is missing.
        board.pcBus.SetAbsent(0x94, c.link == kPort);
        board.usbBridge.SetNoBridge(c.link == kUsb);
        app.link.DisarmNotice();
        board.pcBus.ClearLog();
        unit7310.RunLog().Begin();
        EXPECT_FALSE(unit7310.IspProgramWriterBank7310(WriterBank::A, unit7310.WriterImageA, 0xFFFF));
        EXPECT_FALSE(unit7310.IspProgramWriterBank7310(WriterBank::B, unit7310.WriterImageB, 0xFFFF));
        const auto& lines = unit7310.RunLog().Lines();
        // Over the bridge the progress line stays empty, because even the page address fails
        // before any progress.
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 4), c.lines);
        // No page after the first one refused.
        if (c.link == kPort) {
            // Exactly four transactions: bank A's address (A0) and its refused page, then bank B's
            // address (A1) and its refused page.
            const auto t = Transactions();
            ASSERT_EQ(t.size(), 4u);
            EXPECT_EQ(t[0], "S @96+ A0+ 00+ P");
            EXPECT_TRUE(t[1].starts_with("S @94- "));
            EXPECT_EQ(t[2], "S @96+ A1+ 00+ P");
            EXPECT_TRUE(t[3].starts_with("S @94- "));
        }
    }
}

// Four 64 KB images with distinct seeds, bank sizes, loaded flags and sums for three banks, and
// the extend-erase setting are prepared here for IspWriteWriterParams7320 and the programming
// calls.
class Writer7320Test : public WriterProgramTest {
protected:
    Writer7320Test() {
        board.SetIspTarget(Target::Ksx7320);
        m1A.Data = WriterPattern(0x10000, 3);
        m1B.Data = WriterPattern(0x10000, 4);
        m2A.Data = WriterPattern(0x10000, 5);
        m2B.Data = WriterPattern(0x10000, 6);
        // The writer firmware leaves its parameter bytes erased.
        std::fill_n(m1A.Data.begin() + 0x3FAC, 14, uint8_t{0xFF});
        unit7320.WriterBankSize = {0x10000, 0x8000, 0x5000};
        const uint16_t sums[] = {0x1122, 0x3344, 0x5566};
        for (int bank = 0; bank < 3; ++bank) {
            unit7320.SetBankLoaded(bank, true);
            unit7320.SetBankSum(bank, sums[bank]);
        }
        unit7320.SetExtendErase(1, 20);
        Record(unit7320);
    }
    board::McuIspEngine& M1() { return *board.McuIsp(); }
    board::McuIspEngine& M2() { return *board.SecondMcuIsp(); }
    // Reads one full 64 KB bank, starting at the chip's base for that bank index.
    static Bytes Bank(board::McuIspEngine& chip, int bank) { return chip.Flash().Read(chip.BankBase(bank), 0x10000); }

    firmware::WriterImage m1A, m1B, m2A, m2B;
    // The 14 bytes the parameter write is expected to place at offset 0x3FAC of M1's bank A. These
    // are the same 14 bytes the constructor erases in m1A.
    const Bytes block = {0xFF, 0xFF, 0x7F, 0xFF, 0x4F, 0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x10, 0x14};
};

TEST_F(Writer7320Test, BothChipsHoldTheirImagesAndMOneTheParameterPage) {
    // Zeroed flash means a bank can only match its image if it was really programmed.
    M1().Flash().Fill(0, Bytes(M1().Flash().Size(), 0x00));  // old firmware
    M2().Flash().Fill(0, Bytes(M2().Flash().Size(), 0x00));
    EXPECT_TRUE(unit7320.IspWriterLink7320());
    EXPECT_TRUE(unit7320.IspEraseWriter7320M1());
    EXPECT_TRUE(unit7320.IspProgramWriterBank7320(WriterChip::M1, WriterBank::A, m1A, 0xFFFF));
    EXPECT_TRUE(unit7320.IspProgramWriterBank7320(WriterChip::M1, WriterBank::B, m1B, 0xFFFF));
    EXPECT_TRUE(unit7320.IspEraseWriter7320M2());
    EXPECT_TRUE(unit7320.IspProgramWriterBank7320(WriterChip::M2, WriterBank::A, m2A, 0xFFFF));
    EXPECT_TRUE(unit7320.IspProgramWriterBank7320(WriterChip::M2, WriterBank::B, m2B, 0xFFFF));
    board.pcBus.ClearLog();
    // The unit's image A holds M2's images by now; the page comes from M1's.
    unit7320.WriterImageA = m2A;
    // Writing the parameters must leave WriterBankSize as the constructor set it.
    EXPECT_TRUE(unit7320.IspWriteWriterParams7320(m1A));
    EXPECT_EQ(unit7320.WriterBankSize, (std::array<uint32_t, 3>{0x10000, 0x8000, 0x5000}));

    // The expected parameter record has two 0x94 header bytes, then 250 image bytes from 0x3F00
    // with the block at record offset 2 + 172, that is image offset 0x3F00 + 0xAC = 0x3FAC. It is
    // padded with 0xFF to 258 bytes, a 2-byte header and 256 data bytes.
    Bytes record = {0x94, 0x94};
    record.insert(record.end(), m1A.Data.begin() + 0x3F00, m1A.Data.begin() + 0x3F00 + 250);
    std::copy(block.begin(), block.end(), record.begin() + 2 + 172);
    record.resize(258, 0xFF);
    const auto t = Transactions();
    ASSERT_GE(t.size(), 4u);
    EXPECT_EQ(t[0], "S @94+ 90+ 40+ P");
    EXPECT_EQ(t[1], "S @96+ 92+ 3F+ 00+ P");
    EXPECT_EQ(t[2], WriteTransaction(record));

    Bytes expectedA = m1A.Data;
    std::copy(block.begin(), block.end(), expectedA.begin() + 0x3FAC);
    EXPECT_EQ(Bank(M1(), 0), expectedA);
    EXPECT_EQ(Bank(M1(), 1), m1B.Data);
    EXPECT_EQ(Bank(M2(), 0), m2A.Data);
    EXPECT_EQ(Bank(M2(), 1), m2B.Data);

    board.pcBus.ClearLog();
    EXPECT_TRUE(unit7320.IspFinishWriter7320());
    // Finishing writes 39/02 to slave 0x94 and then to slave 0x90.
    EXPECT_EQ(Transactions(), (std::vector<std::string>{"S @94+ 39+ 02+ P", "S @90+ 39+ 02+ P"}));
    EXPECT_EQ(LinesOf(unit7320), (std::vector<std::string>{"M1Bank 1 : 1 to 4  OK.", "M1Bank 2 : 1 to 4  OK.",
                                                          "M2Bank 1 : 1 to 4  OK.", "M2Bank 2 : 1 to 4  OK."}));
    // M2's bank B appears as "M2Bank 2", so the 7320 lines number banks from 1 where the 7310
    // lines number them from 0.
    const auto progress = Written("M2Bank 2 Program ");
    ASSERT_EQ(progress.size(), 256u);
    EXPECT_EQ(progress.front(), "3 M2Bank 2 Program 0");
    EXPECT_EQ(progress.back(), "3 M2Bank 2 Program 100");
    EXPECT_TRUE(app.hints.empty());
}

TEST_F(Writer7320Test, StuckChipGivesLinkErrorAndTheFailLineThenTheNextImageGoesOn) {
    // With M2's pageBusy set by SetReads(-1), bank A stops after one programmed page with a single
    // "MCU link error" hint and the FAIL line. M1 still programs fully afterwards.
    M2().pageBusy.SetReads(-1);
    EXPECT_TRUE(unit7320.IspEraseWriter7320M2());
    EXPECT_FALSE(unit7320.IspProgramWriterBank7320(WriterChip::M2, WriterBank::A, m2A, 0xFFFF));
    EXPECT_EQ(app.hints, std::vector<std::string>{"MCU link error"});
    EXPECT_EQ(M2().PagesProgrammed(), 1);
    EXPECT_TRUE(unit7320.IspEraseWriter7320M1());
    EXPECT_TRUE(unit7320.IspProgramWriterBank7320(WriterChip::M1, WriterBank::A, m1A, 0xFFFF));
    EXPECT_EQ(Bank(M1(), 0), m1A.Data);
    EXPECT_EQ(LinesOf(unit7320), (std::vector<std::string>{"M2Bank 1 : 1 to 4  FAIL.", "M1Bank 1 : 1 to 4  OK."}));
    // The parameter page's wait gives up silently.
    M1().pageBusy.SetReads(-1);
    app.hints.clear();
    EXPECT_FALSE(unit7320.IspWriteWriterParams7320(m1A));
    EXPECT_TRUE(app.hints.empty());
}

TEST_F(Writer7320Test, NothingIsSentOverTheBridge) {
    // Over the bridge the link step shows one dialog and returns false. Every later step then
    // returns false too, with no traffic on either link and no run log lines.
    app.linkChoice = kUsb;
    board.usbBridge.ClearLog();
    board.pcBus.ClearLog();
    EXPECT_FALSE(unit7320.IspWriterLink7320());
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{"1 To 4 Writer of the KSX7320 needs the IIC link."});
    EXPECT_FALSE(unit7320.IspEraseWriter7320M1());
    EXPECT_FALSE(unit7320.IspEraseWriter7320M2());
    for (const WriterChip chip : {WriterChip::M1, WriterChip::M2})
        for (const WriterBank bank : {WriterBank::A, WriterBank::B})
            EXPECT_FALSE(unit7320.IspProgramWriterBank7320(chip, bank, m1A, 0xFFFF));
    EXPECT_FALSE(unit7320.IspWriteWriterParams7320(m1A));
    EXPECT_FALSE(unit7320.IspFinishWriter7320());
    EXPECT_TRUE(board.usbBridge.Log().empty());
    EXPECT_TRUE(Transactions().empty());
    EXPECT_TRUE(LinesOf(unit7320).empty());
}

}  // namespace
