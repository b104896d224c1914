#pragma once
// What assistive technology reads from a ComboBox: the box is named by its
// label (or its explicit accessible name), its value is the chosen item, and
// the edit of an editable box carries the box's name.
// Qt's own interface for a combo box on Linux reports the chosen item as the
// name too, so a screen reader would announce "5" instead of "IIC Speed".

namespace ui {

class ComboBox;

// Installs the interface for every ComboBox of the process; safe to call
// again. Needs the QApplication.
void InstallComboAccessible();

// Gives the edit of an editable box the box's name (its explicit name, else
// its label's). Assistive technology reaches the edit on its own too (as the
// box's child and its focus), and Qt names an edit only by a label of its own.
void NameComboEdit(ComboBox& box);

}  // namespace ui
