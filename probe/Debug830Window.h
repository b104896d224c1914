#pragma once
// "Debug PLQ830 PLQ840": the PLQ830 and PLQ840 register debug window, as a frame with About and Exit.

#include "probe/WorkingFrame.h"

namespace probe {

class Debug830 : public WorkingFrame {
public:
    explicit Debug830(ProbeProgram& program) : WorkingFrame(program, "Debug PLQ830 PLQ840") {}
};

}  // namespace probe
