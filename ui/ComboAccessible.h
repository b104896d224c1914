#pragma once
// What assistive technology reads from a ComboBox: the box is named by its
// label (or its explicit accessible name), its value is the chosen item.
// Qt's own interface for a combo box on Linux reports the chosen item as the
// name too, so a screen reader would announce "5" instead of "IIC Speed".

namespace ui {

// Installs the interface for every ComboBox of the process; safe to call
// again. Needs the QApplication.
void InstallComboAccessible();

}  // namespace ui
