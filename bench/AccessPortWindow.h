#pragma once
// "Form_AccressPort": the access-port window, the values behind one of the
// scaler's access ports.
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexContext;

class TForm_AccressPort : public ui::Form {
public:
    explicit TForm_AccressPort(VexContext& app);

private:
    VexContext& app_;
};

}  // namespace vex
