#pragma once
// "Debug KSX7310": the KSX7310 register debug window, as a frame with About and Exit.

#include "probe/WorkingFrame.h"

namespace probe {

class KSX7310Debug : public WorkingFrame {
public:
    explicit KSX7310Debug(ProbeProgram& program) : WorkingFrame(program, "Debug KSX7310") {}
};

}  // namespace probe
