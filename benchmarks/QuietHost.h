#pragma once
// The board link's host for the benchmarks: no windows, every message to
// standard error.

#include <cstdio>
#include <string>

#include "link/LinkHost.h"

namespace bench_support {

class QuietHost : public vex::LinkHost {
public:
    int ComPortIndex() override { return 0; }
    int BaudIndex() override { return 2; }
    void MessageBox(const std::string& text, const std::string&) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void ShowMessage(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
    void Log(const std::string& line) override { std::fprintf(stderr, "%s\n", line.c_str()); }
};

}  // namespace bench_support
