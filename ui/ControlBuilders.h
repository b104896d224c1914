#pragma once
// Placing a control of the kit at its designed bounds in one call, as the
// windows' construction code does for every control.

#include <string>
#include <vector>

class QWidget;

namespace ui {

class Button;
class CheckBox;
class ComboBox;
class Edit;
class GroupBox;
class Label;
class StringGrid;

Label* NewLabel(QWidget* parent, const std::string& caption, int left, int top);
Button* NewButton(QWidget* parent, const std::string& caption, int left, int top, int width, int height = 25);
CheckBox* NewCheckBox(QWidget* parent, const std::string& caption, int left, int top, int width);
ComboBox* NewComboBox(QWidget* parent, const std::vector<std::string>& items, int left, int top, int width);
GroupBox* NewGroupBox(QWidget* parent, const std::string& caption, int left, int top, int width, int height);
// The label names the control (its buddy) and stands before it: where the
// label's text, in the font in use, reaches closer than gap pixels to the
// control, the control moves right to clear it.
void PutAfterLabel(Label& label, QWidget& control, int gap = 4);
// A two-digit hex edit, which holds any byte.
Edit* NewHexEdit(QWidget* parent, int left, int top);
// A 17 x 17 grid of 30 x 18 cells: a header row and column around 16 x 16
// register cells, which hold any byte.
StringGrid* NewRegisterGrid(QWidget* parent, int left, int top);

}  // namespace ui
