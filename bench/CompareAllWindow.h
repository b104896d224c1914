#pragma once
// "Compare": the compare-all window, the differences between a read-all dump
// and a backup file.
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexContext;

class TCompareAllForm : public ui::Form {
public:
    explicit TCompareAllForm(VexContext& app);

private:
    VexContext& app_;
};

}  // namespace vex
