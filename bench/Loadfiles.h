#pragma once
// "load Compare Files": picks the two dump files that the compare-all window
// compares.
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexBench;

class TLoadCompareFiles : public ui::Form {
public:
    explicit TLoadCompareFiles(VexBench& app);

private:
    VexBench& app_;
};

}  // namespace vex
