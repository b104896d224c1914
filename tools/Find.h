#pragma once
// The "Search Item" window of the Debug Message tab's "Find".
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexBench;

class TTFormSearch : public ui::Form {
public:
    explicit TTFormSearch(VexBench& app);

private:
    VexBench& app_;
};

}  // namespace vex
