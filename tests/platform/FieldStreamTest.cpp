/*
 * Drives FieldStream, which splits text or a file's bytes into trimmed fields at commas and line
 * breaks, and the free functions that turn a field into a number leniently or strictly. Open
 * refuses missing paths, folders, FIFOs and files past its size bound, the last two without
 * reading them.
 */
#include "platform/FieldStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FileContents.h"
#include "tests/support/TempFolder.h"
#include "tests/support/UnreadFiles.h"

namespace platform {
namespace {

// Drains the stream: Next yields fields until it returns nullopt, so an empty text gives no field
// at all.
std::vector<std::string> FieldsOf(const std::string& text) {
    FieldStream stream(text);
    std::vector<std::string> fields;
    while (auto field = stream.Next()) fields.push_back(*field);
    return fields;
}

TEST(FieldStreamTest, SplitsAtCommasAndLineBreaksAndTrimsQuotedOrNot) {
    using Fields = std::vector<std::string>;
    // A quote keeps commas and blanks inside a field, an empty line between two lines is an empty
    // field, and an unclosed quote runs to the end of the text.
    const struct {
        const char* text;
        Fields fields;
    } cases[] = {
        {"a,b\r\nc\nd\re", {"a", "b", "c", "d", "e"}},
        {"  a , b  \r\n", {"a", "b"}},
        {"\"x, y \" , \"\",z", {"x, y ", "", "z"}},
        {"a,,b,\nc", {"a", "", "b", "", "c"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\n  \r\n \n", {"a"}},  // a remainder of blanks and line breaks is the end
        {"\"open quote", {"open quote"}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(FieldsOf(c.text), c.fields) << c.text;
}

TEST(FieldStreamTest, OpenReadsTheFileAndRefusesWhatItCannotRead) {
    testing_support::TempFolder folder;
    testing_support::WriteBytes(folder / "f.csv", "1, 2\r\n");
    auto stream = FieldStream::Open(folder / "f.csv");
    ASSERT_TRUE(stream);
    EXPECT_EQ(stream->Next(), "1");
    EXPECT_FALSE(stream->AtEnd());
    EXPECT_EQ(stream->Next(), "2");
    // AtEnd turns true as soon as the last field is taken, before Next has returned nullopt.
    EXPECT_TRUE(stream->AtEnd());
    EXPECT_EQ(stream->Next(), std::nullopt);
    EXPECT_FALSE(FieldStream::Open(folder / "missing.csv"));
    EXPECT_FALSE(FieldStream::Open(folder.path()));
    // Neither waits on a FIFO nor reads a file past the bound.
    const testing_support::ReadMeter meter;
    EXPECT_FALSE(FieldStream::Open(testing_support::MakeFifo(folder / "fifo.csv")));
    EXPECT_FALSE(FieldStream::Open(testing_support::MakeSparseFile(folder / "huge.csv")));
    EXPECT_TRUE(meter.RefusedUnread()) << meter.Report();
    // A bound of 5 bytes refuses the same six-byte file that opened above.
    EXPECT_FALSE(FieldStream::Open(folder / "f.csv", nullptr, 5));
}

TEST(FieldStreamTest, FieldConversions) {
    EXPECT_EQ(LeadingDecimal(" 12ab"), 12);
    EXPECT_EQ(LeadingDecimal("-3"), -3);
    EXPECT_EQ(LeadingDecimal("x1"), 0);
    EXPECT_TRUE(HasLeadingDecimal(" 7x"));
    EXPECT_FALSE(HasLeadingDecimal("x7"));
    // A sign with no digit after it is no number.
    EXPECT_FALSE(HasLeadingDecimal("-"));
    EXPECT_EQ(LeadingHex("8fz"), 0x8Fu);
    EXPECT_EQ(LeadingHex("z"), 0u);
    EXPECT_EQ(LeadingHex("123456789"), 0x12345678u);  // stops before 32 bits overflow
    EXPECT_EQ(StrictHex(" 3bC "), 0x3BCu);
    EXPECT_EQ(StrictHex("3g"), std::nullopt);
    EXPECT_EQ(StrictHex(""), std::nullopt);
    EXPECT_EQ(StrictInt16(" 5"), 5);
    EXPECT_EQ(StrictInt16("-32768"), -32768);
    // 32768 is one past the int16 maximum while -32768 is its minimum, so the strict form refuses
    // rather than wraps.
    EXPECT_EQ(StrictInt16("32768"), std::nullopt);
    EXPECT_EQ(StrictInt16("x"), std::nullopt);
    EXPECT_EQ(StrictInt16(""), std::nullopt);
}

}  // namespace
}  // namespace platform
