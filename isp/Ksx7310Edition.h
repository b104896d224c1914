#pragma once
// What sets the "KSX 7310 ISP" window and its earlier v6.0 edition apart:
// both are one window body and one unit set up by one of these descriptions.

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
    // The number of bank 0 in "Please load code in Buffer n".
    int firstBufferNumber;

    // The unit's run log texts and pacing.
    const char* pageEraseStart;
    const char* pageEraseEnd;
    const char* massEraseEnd;
    std::array<const char*, 2> programPrefix;   // + percentage + " %"
    std::array<const char*, 2> writerBankName;  // + " Program " / " : 1 to 4  OK."
    // One pacer unit after each page sent over the bridge.
    bool pauseAfterUsbPage;
    // The window's messages are processed after each writer page.
    bool writerRepaint;
};

inline constexpr Ksx7310Edition kKsx7310Standard{
    "KSX 7310 ISP",     {"Bank 0", "Bank 1", "Both", "1 To 4 Writer"},
    "File Len",         true,
    0,                  "Page Erase MCU",
    "Page Erase MCU OK.", "Mass Erase MCU OK.",
    {"Program BANK 0  ", "Program BANK 1 "}, {"Bank 0", "Bank 1"},
    false,              true};
inline constexpr Ksx7310Edition kKsx7310V60{
    "KSX 7310 ISP v6.0", {"Main", "Second", "Both", "1 To 4 Writer"},
    "LEN",               false,
    1,                   "Erase MCU",
    "Erase MCU OK.",     "Erase MCU OK.",
    {"Program BANK 1  ", "Program BANK 2 "}, {"Bank 1", "Bank 2"},
    true,                false};

}  // namespace vex
