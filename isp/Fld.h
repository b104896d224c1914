#pragma once
// The 1-to-4 writer's file chooser, where the user picks the firmware files
// of the writer MCUs themselves.
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexBench;

class TForm_LD : public ui::Form {
public:
    explicit TForm_LD(VexBench& app);

private:
    VexBench& app_;
};

}  // namespace vex
