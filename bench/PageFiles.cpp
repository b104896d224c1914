#include "bench/PageFiles.h"

#include "bench/MainWindow.h"
#include "context/VexContext.h"

namespace vex {

PageFiles::PageFiles(VexContext& app, TfMainForm& frame) : app_(app), frame_(frame) {}

void PageFiles::tlOpenClick() {}

void PageFiles::tlSaveClick() {}

}  // namespace vex
