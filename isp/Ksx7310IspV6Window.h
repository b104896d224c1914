#pragma once
// "KSX 7310 ISP v6.0": the customer edition of the KSX 7310 ISP window. It is
// created with the others and never shown.
// This is its frame: its controls and work come with its later work.

#include "ui/Button.h"
#include "ui/Form.h"

namespace vex {

class VexContext;

class TSflashVEK : public ui::Form {
public:
    explicit TSflashVEK(VexContext& app);

    // The run button; off until the window can program.
    ui::Button* bbTCON;

    // Runs the window's programming sequence. The frame has none, so it does
    // nothing.
    void bbTCONClick();

private:
    VexContext& app_;
};

}  // namespace vex
