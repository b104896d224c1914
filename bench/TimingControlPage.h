#pragma once
// The "Timing Control" tab: the timing controller's control bytes.
// This is its frame: its work comes with its later work.

#include <array>

#include "ui/Edit.h"
#include "ui/PageControl.h"

namespace vex {

class VexContext;

class TimingControlPage {
public:
    static constexpr int kTconEditCount = 6;

    TimingControlPage(VexContext& app, ui::TabSheet& sheet);

    ui::Edit* edCR00;
    ui::Edit* edCR01;
    ui::Edit* edCR02;
    ui::Edit* edCR03;
    ui::Edit* edCR04;
    ui::Edit* edCR05;
    // edCR00 .. edCR05 by number; nullptr outside 0..5.
    ui::Edit* edCR(int k) const;

private:
    VexContext& app_;
};

}  // namespace vex
