#pragma once
// "Form_LD": the 1-to-4 writer's file chooser, where the user picks the
// firmware files of the writer MCUs themselves.
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexContext;

class TForm_LD : public ui::Form {
public:
    explicit TForm_LD(VexContext& app);

private:
    VexContext& app_;
};

}  // namespace vex
