#pragma once
// The EDID window's second message window, for a file that fails to open.
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexBench;

class TForm2 : public ui::Form {
public:
    explicit TForm2(VexBench& app);

private:
    VexBench& app_;
};

}  // namespace vex
