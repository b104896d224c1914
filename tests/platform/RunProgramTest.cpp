#include <gtest/gtest.h>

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

TEST(RunProgram, MissingProgramIsNotStartedAndNamed) {
    std::string error;
    EXPECT_FALSE(platform::RunProgram("/nonexistent/drvprep-helper", {"port"}, &error));
    EXPECT_NE(error.find("/nonexistent/drvprep-helper"), std::string::npos) << error;
}

}  // namespace
