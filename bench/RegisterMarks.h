#pragma once
// The colour marks of the register grid: which mark a register's cell
// carries, the first of these rules that applies:
//  1. while a grid compare marks differences (and found some): a difference
//     is fuchsia, nothing else is marked;
//  2. with marks off, or before the first Read: nothing;
//  3. a register of an access port on the page: sky blue;
//  4. a register that changes by itself on the page: nothing;
//  5. a register that differs from the page before the last Read: red.

#include <cstdint>

#include "bench/BenchState.h"
#include "ui/Colors.h"

namespace vex {

enum class RegisterMark { None, CompareDifference, PortPair, Changed };

struct MarkSettings {
    bool compareMarking = false;    // a grid compare is shown
    bool colorMarkEnabled = false;  // "Enable Color Mark"
    bool firstReadPending = true;   // no Read since start
    uint32_t pageMask = 1;
    int32_t modelSlot = 0;
};

RegisterMark MarkOf(int reg, const BenchState& bench, const MarkSettings& settings);

// The fill of a marked cell (the text stays black).
ui::BgrColor MarkColor(RegisterMark mark);

}  // namespace vex
