#pragma once
// "Search Item": the Debug Message tab's "Find".
// This is its frame: its controls and work come with its later work.

#include "ui/Form.h"

namespace vex {

class VexContext;

class TTFormSearch : public ui::Form {
public:
    explicit TTFormSearch(VexContext& app);

private:
    VexContext& app_;
};

}  // namespace vex
