#pragma once
// The bit editor: a borderless window that the connection window places
// inside the main window's panel Panel16. This is its frame with the
// controls the connection window sets; the editing joins with its later work.

#include <array>

#include "ui/ScrollBar.h"
#include "ui/CheckBox.h"
#include "ui/Form.h"

namespace vex {

class VexContext;

class TAdjustWindow : public ui::Form {
public:
    static constexpr int kBitCount = 8;

    explicit TAdjustWindow(VexContext& app);

    // The value as a scroll position, 0..255.
    ui::ScrollBar* slCR;
    ui::CheckBox* QuickAdjust;
    // One box per bit of the value.
    ui::CheckBox* CBit7;
    ui::CheckBox* CBit6;
    ui::CheckBox* CBit5;
    ui::CheckBox* CBit4;
    ui::CheckBox* CBit3;
    ui::CheckBox* CBit2;
    ui::CheckBox* CBit1;
    ui::CheckBox* CBit0;
    // CBit0 .. CBit7 by bit number; nullptr outside 0..7.
    ui::CheckBox* CBit(int bit) const;

private:
    VexContext& app_;
};

}  // namespace vex
