#pragma once
// "load Compare Files": picks the two dump files that the compare-all window
// compares.
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexContext;

class TLoadCompareFiles : public ui::Form {
public:
    explicit TLoadCompareFiles(VexContext& app);

private:
    VexContext& app_;
};

}  // namespace vex
