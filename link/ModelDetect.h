#pragma once
// Which scaler sits on the board, and the read of one whole register page
// into the page image and the Control Register grid.

#include <cstdint>

namespace vex {

class VexBench;

// Reads the identification register (or takes the locked model from the
// list), sets ScalerType, the model list, the crystal list and the auto-lock.
uint8_t DetectScalerType(VexBench& app);

// ModelSlot from ScalerType.
void SelectModelSlot(VexBench& app);

// Reads page `page` of the current model into PageImage, PageShadow and sgCR.
void RegReadPage(VexBench& app, uint8_t page);

}  // namespace vex
