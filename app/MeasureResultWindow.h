#pragma once
// "Measure Result": an empty window that nothing shows.

#include "ui/Form.h"

namespace vex {

class VexBench;

class TMeasureResult : public ui::Form {
public:
    explicit TMeasureResult(VexBench& app);

private:
    VexBench& app_;
};

}  // namespace vex
