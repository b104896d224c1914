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

// What the page image holds, so that Save File, the grid compare and the
// bytes mirrored into the image act only on what a grid shows: a register
// page (of a model) read whole or loaded from a file on the Control Register
// tab, or a device's bytes read or loaded on the IIC Device tab.
struct ImageOrigin {
    enum class Kind : uint8_t { Nothing, Page, Device };
    Kind kind = Kind::Nothing;
    // A page: the scaler model. A device: the "Device Select" item.
    uint8_t within = 0;
    // The page, or the device's address.
    uint8_t number = 0;

    static ImageOrigin Page(uint8_t scalerType, uint8_t page) { return {Kind::Page, scalerType, page}; }
    static ImageOrigin Device(uint8_t item, uint8_t address) { return {Kind::Device, item, address}; }
    bool operator==(const ImageOrigin&) const = default;
};

struct BenchState {
    std::array<uint8_t, 256> PageImage{};
    std::array<uint8_t, 256> PrevImage{};
    std::array<uint8_t, 256> CompareImage{};
    std::array<uint8_t, 256> DiffList{};
    int32_t DiffCount = 0;
    std::array<uint8_t, 256> PageShadow{};
    ImageOrigin PageImageHolds;
};

}  // namespace vex
