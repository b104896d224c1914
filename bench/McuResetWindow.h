#pragma once
// "MCU Reset": shown while the board MCU resets after leaving a direct mode.
// It has no close box.
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexContext;

class TForm3 : public ui::Form {
public:
    explicit TForm3(VexContext& app);

private:
    VexContext& app_;
};

}  // namespace vex
