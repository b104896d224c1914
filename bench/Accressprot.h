#pragma once
// The access-port window: the values behind one of the scaler's access
// ports.
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexBench;

class TForm_AccressPort : public ui::Form {
public:
    explicit TForm_AccressPort(VexBench& app);

private:
    VexBench& app_;
};

}  // namespace vex
