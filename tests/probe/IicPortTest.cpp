/*
 * These tests cover IicPort, which turns SDA and SCL line operations into writes and reads of
 * parallel-port registers. The registers sit at PortAddress (data +0, status +1, control +2), and
 * the bits and polarities come from the selected entry of IspBoardTable. The tests also cover
 * loading its settings: the port address from chipport.log, the board table from InitPort.csv and
 * the selected board from CurrIspBoard.csv. ScriptedPort stands in for the hardware at every
 * address through Pins, and warnings go to an ostringstream so each message can be checked word
 * for word.
 */
#include "probe/port/IicPort.h"

#include <gtest/gtest.h>

#include <sstream>

#include "probe/port/PortAtAddress.h"
#include "probe/port/SettingsFolder.h"
#include "tests/probe/PinBench.h"
#include "tests/support/FileContents.h"
#include "tests/support/TempFolder.h"

namespace probe {
namespace {

using probe_test::Board;
using testing_support::Contents;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Records writes and answers status reads with a set value.
class ScriptedPort final : public platform::PortIo {
public:
    // Each write is kept as a (port, value) pair in call order.
    void WritePort(uint16_t port, uint8_t value) override { writes.push_back({port, value}); }
    // Every read returns the same scripted status, and an empty optional makes the read fail.
    std::optional<uint8_t> ReadPort(uint16_t port) override {
        reads.push_back(port);
        return status;
    }
    std::vector<std::pair<uint16_t, uint8_t>> writes;
    std::vector<uint16_t> reads;
    std::optional<uint8_t> status = 0;  // nullopt: the read fails
};

// Members are built in declaration order, so scripted and ports exist before port takes references
// to them. The constructor's InitPortImage sets the register image that the line drivers then
// change.
struct Pins {
    ScriptedPort scripted;
    SamePortAtEveryAddress ports{scripted};
    std::ostringstream warnings;
    SettingsSaves saves{warnings};
    IicPort port{ports, "/nonexistent", warnings};
    Pins() { port.InitPortImage(); }
};

// Each driver writes one register once and never reads. After InitPortImage the data image is 0xFF
// and the control image 0x00. A positive polarity sets the mask bit for high and clears it for
// low, and a negative polarity does the reverse.
TEST(IicPortTest, LineDriversWriteTheImageWithTheBoardsBitAndPolarity) {
    using Driver = void (IicPort::*)();
    const struct {
        IspBoard board;
        Driver driver;
        uint16_t port;
        uint8_t value;
    } cases[] = {
        {Board(true, 0x80, true, 0, true, 0), &IicPort::SDA_H, 0x378, 0xFF},
        {Board(true, 0x80, true, 0, true, 0), &IicPort::SDA_L, 0x378, 0x7F},
        {Board(false, 0x80, true, 0, true, 0), &IicPort::SDA_H, 0x378, 0x7F},
        {Board(false, 0x80, true, 0, true, 0), &IicPort::SDA_L, 0x378, 0xFF},
        {Board(true, 0x01, true, 0, true, 0), &IicPort::SDA_L, 0x378, 0x7E},
        {Board(true, 0, true, 0, true, 0x08), &IicPort::SCL_H, 0x37A, 0x08},
        {Board(true, 0, true, 0, true, 0x08), &IicPort::SCL_L, 0x37A, 0x00},
        {Board(true, 0, true, 0, false, 0x01), &IicPort::SCL_H, 0x37A, 0x00},
        {Board(true, 0, true, 0, false, 0x01), &IicPort::SCL_L, 0x37A, 0x01},
    };
    for (const auto& c : cases) {
        Pins pins;
        // CurrIspBoard selects the table entry the drivers use, so board 3 must be filled in for
        // them to use its bits.
        pins.port.CurrIspBoard = 3;
        pins.port.IspBoardTable[3] = c.board;
        (pins.port.*c.driver)();
        ASSERT_EQ(pins.scripted.writes.size(), 1u);
        EXPECT_EQ(pins.scripted.writes[0].first, c.port);
        EXPECT_EQ(pins.scripted.writes[0].second, c.value) << c.board.sdaOut.mask << c.board.sclOut.mask;
        EXPECT_TRUE(pins.scripted.reads.empty());
    }
}

// SDA_IsLow reads the status register at 0x379 once. With positive polarity a set mask bit means
// low, and with negative polarity a clear bit does. Only the mask's low byte is used, so 0x140
// tests 0x40.
TEST(IicPortTest, SenseReadsTheStatusBitWithItsPolarity) {
    const struct {
        bool polarity;
        uint16_t mask;
        uint8_t status;
        bool low;
    } cases[] = {
        {true, 0x80, 0x80, true}, {true, 0x80, 0x7F, false}, {false, 0x80, 0x00, true},
        {false, 0x80, 0x80, false}, {true, 0x140, 0x40, true},  // the low byte of the mask
    };
    for (const auto& c : cases) {
        Pins pins;
        pins.port.IspBoardTable[0] = Board(true, 0x80, c.polarity, c.mask, true, 0x08);
        pins.scripted.status = c.status;
        EXPECT_EQ(pins.port.SDA_IsLow(), c.low) << c.mask << " " << int(c.status);
        EXPECT_EQ(pins.scripted.reads, std::vector<uint16_t>{0x379});
        EXPECT_EQ(pins.warnings.str(), "");
    }
}

TEST(IicPortTest, WithoutASenseBitOrAPortSdaReadsHighWithOneWarning) {
    // Every mask is zero, so there is no SDA-in bit. SDA reads high without touching the port, and
    // the warning is given once for two calls.
    Pins pins;  // no InitPort.csv read: every mask 0
    pins.scripted.status = 0x00;
    EXPECT_FALSE(pins.port.SDA_IsLow());
    EXPECT_FALSE(pins.port.SDA_IsLow());
    EXPECT_TRUE(pins.scripted.reads.empty());
    EXPECT_EQ(pins.warnings.str(), "The ISP board in use has no SDA-in bit: SDA reads high\n");

    // With no port at any address the drivers write nothing, and sensing reads high with a
    // separate warning.
    struct NoPort final : PortAtAddress {
        platform::SharedPort* PortAt(int32_t) override { return nullptr; }
        std::string WhyNoPortAt(int32_t) override { return "none"; }
    } none;
    std::ostringstream warnings;
    IicPort port(none, "/nonexistent", warnings);
    port.IspBoardTable[0] = probe_test::BenchAdapter();
    port.SDA_L();
    port.SCL_H();
    EXPECT_FALSE(port.SDA_IsLow());
    EXPECT_EQ(warnings.str(), "No parallel port to sense SDA on: SDA reads high\n");
}

// Asking again for the same failed address adds no warning, a negative address has its own
// message, and returning to 0x1234 warns again. WhyNoPortAt repeats the text of
// NoPpdevDeviceAtBase.
TEST(IicPortTest, TheMachinesPortIsOpenedPerAddressAndAFailureReportedOnce) {
    std::ostringstream warnings;
    HardwarePortAtAddress ports(warnings);
    EXPECT_EQ(ports.PortAt(0x1234), nullptr);
    EXPECT_EQ(ports.PortAt(0x1234), nullptr);
    EXPECT_EQ(ports.PortAt(-1), nullptr);
    const std::string none = platform::NoPpdevDeviceAtBase("0x1234");
    EXPECT_EQ(ports.WhyNoPortAt(0x1234), none) << "it says what to do itself";
    EXPECT_EQ(warnings.str(), none + "\nNo parallel port at a negative address\n" + none + "\n")
        << "each change of address opens again";
}

// PortAddress is looked up on each access. While it is 0x278 writes are dropped, SDA reads high
// and WhyNoPort names both addresses. Setting it back to 0x378 restores access at once, and an
// empty reason then means a port is present.
TEST(IicPortTest, APortAtOneAddressIsNoPortElsewhere) {
    Pins pins;
    PortAtOneAddress ports(pins.scripted, 0x378);
    std::ostringstream warnings;
    IicPort port(ports, "/nonexistent", warnings);
    port.IspBoardTable[0] = probe_test::BenchAdapter();
    port.InitPortImage();
    pins.scripted.status = 0xFF;
    port.PortAddress = 0x278;
    port.SDA_H();
    EXPECT_FALSE(port.SDA_IsLow());
    EXPECT_TRUE(pins.scripted.writes.empty());
    EXPECT_EQ(port.WhyNoPort(), "No parallel port at 0x278: the port is at 0x378");
    port.PortAddress = 0x378;
    port.SDA_H();
    EXPECT_TRUE(port.SDA_IsLow());
    EXPECT_EQ(pins.scripted.writes.size(), 1u);
    EXPECT_EQ(port.WhyNoPort(), "");
}

// The first two bytes of chipport.log hold the address high byte first, so 0x02 0x78 gives 0x278.
// A missing or empty file, or an address of zero, gives 0x378, which is written back into the
// first two bytes and keeps any later bytes. A lone 0x01 reads as 0x100 and leaves the file as it
// was.
TEST(IicPortTest, ChipportLogHoldsTheAddressInItsFirstTwoBytes) {
    const struct {
        const char* bytes;  // nullptr: no file
        size_t size;
        int32_t address;
        std::string after;
    } cases[] = {
        {"\x02\x78", 2, 0x278, std::string("\x02\x78", 2)},
        {"\x02\x78\x41", 3, 0x278, std::string("\x02\x78\x41", 3)},
        {nullptr, 0, 0x378, std::string("\x03\x78", 2)},
        {"", 0, 0x378, std::string("\x03\x78", 2)},
        {"\x00\x00\x41\x42", 4, 0x378, std::string("\x03\x78\x41\x42", 4)},
        {"\x00", 1, 0x378, std::string("\x03\x78", 2)},
        {"\x01", 1, 0x100, std::string("\x01", 1)},  // a byte past the end reads as 0
    };
    for (const auto& c : cases) {
        TempFolder folder;
        if (c.bytes != nullptr) WriteBytes(folder / "chipport.log", std::string(c.bytes, c.size));
        Pins pins;
        IicPort port(pins.ports, folder.path(), pins.warnings);
        // Setting the address to 1 first shows that every case replaces it.
        port.PortAddress = 1;
        port.ReadPortAddress(pins.saves);
        EXPECT_EQ(port.PortAddress, c.address);
        EXPECT_EQ(Contents(folder / "chipport.log"), c.after);
        EXPECT_EQ(pins.warnings.str(), "");
    }
}

// WritePortAddress replaces only the first two bytes, high byte first. 0x10000 does not fit in
// them and leaves the file unchanged, while 0xFFFF fits.
TEST(IicPortTest, WritingTheAddressKeepsLaterBytesAndRefusesWhatTwoBytesCannotHold) {
    TempFolder folder;
    Pins pins;
    IicPort port(pins.ports, folder.path(), pins.warnings);
    WriteBytes(folder / "chipport.log", "\x03\x78Z");
    port.PortAddress = 0x3BC;
    port.WritePortAddress();
    EXPECT_EQ(Contents(folder / "chipport.log"), "\x03\xBCZ");
    port.PortAddress = 0x10000;
    port.WritePortAddress();
    EXPECT_EQ(Contents(folder / "chipport.log"), "\x03\xBCZ");
    port.PortAddress = 0xFFFF;
    port.WritePortAddress();
    EXPECT_EQ(Contents(folder / "chipport.log"), "\xFF\xFFZ");

    // A system folder that cannot take the file: 888 for the run, and a warning.
    IicPort lost(pins.ports, folder / "missing" / "deeper", pins.warnings);
    lost.ReadPortAddress(pins.saves);
    EXPECT_EQ(lost.PortAddress, 888);
    // rfind at position 0 checks that the warnings begin with this text (888 is 0x378).
    EXPECT_EQ(pins.warnings.str().rfind("Cannot store the port address 0x378: ", 0), 0u) << pins.warnings.str();
}

// The header row gives the table name and the board count. Each row that follows has a name, then
// four groups of label, offset, "Pol", sign and "Mask" with a hex mask. Quoted names may hold
// commas, and surrounding spaces are trimmed. CRLF and LF endings both work, and trailing blank
// lines are ignored.
const char kTwoBoards[] =
    "ISP Board Table,2\r\n"
    "\"Bench, adapter\",SDA Out,0,Pol,+,Mask,80,SDA In,1,Pol,+,Mask,80,SCL Out,2,Pol,+,Mask,08,Spare,2,Pol,-,Mask,04\r\n"
    "  Inverted  ,SDA Out,0,Pol,-,Mask,1,SDA In,1,Pol,-,Mask,40,SCL Out,2,Pol,-,Mask,2,Spare,A,Pol,+,Mask,ff\n"
    "\r\n  \r\n";

TEST(IicPortTest, InitPortFileFillsTheTableInFileOrder) {
    TempFolder folder;
    WriteBytes(folder / "InitPort.csv", kTwoBoards);
    Pins pins;
    int yields = 0;
    // The yield hook runs exactly once while this two-board file is read.
    pins.port.YieldToWindows = [&] { ++yields; };
    pins.port.ReadInitPortFile(folder / "InitPort.csv", pins.saves);
    EXPECT_EQ(pins.port.IspBoardCount, 2);
    EXPECT_EQ(yields, 1);
    const IspBoard& first = pins.port.IspBoardTable[0];
    EXPECT_EQ(first.name, "Bench, adapter");
    EXPECT_EQ(first.sdaOut.polarity, true);
    EXPECT_EQ(first.sdaOut.mask, 0x80);
    EXPECT_EQ(first.sdaIn.offset, 1);
    EXPECT_EQ(first.sclOut.mask, 0x08);
    EXPECT_EQ(first.fourth.polarity, false);
    const IspBoard& second = pins.port.IspBoardTable[1];
    EXPECT_EQ(second.name, "Inverted");
    EXPECT_EQ(second.sdaOut.polarity, false);
    EXPECT_EQ(second.sdaOut.mask, 0x01);
    EXPECT_EQ(second.sdaIn.mask, 0x40);
    EXPECT_EQ(second.sclOut.mask, 0x02);
    // Offsets are read as hex, so "A" gives 10.
    EXPECT_EQ(second.fourth.offset, 0xA);
    EXPECT_EQ(second.fourth.mask, 0xFF);
    // Entries after the declared count keep their defaults.
    EXPECT_EQ(pins.port.IspBoardTable[2].name, "");
    EXPECT_EQ(pins.warnings.str(), "");
}

// The label text in a row is not checked, as "o", "p" and "m" show. SDA in sits at offset 1 with
// mask 80, SCL at offset 2, and the fourth group has mask 0.
std::string BoardRow(const std::string& name, const std::string& sdaOutOffset = "0",
                     const std::string& sdaOutMask = "80", const std::string& sclMask = "08") {
    return name + ",o," + sdaOutOffset + ",p,+,m," + sdaOutMask + ",o,1,p,+,m,80,o,2,p,+,m," + sclMask +
           ",o,2,p,+,m,0\n";
}

// An unreadable offset or a cut-off row stops reading and keeps the boards already stored. A
// declared count above 21 is capped with a warning. A mask wider than a byte keeps its low byte,
// and an SCL bit above 3 warns but is still stored. A second header starts the table again from
// entry 0.
TEST(IicPortTest, InitPortFileStopsWhereAFieldFailsAndKeepsWhatWasStored) {
    std::string many = "t,25\n";
    for (int i = 0; i < 25; ++i) many += BoardRow(std::string("B").append(std::to_string(i)));
    const struct {
        std::string text;
        int16_t count;
        const char* lastName;
        const char* warning;
    } cases[] = {
        {"t,3\n" + BoardRow("A") + BoardRow("B", "x") + BoardRow("C"), 1, "A", ""},
        {"t,2\n" + BoardRow("A") + "B,o,0,p", 1, "A", ""},
        {many, 21, "B20", "InitPort.csv declares 25 boards; the first 21 are used\n"},
        {"t,1\n" + BoardRow("Wide", "0", "180"), 1, "Wide",
         "InitPort.csv: the SDA-out mask 180 is wider than a port register; its low byte is used\n"},
        {"t,1\n" + BoardRow("High", "0", "80", "10"), 1, "High",
         "InitPort.csv: board \"High\" drives SCL on a control bit above 3, which the port may not drive\n"},
        {"t,2\n" + BoardRow("A") + BoardRow("B") + "t,1\n" + BoardRow("Again"), 1, "Again", ""},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        WriteBytes(folder / "InitPort.csv", c.text);
        Pins pins;
        pins.port.ReadInitPortFile(folder / "InitPort.csv", pins.saves);
        EXPECT_EQ(pins.port.IspBoardCount, c.count) << c.text;
        // Entry count − 1 is the last board stored, such as "Again" at index 0 after the second
        // header.
        EXPECT_EQ(pins.port.IspBoardTable[static_cast<size_t>(c.count - 1)].name, c.lastName);
        EXPECT_EQ(pins.warnings.str(), c.warning);
    }
    // What the wide mask keeps; a missing file changes nothing.
    TempFolder folder;
    WriteBytes(folder / "InitPort.csv", "t,1\n" + BoardRow("Wide", "0", "180"));
    Pins pins;
    pins.port.ReadInitPortFile(folder / "InitPort.csv", pins.saves);
    EXPECT_EQ(pins.port.IspBoardTable[0].sdaOut.mask, 0x80);
    // A missing file leaves the table loaded by the earlier read as it was.
    pins.port.ReadInitPortFile(folder / "absent.csv", pins.saves);
    EXPECT_EQ(pins.port.IspBoardCount, 1);
}

TEST(IicPortTest, CurrentBoardFileRoundTripsAndIgnoresIndexesOutsideTheTable) {
    const struct {
        const char* text;
        int16_t board;
    } cases[] = {{" 2\r\n", 2}, {"1\n4\n", 4}, {" 21", 7}, {"-1", 7}, {"", 7}, {"\"20\"", 20}};
    for (const auto& c : cases) {
        TempFolder folder;
        WriteBytes(folder / "CurrIspBoard.csv", c.text);
        Pins pins;
        pins.port.CurrIspBoard = 7;
        pins.port.ReadCurrIspBoard(folder / "CurrIspBoard.csv", pins.saves);
        EXPECT_EQ(pins.port.CurrIspBoard, c.board) << c.text;
    }
    TempFolder folder;
    Pins pins;
    pins.port.CurrIspBoard = 3;
    std::ostringstream warnings;
    SettingsSaves saves(warnings);
    pins.port.WriteCurrIspBoard(folder / "CurrIspBoard.csv", saves);
    // The file is written as a space, the index and CRLF.
    EXPECT_EQ(Contents(folder / "CurrIspBoard.csv"), " 3\r\n");
    // CutAtNul keeps only the text before the first NUL, and text without one comes back
    // unchanged.
    EXPECT_EQ(IicPort::CutAtNul(std::string("C:\\WINDOWS\0junk", 16)), "C:\\WINDOWS");
    EXPECT_EQ(IicPort::CutAtNul("plain"), "plain");
}

}  // namespace
}  // namespace probe
