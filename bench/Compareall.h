#pragma once
// The compare-all window: the differences between a read-all dump and a
// backup file.
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexBench;

class TCompareAllForm : public ui::Form {
public:
    explicit TCompareAllForm(VexBench& app);

private:
    VexBench& app_;
};

}  // namespace vex
