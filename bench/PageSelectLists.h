#pragma once
// The page names of "Page Select :" per scaler model; the item index is the
// page number written to the model's page-select register.

#include <cstdint>
#include <string>
#include <vector>

namespace vex {

class TfMainForm;

const std::vector<std::string>& PageSelectList(uint8_t scalerType);

// Fills the main window's page list for a model: models with pages get their
// list with item 0 selected, the others an empty, disabled list; the Timing
// Control, OSD and hidden Compare pages are enabled in every case.
void BuildPageSelectList(TfMainForm& mainForm, uint8_t scalerType);

}  // namespace vex
