#pragma once
// "Error": the EDID window's second message window, for a file that fails to
// open.
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexContext;

class TForm2 : public ui::Form {
public:
    explicit TForm2(VexContext& app);

private:
    VexContext& app_;
};

}  // namespace vex
