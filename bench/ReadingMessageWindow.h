#pragma once
// "WaittingMessage": the borderless "Reading . . ." box shown during a
// read-all dump.
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexContext;

class TWaittingMessageBox : public ui::Form {
public:
    explicit TWaittingMessageBox(VexContext& app);

private:
    VexContext& app_;
};

}  // namespace vex
