// The MCU units' bank and writer-file loaders: size rules, what they show,
// refusals, the PC CRC line, and the 7320 writer set-up on the port.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "isp/image/Checksums.h"
#include "isp/protocol/Ksx7310Unit.h"
#include "isp/protocol/Ksx7320Unit.h"
#include "link/LinkKind.h"
#include "tests/isp/McuIspFixture.h"
#include "tests/support/FileContents.h"
#include "tests/support/IntelHexText.h"

namespace {

using Bytes = std::vector<uint8_t>;
using testing_support::IntelHexOf;
using testing_support::UpperHex;
using Target = board::SimBoard::IspTarget;
using testing_support::McuIspFixture;
using testing_support::ShownBy;
using testing_support::LinesOf;
using Shown = std::map<std::string, std::string>;
using Messages = std::vector<std::string>;
using vex::WriterFile;

// Deterministic fill where byte i is i*13+5 cut to 8 bits, so Pattern(3) is {5, 18, 31}; 13 is
// odd, so the values run through all 256 bytes before repeating.
Bytes Pattern(size_t n) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 13 + 5);
    return bytes;
}

// Copies the bytes one for one into a string so binary content can go through WriteBytes
// unchanged.
std::string Text(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// Sums the first n bytes into an unsigned, counting every position past the data as 0xFF like
// unwritten flash, then keeps the low 16 bits; for {1, 2} with n = 4 that is 1+2+255+255 = 513,
// 0x0201.
uint16_t ByteSumPadded(const Bytes& bytes, uint32_t n) {
    unsigned sum = 0;
    for (uint32_t i = 0; i < n; ++i) sum += i < bytes.size() ? bytes[i] : 0xFF;
    return static_cast<uint16_t>(sum);
}

// The units are members of the derived class, so the McuIspFixture base and its app are built
// before app.Services() is called for them.
class McuIspLoadTest : public ::testing::Test, public McuIspFixture {
protected:
    // Routing both run logs through Shown makes a unit's notices land in dialogs.Messages() and
    // app.hints, which the tests compare.
    McuIspLoadTest() {
        app.Shown(unit7310.RunLog());
        app.Shown(unit7320.RunLog());
    }
    // Writes the raw bytes under the fixture's temp folder and returns the full path for
    // SetBankPath or SetWriterPath.
    std::string File(const std::string& name, const std::string& bytes) {
        const auto path = folder.path() / name;
        testing_support::WriteBytes(path, bytes);
        return path.string();
    }

    vex::Ksx7310Unit unit7310{app.Services()};
    vex::Ksx7320Unit unit7320{app.Services()};
};

// 70000 bytes is past a 64 KB bank, so the two units' handling of an overlong binary can be
// compared on the same file.
TEST_F(McuIspLoadTest, SixtyFourKilobyteBanks) {
    const Bytes longFile = Pattern(70000);
    const std::string longPath = File("long.bin", Text(longFile));
    unit7310.SetBankPath(0, longPath);
    unit7320.SetBankPath(0, longPath);
    unit7310.SetBankLoaded(0, true);
    // The 7310 cuts a long binary at the bank's end.
    EXPECT_EQ(unit7310.IspLoadFile7310(0), 65536u);
    // BankLength and PromLength both stop at 65536 for the 7310, and the sum below covers only
    // that cut.
    EXPECT_EQ(unit7310.BankLength(0), 65536u);
    EXPECT_EQ(unit7310.PromLength(), 65536u);
    const Bytes bank(longFile.begin(), longFile.begin() + 65536);
    EXPECT_EQ(unit7310.BankSum(0), ByteSumPadded(bank, 65536));
    // A binary bank on the 7310 shows its PROM length and sum but no "File0" entry.
    EXPECT_EQ(ShownBy(unit7310), (Shown{{"Prom0", "65536"}, {"Sum0", UpperHex(unit7310.BankSum(0), 4)}}));

    // The 7320 counts one byte past it and refuses the file.
    EXPECT_EQ(unit7320.IspLoadFile7320(0), 0u);
    // The length recorded is 65537, one byte past the bank, which is what marks the file as too
    // long.
    EXPECT_EQ(unit7320.BankLength(0), 65537u);
    // The refused load shows nothing and, as the check at the end of the test confirms, puts up no
    // message either.
    EXPECT_EQ(ShownBy(unit7320), Shown{});

    // A short bank still programs 64 KB; the 7320 sums words.
    const Bytes shortFile = Pattern(1000);
    // Bank 1 gets a 1000-byte image as Intel HEX text.
    unit7320.SetBankPath(1, File("short.hex", IntelHexOf(shortFile)));
    EXPECT_EQ(unit7320.IspLoadFile7320(1), 65536u);
    EXPECT_EQ(unit7320.BankLength(1), 1000u);
    // The 7320's sum runs over all 65536 bytes of BankImage, so the 64536 bytes past the file take
    // part in it.
    EXPECT_EQ(unit7320.BankSum(1), firmware::WordSum16(unit7320.BankImage(), 65536));
    EXPECT_EQ(ShownBy(unit7320),
              (Shown{{"File1", "1000"}, {"Prom1", "65536"}, {"Sum1", UpperHex(unit7320.BankSum(1), 4)}}));
    EXPECT_EQ(dialogs.Messages(), Messages{});
}

TEST_F(McuIspLoadTest, ExtendBankTrueSize) {
    struct Case {
        bool is7310;
        uint32_t length;
        int erase;
        bool checked;
        int sizeIndex;
        uint32_t trueSize;
        int indexAfter;
        uint8_t kilobytes;
        bool raised;  // the message, and the index stored
    };
    // Reading the rows: index i stands for i+1 KB, so index 15 is 16 KB, too small for 20480
    // bytes. With "checked", the combo is raised to 19 (20 KB) and the message is given. Index 24
    // (25 KB, 25600) already holds the file and sets the true size. Unchecked, the true size is
    // the file length while the index still follows it: 20481 gives index 20 and 21 KB. Mass erase
    // ignores the combo and uses 32768 with 0 KB. Index -1 with a 32 KB file is raised to 31.
    const Case cases[] = {
        {true, 20480, 1, true, 15, 20480, 19, 20, true},
        {true, 20480, 1, true, 24, 25600, 24, 25, false},
        {true, 20480, 1, false, 15, 20480, 19, 20, false},
        {true, 20481, 1, false, 15, 20481, 20, 21, false},
        {true, 20480, 0, true, 15, 32768, 15, 0, false},
        {true, 32768, 1, true, -1, 32768, 31, 32, true},
        {false, 20480, 1, true, 15, 20480, 19, 20, true},
        {false, 20480, 0, false, 3, 32768, 3, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.is7310 ? "7310 " : "7320 ") + std::to_string(c.length) + " erase " + std::to_string(c.erase) +
                     (c.checked ? " checked " : " ") + std::to_string(c.sizeIndex));
        const Bytes file = Pattern(c.length);
        // Messages from the previous case are cleared so each row sees only its own.
        dialogs.ClearCalls();
        vex::McuIspChoices choices;
        choices.pageErase = c.erase == 1;
        choices.extendTrueSize = c.checked;
        choices.extendSizeIndex = c.sizeIndex;
        // The extend bank is bank 1 on the 7310 and bank 2 on the 7320.
        const int bank = c.is7310 ? 1 : 2;
        // Both units are reached through their shared McuIspUnit base for the calls the two have
        // in common.
        auto& unit = c.is7310 ? static_cast<vex::McuIspUnit&>(unit7310) : unit7320;
        unit.SetChoices(choices);
        unit.SetBankPath(bank, File("extend.hex", IntelHexOf(file)));

        const uint32_t result = c.is7310 ? unit7310.IspLoadFile7310(1) : unit7320.IspLoadFile7320(2);
        EXPECT_EQ(result, c.trueSize);
        EXPECT_EQ(unit.TrueSize(), c.trueSize);
        EXPECT_EQ(unit.PromLength(), c.trueSize);
        EXPECT_EQ(unit.Choices().extendSizeIndex, c.indexAfter);
        EXPECT_EQ(unit.ExtendKilobytes(), c.kilobytes);
        EXPECT_EQ(unit.ExtendPageErase(), c.erase);
        // The message names the bank the load was asked for, so it reads "Bank 1" on the 7310 and
        // "Bank 2" on the 7320.
        const std::string message = "Error,Bank " + std::to_string(bank) + " true size must be larger than file size.";
        EXPECT_EQ(dialogs.Messages(), c.raised ? Messages{message} : Messages{});
        // The size combo moves to hold the file; its index is stored when it was raised.
        const vex::McuShown shown = unit.TakeShown();
        // An empty extendSizeIndex means the combo was not moved, so it falls back to the case's
        // starting index before the comparison.
        EXPECT_EQ(shown.extendSizeIndex.value_or(c.sizeIndex), c.indexAfter);
        EXPECT_EQ(shown.storeExtendSize, c.raised);
        // The sum runs over the true size, 0xFF past the file's data.
        Bytes padded = file;
        padded.resize(c.trueSize, 0xFF);
        uint16_t sum = 0;
        // The 7310 sums bytes with 0xFF padding, while the 7320 sums words over its padded image.
        if (c.is7310) {
            sum = ByteSumPadded(file, c.trueSize);
            EXPECT_EQ(unit7310.BankSum(1), sum);
        } else {
            vex::Ksx7320Unit& u = unit7320;
            sum = firmware::WordSum16(u.BankImage(), c.trueSize);
            EXPECT_EQ(Bytes(u.BankImage().Data.begin(), u.BankImage().Data.begin() + c.trueSize), padded);
            EXPECT_EQ(u.BankSum(2), sum);
        }
        // The file and PROM lengths are shown in decimal and the sum as four upper-case hex
        // digits.
        EXPECT_EQ(shown.fileLength[static_cast<size_t>(bank)], std::to_string(c.length));
        EXPECT_EQ(shown.promLength[static_cast<size_t>(bank)], std::to_string(c.trueSize));
        EXPECT_EQ(shown.sum[static_cast<size_t>(bank)], UpperHex(sum, 4));
    }
}

TEST_F(McuIspLoadTest, ExtendFilesOverThirtyTwoKilobytesAreRefused) {
    struct Case {
        bool is7310;
        uint32_t length;
        uint32_t result;
    };
    // 32768 is the largest extend file accepted on either unit; one byte more returns 0.
    const Case cases[] = {{true, 32768, 32768}, {true, 32769, 0}, {true, 40000, 0}, {false, 32768, 32768}, {false, 32769, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE((c.is7310 ? "7310 " : "7320 ") + std::to_string(c.length));
        dialogs.ClearCalls();
        const int bank = c.is7310 ? 1 : 2;
        auto& unit = c.is7310 ? static_cast<vex::McuIspUnit&>(unit7310) : unit7320;
        // Default choices, plus a TakeShown to drop anything left by the previous case, give each
        // row the same starting point.
        unit.SetChoices({});
        unit.TakeShown();
        unit.SetBankPath(bank, File("extend.bin", Text(Pattern(c.length))));
        // A true size of 7 is set beforehand so a refusal can be seen to leave it alone.
        unit.SetTrueSize(7);
        EXPECT_EQ(c.is7310 ? unit7310.IspLoadFile7310(1) : unit7320.IspLoadFile7320(2), c.result);
        // Accepted rows end here; the checks below apply only to refusals.
        if (c.result != 0) continue;
        // A raw read counts one byte past the bank.
        EXPECT_EQ(unit.BankLength(bank), 32769u);
        EXPECT_EQ(unit.TrueSize(), 7u);
        // The 7310 shows the length, so its window's "over 32K" message appears.
        EXPECT_EQ(ShownBy(unit), (c.is7310 ? Shown{{"File1", "32769"}} : Shown{}));
        EXPECT_EQ(dialogs.Messages(), Messages{});
    }
}

TEST_F(McuIspLoadTest, LoaderKindFollowsThePath) {
    const Bytes data = Pattern(100);
    const std::string hexText = IntelHexOf(data);
    struct Case {
        std::string name;
        int lastFilter;
        uint32_t length;
        int filterAfter;
    };
    // ".HEX" and ".h01" are parsed as Intel HEX whatever the last filter, giving 100 data bytes
    // and filter 1. ".BIN" is read raw, so its length is the HEX text's size and the filter
    // becomes 2. An unknown ".dat" follows the last filter: 1 parses HEX, 2 reads raw.
    const Case cases[] = {
        {"a.HEX", 2, 100, 1},
        {"a.h01", 2, 100, 1},
        {"a.BIN", 1, static_cast<uint32_t>(hexText.size()), 2},
        {"a.dat", 1, 100, 1},
        {"a.dat", 2, static_cast<uint32_t>(hexText.size()), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " after filter " + std::to_string(c.lastFilter));
        unit7320.SetOpenFilterIndex(c.lastFilter);
        unit7320.SetBankPath(1, File(c.name, hexText));
        // A 7320 main bank always returns 65536, so the kind of read shows only in BankLength.
        ASSERT_EQ(unit7320.IspLoadFile7320(1), 65536u);
        EXPECT_EQ(unit7320.BankLength(1), c.length);
        EXPECT_EQ(unit7320.OpenFilterIndex(), c.filterAfter);
    }
}

TEST_F(McuIspLoadTest, FilesThatFailChangeNoField) {
    std::string badHex = IntelHexOf(Pattern(32));
    // Toggling between '0' and '1' always changes the digit, whatever it was.
    badHex[10] = badHex[10] == '0' ? '1' : '0';  // a data digit: the record's checksum no longer fits
    const std::string badPath = File("bad.hex", badHex);
    const std::string missing = (folder.path() / "missing.hex").string();
    // The lengths and true sizes set here are values no load in the cases would produce, so any
    // write to them shows up.
    unit7310.SetBankLength(0, 11);
    unit7310.SetBankLength(1, 12);
    for (int bank = 0; bank < 3; ++bank) unit7320.SetBankLength(bank, static_cast<uint32_t>(21 + bank));
    unit7310.SetTrueSize(5);
    unit7320.SetTrueSize(5);

    struct Case {
        const char* name;
        bool is7310;
        int bank;  // -1: the writer file
        WriterFile file;
        std::string path;
        std::vector<std::string> messages;
    };
    // A broken record is reported with its line number, the path and the reason. A missing writer
    // file gives "Can not open file" followed by the read error on a second line.
    const std::string hexMessage = "HEX file error in line 1 of " + badPath + ": bad checksum";
    const std::string cannotOpen = "Can not open file\nCannot read " + missing + ": No such file or directory";
    // A missing bank file is refused without any message, unlike a missing writer file. Bank 5
    // does not exist on the 7320 and loads nothing.
    const Case cases[] = {
        {"7310 bank refused", true, 0, WriterFile::M1File1, badPath, {hexMessage}},
        {"7310 bank missing", true, 1, WriterFile::M1File1, missing, {}},
        {"7310 writer refused", true, -1, WriterFile::M1File1, badPath, {hexMessage}},
        {"7310 writer missing", true, -1, WriterFile::M1File2, missing, {cannotOpen}},
        {"7320 bank refused", false, 2, WriterFile::M1File1, badPath, {hexMessage}},
        {"7320 bank missing", false, 0, WriterFile::M1File1, missing, {}},
        {"7320 writer missing", false, -1, WriterFile::M2File2, missing, {cannotOpen}},
        {"7320 no such bank", false, 5, WriterFile::M1File1, badPath, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.ClearCalls();
        vex::McuIspUnit& unit = c.is7310 ? static_cast<vex::McuIspUnit&>(unit7310) : unit7320;
        // The range check keeps SetBankPath away from bank numbers the unit does not have, such as
        // bank 5.
        if (c.bank >= 0 && c.bank < unit.BankCount()) unit.SetBankPath(c.bank, c.path);
        // Every writer slot gets the case's path, so whichever WriterFile is loaded reads the bad
        // or missing file.
        for (const WriterFile file : {WriterFile::M1File1, WriterFile::M1File2, WriterFile::M2File1,
                                      WriterFile::M2File2})
            unit.SetWriterPath(file, c.path);
        // All banks are marked loaded first so the check below can see whether a failed load
        // cleared its mark.
        for (int bank = 0; bank < 2; ++bank) unit7310.SetBankLoaded(bank, true);
        for (int bank = 0; bank < 3; ++bank) unit7320.SetBankLoaded(bank, true);
        // A negative bank selects the WriterFile overload of the loader; otherwise the int bank
        // overload is used.
        const uint32_t loaded = c.is7310 ? (c.bank < 0 ? unit7310.IspLoadFile7310(c.file) : unit7310.IspLoadFile7310(c.bank))
                                         : (c.bank < 0 ? unit7320.IspLoadFile7320(c.file) : unit7320.IspLoadFile7320(c.bank));
        EXPECT_EQ(loaded, 0u);
        EXPECT_EQ(dialogs.Messages(), c.messages);
        EXPECT_EQ(ShownBy(unit), Shown{});
        EXPECT_EQ(unit7310.BankLength(0), 11u);
        EXPECT_EQ(unit7310.BankLength(1), 12u);
        for (int bank = 0; bank < 3; ++bank) EXPECT_EQ(unit7320.BankLength(bank), 21u + bank);
        EXPECT_EQ(unit7310.TrueSize(), 5u);
        EXPECT_EQ(unit7320.TrueSize(), 5u);
        // A failed writer load leaves both writer lengths at 0.
        EXPECT_EQ(unit7310.WriterLength(WriterFile::M1File1), 0u);
        EXPECT_EQ(unit7310.WriterLength(WriterFile::M1File2), 0u);
        // Only the 7310 marks a bank it could not load.
        const bool cleared = c.is7310 && c.bank >= 0;
        // For cases other than a failed 7310 bank, bank 0's mark is checked and must still be set.
        EXPECT_EQ(unit7310.BankLoaded(c.is7310 && c.bank >= 0 ? c.bank : 0), !cleared);
        for (int bank = 0; bank < 3; ++bank) EXPECT_TRUE(unit7320.BankLoaded(bank));
    }
}

TEST_F(McuIspLoadTest, CalculatedCrcAfterAWriterFileLoad) {
    const Bytes bank = Pattern(65536);
    const Bytes writer = Pattern(1000);
    unit7310.SetBankPath(0, File("bank.bin", Text(bank)));
    const std::string writerPath = File("writer.bin", IntelHexOf(writer));  // read as HEX whatever its name
    unit7310.SetWriterPath(WriterFile::M1File2, writerPath);

    ASSERT_EQ(unit7310.IspLoadFile7310(0), 65536u);
    // The page table has to be built from the true size before IspCalcCrc7310 reads it.
    unit7310.IspBuildPages7310(unit7310.TrueSize());
    const uint8_t bankCrc = unit7310.IspCalcCrc7310(0);
    EXPECT_EQ(bankCrc, firmware::CalcCrc8(unit7310.PageRecordTable(), 65536));

    // Loading a writer file returns its own 1000 bytes but leaves PromLength at the bank's 65536.
    ASSERT_EQ(unit7310.IspLoadFile7310(WriterFile::M1File2), 1000u);
    EXPECT_EQ(unit7310.WriterLength(WriterFile::M1File2), 1000u);
    EXPECT_EQ(unit7310.PromLength(), 65536u);
    unit7310.IspBuildPages7310(unit7310.TrueSize());
    // The value returned covers the writer's 1000 bytes, while the logged line uses 65536, as the
    // comment below says.
    const uint8_t writerCrc = unit7310.IspCalcCrc7310(1);
    EXPECT_EQ(writerCrc, firmware::CalcCrc8(unit7310.PageRecordTable(), 1000));
    // The line still covers the last bank's length.
    const uint8_t shown = firmware::CalcCrc8(unit7310.PageRecordTable(), 65536);
    EXPECT_EQ(LinesOf(unit7310), (std::vector<std::string>{"Calculate CRC Bank0 0x" + UpperHex(bankCrc, 2),
                                                           "Calculate CRC Bank1 0x" + UpperHex(shown, 2)}));

    unit7320.RunLog().SetLine(0);
    unit7320.SetWriterPath(WriterFile::M2File1, writerPath);
    ASSERT_EQ(unit7320.IspLoadFile7320(WriterFile::M2File1), 1000u);
    // Only the slot that was loaded gets a length; the other three writer slots stay at 0.
    for (const WriterFile file : {WriterFile::M1File1, WriterFile::M1File2, WriterFile::M2File1, WriterFile::M2File2})
        EXPECT_EQ(unit7320.WriterLength(file), file == WriterFile::M2File1 ? 1000u : 0u);
    unit7320.IspBuildPages7320M2(unit7320.TrueSize());
    EXPECT_EQ(unit7320.IspCalcCrc7320(), firmware::CalcCrc16(unit7320.PageRecordTable(), 1000));
}

TEST_F(McuIspLoadTest, WriterPageEraseLoadClearsTheRangeOnThePort) {
    board.SetIspTarget(Target::Ksx7320);
    // USB is chosen as the link, yet the clearing is expected on the chip's own record and no USB
    // traffic is expected.
    app.linkChoice = vex::kCommUsb;
    unit7320.SetBankPath(0, File("bank.bin", Text(Pattern(100))));
    unit7320.SetWriterPath(WriterFile::M1File1, File("writer.hex", IntelHexOf(Pattern(100))));
    // What the load reads: bank 0, or a writer file.
    enum class Load { Bank0, WriterFile1, WriterFile2 };
    struct Case {
        int downloadType;
        int erase;
        Load load;
        bool clears;
    };
    // Only writer download together with page erase, and a load that actually reads a file (bank 0
    // or writer file 1), write 0x00 to registers 0xA0 and 0xA1. Bank download, mass erase, or a
    // writer slot with no path send nothing.
    const Case cases[] = {{0, 1, Load::Bank0, true},
                          {0, 1, Load::WriterFile1, true},
                          {1, 1, Load::Bank0, false},
                          {0, 0, Load::Bank0, false},
                          {0, 1, Load::WriterFile2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.downloadType) + " " + std::to_string(c.erase) + " " +
                     std::to_string(static_cast<int>(c.load)));
        board.SetIspTarget(Target::Ksx7320);
        board.usbBridge.ClearLog();
        vex::McuIspChoices choices;
        choices.writerDownload = c.downloadType == 0;
        choices.pageErase = c.erase == 1;
        unit7320.SetChoices(choices);
        // The second writer file has no path: nothing loads.
        if (c.load == Load::Bank0) unit7320.IspLoadFile7320(0);
        else unit7320.IspLoadFile7320(c.load == Load::WriterFile1 ? WriterFile::M1File1 : WriterFile::M1File2);
        using Pair = std::pair<uint8_t, uint8_t>;
        EXPECT_EQ(board.McuIsp()->Recorded(), c.clears ? (std::vector<Pair>{{0xA0, 0x00}, {0xA1, 0x00}}) : std::vector<Pair>{});
        EXPECT_EQ(board.usbBridge.Log().size(), 0u);
    }
}

}  // namespace
