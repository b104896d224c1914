#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/StartProgram.h"

namespace {

TEST(RunProgram, WaitsAndGivesTheExitStatus) {
    struct Case {
        const char* script;
        int status;
    };
    const Case cases[] = {{"exit 0", 0}, {"exit 3", 3}, {"kill -TERM $$", 128 + 15}};
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(platform::RunProgram("/bin/sh", {"-c", c.script}, &error), c.status) << c.script << " " << error;
    }
}

// What a program says on standard error is taken for the caller to show,
// bounded; a process it leaves behind with the pipe open does not hold the
// caller once the program itself has ended.
TEST(RunProgram, TakesTheProgramsStandardErrorWhenAsked) {
    struct Case {
        const char* script;
        int status;
        std::string output;
    };
    const Case cases[] = {
        {"echo 'cannot write /x: File too large' >&2; exit 1", 1,
         "cannot write /x: File too large\n"},
        {"exit 0", 0, ""},
        {"head -c 100000 /dev/zero | tr '\\0' x >&2", 0, std::string(platform::kMaxErrorOutputBytes, 'x')},
        {"sleep 5 & echo left behind >&2; exit 2", 2, "left behind\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::string error;
        std::string output = "stale";
        const auto started = std::chrono::steady_clock::now();
        EXPECT_EQ(platform::RunProgram("/bin/sh", {"-c", c.script}, &error, &output), c.status) << error;
        EXPECT_EQ(output, c.output);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));
    }
}

TEST(RunProgram, MissingProgramIsNotStartedAndNamed) {
    std::string error;
    EXPECT_FALSE(platform::RunProgram("/nonexistent/drvprep-helper", {"port"}, &error));
    EXPECT_NE(error.find("/nonexistent/drvprep-helper"), std::string::npos) << error;
}

}  // namespace
