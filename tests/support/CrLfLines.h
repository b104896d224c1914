#pragma once
// A text file's lines, each ended by CR LF, for tests of the writers of
// such files.

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_support {

// The lines without their CR LF; text after the last CR LF fails the test.
inline std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    EXPECT_EQ(start, text.size()) << "text after the last CR LF";
    return lines;
}

}  // namespace testing_support
