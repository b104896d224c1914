#pragma once
// What sets the "KSX 7310 ISP" window and its earlier v6.0 edition apart:
// both are one window body set up by one of these descriptions.

#include <array>

namespace vex {

struct Ksx7310Edition {
    const char* caption;
    std::array<const char*, 4> downloadTypes;
    const char* lengthHead;  // the "File Len" column's head
    // The v6.0 edition has no "Prom Len" column, no "Extend true size", no
    // verify radio (the erase type decides), no "Refresh", stores no
    // settings, has no show handler and never disables its run button.
    bool standard;
};

inline constexpr Ksx7310Edition kKsx7310Standard{
    "KSX 7310 ISP", {"Bank 0", "Bank 1", "Both", "1 To 4 Writer"}, "File Len", true};
inline constexpr Ksx7310Edition kKsx7310V60{
    "KSX 7310 ISP v6.0", {"Main", "Second", "Both", "1 To 4 Writer"}, "LEN", false};

}  // namespace vex
