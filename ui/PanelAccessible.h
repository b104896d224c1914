#pragma once
// What assistive technology reads from a Panel: a panel acting as a button
// (Panel::ActAsButton) is a push button named by its caption, whose press
// action clicks it; any other panel is the plain frame Qt makes of it.

namespace ui {

// Installs the interface for every Panel of the process; safe to call
// again. Needs the QApplication.
void InstallPanelAccessible();

}  // namespace ui
