#pragma once
// "TestForm": the manual phase window of the Phase Search tab, which steps the
// SDRAM interface timing by hand.
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexContext;

class TTestForm : public ui::Form {
public:
    explicit TTestForm(VexContext& app);

private:
    VexContext& app_;
};

}  // namespace vex
