#pragma once
// The borderless "Reading . . ." box shown during a read-all dump.
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexBench;

class TWaittingMessageBox : public ui::Form {
public:
    explicit TWaittingMessageBox(VexBench& app);

private:
    VexBench& app_;
};

}  // namespace vex
