#pragma once
// The grid compare of the Control Register tab: "Compare" and "Clear", the
// comparison of the page with a loaded page file, and the "Compare
// Difference" window's list.
// This is its frame: its work comes with its later work.

#include "ui/PageControl.h"

namespace vex {

class VexContext;
class ControlRegisterPage;

class GridCompare {
public:
    GridCompare(VexContext& app, ControlRegisterPage& page, ui::TabSheet& sheet);

    // Runs the compare again (after a Read or an Enter write while a compare
    // is shown).
    void ReComp();

private:
    VexContext& app_;
    ControlRegisterPage& page_;
};

}  // namespace vex
