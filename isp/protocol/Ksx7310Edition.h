#pragma once
// What sets the "KSX 7310 ISP" window and its earlier v6.0 edition apart:
// both are one window body and one unit set up by one of these descriptions.

#include <array>
#include <cstdint>

#include "isp/chips/IspChips.h"

namespace vex {

// Before the chip's byte sums are read (a leave and a new entry): this many
// IspBusyWait of the chip's sum pause, then a sleep.
struct Ksx7310SumSettle {
    int pauses;
    uint32_t sleepMs;
};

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
    // BusyWait units after each bank page sent as a request that waits for
    // itself (the bridge's).
    int requestPagePause;
    // The sum read's settle, and the chip's sum pauses after the extend
    // bank's sum.
    firmware::PerLink<Ksx7310SumSettle> sumSettle;
    firmware::PerLink<int> extendSumPauses;
    // The windows repaint as each writer page goes.
    bool writerRepaint;
};

inline constexpr Ksx7310Edition kKsx7310Standard{
    .caption = "KSX 7310 ISP",
    .downloadTypes = {"Bank 0", "Bank 1", "Both", "1 To 4 Writer"},
    .lengthHead = "File Len",
    .standard = true,
    .firstBufferNumber = 0,
    .pageEraseStart = "Page Erase MCU",
    .pageEraseEnd = "Page Erase MCU OK.",
    .massEraseEnd = "Mass Erase MCU OK.",
    .programPrefix = {"Program BANK 0  ", "Program BANK 1 "},
    .writerBankName = {"Bank 0", "Bank 1"},
    .requestPagePause = 0,
    .sumSettle = {.port = {.pauses = 1, .sleepMs = 0}, .bridge = {.pauses = 0, .sleepMs = 100}},
    .extendSumPauses = {.port = 0, .bridge = 0},
    .writerRepaint = true,
};
inline constexpr Ksx7310Edition kKsx7310V60{
    .caption = "KSX 7310 ISP v6.0",
    .downloadTypes = {"Main", "Second", "Both", "1 To 4 Writer"},
    .lengthHead = "LEN",
    .standard = false,
    .firstBufferNumber = 1,
    .pageEraseStart = "Erase MCU",
    .pageEraseEnd = "Erase MCU OK.",
    .massEraseEnd = "Erase MCU OK.",
    .programPrefix = {"Program BANK 1  ", "Program BANK 2 "},
    .writerBankName = {"Bank 1", "Bank 2"},
    .requestPagePause = 1,
    .sumSettle = {.port = {.pauses = 1, .sleepMs = 0}, .bridge = {.pauses = 3, .sleepMs = 0}},
    .extendSumPauses = {.port = 0, .bridge = 1},
    .writerRepaint = false,
};

}  // namespace vex
