#pragma once
// "Ddc Write Tool": the EDID writer window, as a frame with About and Exit;
// the EDID model's messages show in its message boxes.

#include "probe/WorkingFrame.h"

namespace probe {

class DDcTool : public WorkingFrame {
public:
    explicit DDcTool(ProbeProgram& program);
};

}  // namespace probe
