#pragma once
// The names of the four links in the names of tests that run once per link
// (their parameter is the link's CommType), and short names of the two links
// the ISP runs take.

#include <gtest/gtest.h>

#include <string>

#include "link/BoardLink.h"
#include "link/LinkKind.h"

namespace testing_support {

inline constexpr int kPort = vex::kCommIic;
inline constexpr int kUsb = vex::kCommUsb;

// A link's name by its CommType.
inline std::string CommName(int comm) {
    static const char* const names[] = {"IIC", "RS232", "DDCCI", "USB"};
    return names[comm];
}

inline std::string LinkName(const ::testing::TestParamInfo<int>& info) { return CommName(info.param); }

}  // namespace testing_support
