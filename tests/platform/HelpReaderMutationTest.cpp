// A fixed-seed mutation run of the project's help file through the real
// help reader: a few hundred damaged copies, each read as the register help
// reads one. Every copy gets an answer within the time bound and this
// process lives through them all, while some of them end or hang the reader
// (chmlib checks nothing).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "tests/support/FileContents.h"
#include "tests/support/HelpFiles.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

// Damages a copy: a few bytes changed anywhere; a 32-bit field set to 0, 1,
// all ones, the top bit or a random value, in the headers and directory
// (the first 4 KB) or in the compressed section's control data and reset
// table (from "LZXC" on); or the file cut short.
void Mutate(std::string& bytes, std::mt19937& random) {
    auto below = [&](size_t end) { return std::uniform_int_distribution<size_t>(0, end - 1)(random); };
    auto setField = [&](size_t at) {
        const uint32_t values[] = {0, 1, 0xFFFFFFFF, 0x80000000, static_cast<uint32_t>(random())};
        const uint32_t value = values[below(5)];
        for (size_t k = 0; k < 4 && at + k < bytes.size(); ++k) bytes[at + k] = static_cast<char>(value >> (8 * k));
    };
    const size_t control = bytes.find("LZXC") - 4;
    switch (below(4)) {
    case 0:
        for (size_t n = 1 + below(4); n > 0; --n) bytes[below(bytes.size())] = static_cast<char>(below(256));
        break;
    case 1:
        setField(below(4096));
        break;
    case 2:
        setField(control + below(0x90));
        break;
    default:
        bytes.resize(below(bytes.size()));
        break;
    }
}

TEST(HelpReaderMutationRun, EveryDamagedCopyGetsAnAnswerAndOnlyReadersEnd) {
    // A reader that breaks under the sanitizers needs no symbolized report,
    // which nobody reads and which takes a second or more.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    testing_support::ScopedEnv quietReaders("ASAN_OPTIONS",
                                            std::string(sanitizer ? sanitizer : "") + ":symbolize=0");
    const std::string whole = testing_support::Contents(testing_support::HelpFixture());
    ASSERT_GT(whole.size(), 4096u);
    ASSERT_NE(whole.find("LZXC"), std::string::npos);
    testing_support::TempFolder folder;
    const auto copy = folder / "copy.chm";
    const std::string refused = "Cannot open the help file " + copy.string() + ": ";
    constexpr auto kBound = std::chrono::milliseconds(2000);
    std::mt19937 random(0x6B1D);
    int opened = 0, broke = 0;
    for (int run = 0; run < 300; ++run) {
        std::string bytes = whole;
        Mutate(bytes, random);
        testing_support::WriteBytes(copy, bytes);
        const auto began = std::chrono::steady_clock::now();
        const testing_support::HelpReading reading = testing_support::ReadAsTheRegisterHelpDoes(copy, kBound);
        const auto took = std::chrono::steady_clock::now() - began;
        SCOPED_TRACE(run);
        if (reading.open) {
            ++opened;
        } else {
            EXPECT_EQ(reading.error.rfind(refused, 0), 0u) << reading.error;
        }
        if (reading.readerBroke) ++broke;
        // At most one request waits out the bound: the reader is gone after it.
        EXPECT_LT(took, kBound + std::chrono::seconds(3));
    }
    // The run reaches both sides: copies still read, and readers broken.
    EXPECT_GT(opened, 0);
    EXPECT_GT(broke, 0);
    std::printf("%d of 300 damaged copies opened, %d broke their reader\n", opened, broke);
}

}  // namespace
