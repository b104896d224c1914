#pragma once
// "Compare Difference": the registers that the grid compare found different.
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexContext;

class TCompResult : public ui::Form {
public:
    explicit TCompResult(VexContext& app);

private:
    VexContext& app_;
};

}  // namespace vex
