#pragma once
// The manual phase window of the Phase Search tab: steps the SDRAM interface
// timing by hand.
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexBench;

class TTestForm : public ui::Form {
public:
    explicit TTestForm(VexBench& app);

private:
    VexBench& app_;
};

}  // namespace vex
