#pragma once
// The main window's record of the register page images its tabs share: the
// page in the register grid (which also holds the IIC Device tab's device
// bytes while that tab is used), the image before the last Read, the compare
// image and its differences, and the copy the timing panel decodes. The main
// window holds the one record; the flags of the tabs and windows are their
// own. All fields are zero when the program starts.

#include <array>
#include <cstdint>

namespace vex {

struct BenchState {
    std::array<uint8_t, 256> PageImage{};
    std::array<uint8_t, 256> PrevImage{};
    std::array<uint8_t, 256> CompareImage{};
    std::array<uint8_t, 256> DiffList{};
    int32_t DiffCount = 0;
    std::array<uint8_t, 256> PageShadow{};
};

}  // namespace vex
