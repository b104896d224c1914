// The whole-script check of a register script against the script's size:
// scripts of 1, 2, 4 and 8 MB of records, each checked whole as "Open File"
// checks a script before its first write. The check reads each byte a
// bounded number of times, so its time per megabyte stays the same as the
// script grows. The program prints each size's time (least and median of
// several runs) and the ratio of each doubling (about 2), and ends with an
// error when the least time per megabyte of the 8 MB script is more than 3
// times the 1 MB script's (a check that counts from the start of the text
// for each record costs 8 times as much) or when 1 MB takes a second.
//
// Run by hand: build/<dir>/benchmarks/script_check_bench

#include <cstdio>
#include <string>
#include <vector>

#include "benchmarks/RunFigures.h"
#include "device/RegisterScript.h"

namespace {

using namespace bench_support;

constexpr size_t kMegabyte = 1u << 20;
constexpr int kCheckRuns = 9;
constexpr double kMostGrowthPerMegabyte = 3.0;
constexpr double kMostSecondsPerMegabyte = 1.0;

// A script of at least `bytes` bytes as the bench writes them: a header,
// then write records of one to sixteen data bytes and read records, one a
// line, then "_END,".
std::string ScriptOf(size_t bytes, size_t& records) {
    std::string script = "/*\r\nwrites and reads\r\n*/\r\n";
    records = 0;
    char field[8];
    while (script.size() < bytes) {
        const int count = static_cast<int>(records % 16) + 1;
        if (records % 5 == 4) {
            std::snprintf(field, sizeof field, "%02x", count);
            script += std::string("_OUT,  0x") + field + ",  _N,  0x10,  \r\n";
        } else {
            std::snprintf(field, sizeof field, "%02x", count);
            script += std::string("_SET,  0x") + field + ",  _A,  0x20,  ";
            for (int i = 0; i < count; ++i) {
                std::snprintf(field, sizeof field, "%02x", (i * 37 + static_cast<int>(records)) & 0xFF);
                script += std::string("0x") + field + ",  ";
            }
            script += "\r\n";
        }
        ++records;
    }
    return script + "_END,";
}

}  // namespace

int main() {
    std::printf("The whole-script check of a register script, by the script's size\n");
    bool failed = false;
    double previous = 0;
    double firstPerMegabyte = 0;
    double lastPerMegabyte = 0;
    for (const size_t megabytes : {1u, 2u, 4u, 8u}) {
        size_t records = 0;
        const std::string script = ScriptOf(megabytes * kMegabyte, records);
        const vex::CheckedScript checked = vex::CheckRegisterScript(script);
        if (!checked.error.empty() || checked.records.size() != records) {
            std::fprintf(stderr, "the %zu MB script did not check: %s\n", megabytes, checked.error.c_str());
            return 1;
        }
        const MinMedian t = MinAndMedian(TimedRuns(kCheckRuns, [&] { (void)vex::CheckRegisterScript(script); }));
        std::printf("  %zu MB, %7zu records: %.3f / %.3f s (min / median of %d)", megabytes, records, t.minimum,
                    t.median, kCheckRuns);
        if (previous > 0) std::printf(", %.2f times the half size", t.minimum / previous);
        std::printf("\n");
        if (megabytes == 1) {
            firstPerMegabyte = t.minimum;
            failed = failed || t.median > kMostSecondsPerMegabyte;
        }
        lastPerMegabyte = t.minimum / static_cast<double>(megabytes);
        previous = t.minimum;
    }
    const double growth = firstPerMegabyte > 0 ? lastPerMegabyte / firstPerMegabyte : 0;
    std::printf("  time per megabyte, 8 MB against 1 MB: %.2f\n", growth);
    std::fflush(stdout);
    failed = failed || growth > kMostGrowthPerMegabyte;
    if (failed) std::fprintf(stderr, "the check is not linear in the script's size\n");
    return failed ? 1 : 0;
}
