// The converter's formats: the three files byte for byte, the writer file's
// header, round trips, and the loads that refuse a file and change nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "burner/blockmule/BlockFiles.h"
#include "burner/blockmule/Transfer.h"
#include "tests/edid/EdidFixtures.h"
#include "tests/support/CrLfLines.h"
#include "tests/support/FileContents.h"
#include "tests/support/TempFolder.h"

namespace blockmule {
namespace {

using testing_support::Contents;
using testing_support::CrLfLines;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Loads the shared EDID fixture block that the byte-for-byte expectations below are written
// against.
Block Fixture() { return testing_support::LoadEdidBlock("digital128.hex"); }

// Builds a block whose byte i holds the value i, so each value appears once and a byte written to
// the wrong place changes the result where it can be seen.
Block Counting() {
    Block block{};
    for (int i = 0; i < kBlockBytes; ++i) block[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    return block;
}

// Formats each of the kBlockBytes bytes with the same per-byte item function (CodeItem, EditItem
// or WriterItem), giving the item array that the file writers take.
BlockItems Items(const Block& block, std::string (*item)(uint8_t)) {
    BlockItems items;
    for (int i = 0; i < kBlockBytes; ++i) items[static_cast<size_t>(i)] = item(block[static_cast<size_t>(i)]);
    return items;
}

// Each helper turns a block into one file's full text; the writer file also needs header lines
// derived from the block itself.
std::string CodeText(const Block& block) { return CodeFileText(Items(block, CodeItem)); }
std::string EditText(const Block& block) { return EditFileText(Items(block, EditItem)); }
std::string WriterText(const Block& block) {
    return WriterFileText(MakeWriterHeaderLines(block), Items(block, WriterItem));
}

TEST(BlockFiles, TheThreeFilesOfTheFixtureByteForByte) {
    const Block block = Fixture();

    // A code line holds 8 items of the form "0xHH," at 5 characters each, hence 40 characters per
    // line and 16 lines for the block.
    const auto code = CrLfLines(CodeText(block));
    ASSERT_EQ(code.size(), 16u);
    EXPECT_EQ(code[0], "0x00,0xFF,0xFF,0xFF,0xFF,0xFF,0xFF,0x00,");
    EXPECT_EQ(code[15], "0x32,0x41,0x31,0x0A,0x20,0x20,0x00,0x75,");
    for (const auto& line : code) EXPECT_EQ(line.size(), 40u);

    // An edit line holds 16 items "HH " at 3 characters each, hence 48 characters per line and 8
    // lines.
    const auto edit = CrLfLines(EditText(block));
    ASSERT_EQ(edit.size(), 8u);
    EXPECT_EQ(edit[0], "00 FF FF FF FF FF FF 00 46 D8 34 12 01 00 00 00 ");
    for (const auto& line : edit) EXPECT_EQ(line.size(), 48u);

    // The first descriptor is a timing: its comma (byte 63) and control
    // bytes become blanks on line 10, the byte 0xFD stays.
    const std::vector<std::string> writer = {
        "EDID DATA", "12", "258", "1", "1", "QVX", "12", "4660", "2020", "8-@X E \xFD", "01", "0", "1",
        "00,FF,FF,FF,FF,FF,FF,00,46,D8,34,12,01,00,00,00",
        "0C,1E,01,03,80,33,1D,78,EA,EE,91,A3,54,4C,99,26",
        "0F,50,54,21,08,00,D1,C0,B3,00,95,00,81,80,81,C0",
        "71,4F,61,40,01,01,02,3A,80,18,71,38,2D,40,58,2C",
        "45,00,FD,1E,11,00,00,1E,00,00,00,FD,00,38,4C,1E",
        "53,11,00,0A,20,20,20,20,20,20,00,00,00,FC,00,42",
        "45,4E,43,48,20,32,34,44,0A,20,20,20,00,00,00,FF",
        "00,44,35,45,34,43,33,42,32,41,31,0A,20,20,00,75",
    };
    // The writer file is 13 header lines followed by 8 data lines of 16 comma-separated items with
    // no comma at the end.
    EXPECT_EQ(CrLfLines(WriterText(block)), writer);
}

TEST(BlockFiles, WriterHeaderFields) {
    struct Case {
        std::vector<std::pair<int, uint8_t>> bytes;
        int line;  // counted from 1
        std::string expected;
    };
    // Each case sets a few bytes in an otherwise zero block and checks one header line; 0x04 0x43
    // read as 0x0443 splits into the 5-bit groups 1, 2, 3, giving "ABC". The line-11 cases show
    // the serial bytes are not printed as one 32-bit value, since all zeros give "00". In the
    // line-10 case, the line break, comma and quote between M and N become three blanks, and
    // blanks at both ends are trimmed.
    const Case cases[] = {
        {{{8, 0x04}, {9, 0x43}}, 6, "ABC"},
        {{{8, 0x4C}, {9, 0x2D}}, 6, "SAM"},
        {{{10, 0x34}, {11, 0x12}}, 8, "4660"},
        {{{10, 0xFF}, {11, 0xFF}}, 8, "65535"},
        {{{12, 0x02}, {13, 0x00}, {14, 0x01}, {15, 0x00}}, 11, "12"},
        {{}, 11, "00"},
        {{{12, 0xFF}, {13, 0xFF}, {14, 0xFF}, {15, 0xFF}}, 11, "1671193565535"},
        {{{17, 18}}, 9, "2008"},
        {{{16, 0}}, 7, "0"},
        {{{59, ' '}, {60, 'M'}, {61, 0x0A}, {62, ','}, {63, '"'}, {64, 'N'}, {65, 0x7F}, {71, ' '}}, 10, "M   N"},
    };
    for (const auto& c : cases) {
        Block block{};
        for (const auto& [at, value] : c.bytes) block[static_cast<size_t>(at)] = value;
        // The line in each case counts from 1, so it is shifted by one to index the returned
        // vector.
        EXPECT_EQ(MakeWriterHeaderLines(block)[static_cast<size_t>(c.line - 1)], c.expected) << c.expected;
    }
}

TEST(BlockFiles, RoundTripsGiveTheSameBytes) {
    Block awkward = Counting();
    awkward[59] = 0x0A;  // a line break, a comma and a quote in the name
    awkward[60] = 0x2C;
    awkward[61] = 0x22;
    for (const Block& block : {Fixture(), Counting(), awkward}) {
        std::string fault;
        const auto fromCode = ReadCodeFileText(CodeText(block), fault);
        ASSERT_TRUE(fromCode) << fault;
        const auto fromEdit = ReadEditFileText(EditText(*fromCode), fault);
        ASSERT_TRUE(fromEdit) << fault;
        EXPECT_EQ(ReadCodeFileText(CodeText(*fromEdit), fault), block);

        const auto fromWriter = ReadWriterFileText(WriterText(block), fault);
        ASSERT_TRUE(fromWriter) << fault;
        EXPECT_EQ(ReadEditFileText(EditText(*fromWriter), fault), block);
    }
}

TEST(BlockFiles, ReadersTakeEitherCaseAndBlankLinesAtTheEnd) {
    std::string code = CodeText(Counting());
    // The first "0x0A" is Counting's byte 10; it becomes an upper-case X prefix with a lower-case
    // digit.
    code.replace(code.find("0x0A"), 4, "0X0a");
    std::string writer = WriterText(Counting());
    // rfind finds the last "7F", the data item for the final byte, and lowers its F.
    writer[writer.rfind("7F") + 1] = 'f';
    std::string fault;
    // A trailing empty line plus a whitespace-only line, and two bare LFs for the writer file,
    // must count as blank lines after the last line.
    EXPECT_EQ(ReadCodeFileText(code + "\r\n \r\n", fault), Counting()) << fault;
    EXPECT_EQ(ReadWriterFileText(writer + "\n\n", fault), Counting()) << fault;
}

// Each bad file is refused with its line and fault; the buffers keep the
// file loaded before.
TEST(Transfer, RefusedLoadsNameTheFileAndChangeNothing) {
    // A valid code file is loaded before each bad one, so the test can check that a refused load
    // leaves the earlier data in place.
    TempFolder folder;
    const std::string good = (folder / "good.cod").string();
    WriteBytes(good, CodeText(Fixture()));

    const std::string code = CodeText(Counting());
    const std::string edit = EditText(Counting());
    const std::string writer = WriterText(Counting());
    auto replaced = [](std::string text, const std::string& what, const std::string& with) {
        return text.replace(text.find(what), what.size(), with);
    };
    struct Case {
        const char* name;
        std::string text;
        std::string fault;
    };
    // short.cod keeps 42*15 characters, each code line being 40 characters plus CRLF, so exactly
    // 15 whole lines remain; short.dat keeps 7 lines of 48+2. header.bin drops the first of the 21
    // lines. missing.bin removes ",7F", Counting's last byte, from the final data line.
    const Case cases[] = {
        {"short.cod", code.substr(0, 42 * 15), "line 16: missing; 16 lines expected"},
        {"onedigit.cod", replaced(code, "0x0A,", "0xA,"), "line 2: item 3 \"0xA\" is not 0x and two hex digits"},
        {"nocomma.cod", replaced(code, "0x07,\r\n", "0x07\r\n"), "line 1: the line does not end in a comma"},
        {"noprefix.cod", replaced(code, "0x01,", "01,"), "line 1: item 2 \"01\" is not 0x and two hex digits"},
        {"nine.cod", replaced(code, "0x07,\r\n", "0x07,0x08,\r\n"), "line 1: more than 8 items"},
        {"tail.cod", code + "0x00,\r\n", "line 17: text after the last line"},
        {"zz.dat", replaced(edit, "05 ", "ZZ "), "line 1: item 6 \"ZZ\" is not two hex digits"},
        {"short.dat", edit.substr(0, 50 * 7), "line 8: missing; 8 lines expected"},
        {"1g.bin", replaced(writer, "02,03", "1G,03"), "line 14: item 3 \"1G\" is not two hex digits"},
        {"missing.bin", replaced(writer, ",7F", ""), "line 21: item 16 missing"},
        {"header.bin", writer.substr(writer.find("\r\n") + 2), "line 21: missing; 21 lines expected"},
        {"extra.bin", writer + "00\r\n", "line 22: text after the last line"},
    };
    for (const auto& c : cases) {
        const std::string path = (folder / c.name).string();
        WriteBytes(path, c.text);
        Transfer transfer;
        std::string error;
        ASSERT_TRUE(transfer.LoadCodeFile(good, error)) << error;
        bool loaded = true;
        // The name's last three characters pick the loader; every case name ends in cod, dat or
        // bin.
        const std::string extension = path.substr(path.size() - 3);
        if (extension == "cod") loaded = transfer.LoadCodeFile(path, error);
        if (extension == "dat") loaded = transfer.LoadEditFile(path, error);
        if (extension == "bin") loaded = transfer.LoadWriterFile(path, error);
        EXPECT_FALSE(loaded) << c.name;
        EXPECT_EQ(error, "Cannot read " + path + ": " + c.fault);
        EXPECT_EQ(transfer.CodeBytes, Fixture()) << c.name;
        // The edit and writer buffers stay empty: the refused load filled neither of them.
        EXPECT_EQ(transfer.EditBytes, Block{}) << c.name;
        EXPECT_EQ(transfer.WriterBytes, Block{}) << c.name;
    }
    Transfer transfer;
    std::string error;
    // A file that does not exist reports the system's error text after the path.
    EXPECT_FALSE(transfer.LoadEditFile((folder / "none.dat").string(), error));
    EXPECT_EQ(error, "Cannot read " + (folder / "none.dat").string() + ": No such file or directory");
}

TEST(Transfer, AGoodLoadClearsTheOtherBuffersAndAFailedWriteKeepsWhatIsThere) {
    TempFolder folder;
    WriteBytes(folder / "a.cod", CodeText(Fixture()));
    WriteBytes(folder / "a.dat", EditText(Counting()));
    Transfer transfer;
    std::string error;
    ASSERT_TRUE(transfer.LoadCodeFile((folder / "a.cod").string(), error)) << error;
    // EditItems are filled by hand so the test can see that the later edit load resets them.
    transfer.EditItems = Items(Counting(), EditItem);
    ASSERT_TRUE(transfer.LoadEditFile((folder / "a.dat").string(), error)) << error;
    // After the good edit load, the code buffer loaded before is cleared, and EditItems hold empty
    // strings, as index 5 shows.
    EXPECT_EQ(transfer.CodeBytes, Block{});
    EXPECT_EQ(transfer.EditBytes, Counting());
    EXPECT_EQ(transfer.EditItems[5], "");

    // A folder in the output's way.
    std::filesystem::create_directory(folder / "out.cod");
    transfer.CodeItems = Items(Counting(), CodeItem);
    // The save refuses a directory at the output path and leaves the directory in place.
    EXPECT_FALSE(transfer.SaveCodeFile((folder / "out.cod").string(), error));
    EXPECT_EQ(error, "Cannot write " + (folder / "out.cod").string() + ": it is a folder");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "out.cod"));
}

}  // namespace
}  // namespace blockmule
