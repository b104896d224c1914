/*
 * Creates each kit control under the given parent, which as its Qt parent owns it. Each builder
 * sets the caption or items first, then the designed bounds, and returns the control for the
 * window to keep. The fixed heights are 20 for a check box and 22 for a combo box or hex edit; a
 * label takes the size of its text.
 */
#include "ui/ControlBuilders.h"

#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/LongestTexts.h"
#include "ui/StringGrid.h"

namespace ui {

namespace {
// The grid has one header row and column, plus 16 × 16 register cells.
constexpr int kRegisterGridSize = 17;
}  // namespace

Label* NewLabel(QWidget* parent, const std::string& caption, int left, int top) {
    auto* label = new Label(parent);
    label->SetCaption(caption);
    label->move(left, top);
    // No width is given for a label, so it is sized to its caption as set just above.
    label->adjustSize();
    return label;
}

Button* NewButton(QWidget* parent, const std::string& caption, int left, int top, int width, int height) {
    auto* button = new Button(parent);
    button->SetCaption(caption);
    button->SetBounds(left, top, width, height);
    return button;
}

CheckBox* NewCheckBox(QWidget* parent, const std::string& caption, int left, int top, int width) {
    auto* box = new CheckBox(parent);
    box->SetCaption(caption);
    box->SetBounds(left, top, width, 20);
    return box;
}

ComboBox* NewComboBox(QWidget* parent, const std::vector<std::string>& items, int left, int top, int width) {
    auto* combo = new ComboBox(parent);
    combo->SetItems(items);
    combo->SetBounds(left, top, width, 22);
    return combo;
}

GroupBox* NewGroupBox(QWidget* parent, const std::string& caption, int left, int top, int width, int height) {
    auto* group = new GroupBox(parent);
    group->SetCaption(caption);
    group->SetBounds(left, top, width, height);
    return group;
}

void PutAfterLabel(Label& label, QWidget& control, int gap) {
    label.setBuddy(&control);
    label.ensurePolished();
    // The control's left edge must clear the label's shown text plus the gap. For example, a label
    // at x 10 with text 60 pixels wide and gap 4 needs the control at 74 or beyond. A control at
    // 70 moves to 74; one at 90 stays.
    const int clear = label.x() + WidthToShow(label, label.text()) + gap;
    if (control.x() < clear) control.move(clear, control.y());
}

Edit* NewHexEdit(QWidget* parent, int left, int top) {
    auto* edit = new Edit(parent);
    // Two characters are enough for two hex digits.
    edit->SetMaxLength(2);
    edit->SetBounds(left, top, 32, 22);
    SetLongestTexts(*edit, HexByteTexts());
    return edit;
}

StringGrid* NewRegisterGrid(QWidget* parent, int left, int top) {
    auto* grid = new StringGrid(parent);
    grid->SetColCount(kRegisterGridSize);
    grid->SetRowCount(kRegisterGridSize);
    grid->SetDefaultColWidth(30);
    grid->SetDefaultRowHeight(18);
    // Each cell takes one pixel more than its size (31 and 19), plus 4 in all: 17 × 31 + 4 = 531
    // wide and 17 × 19 + 4 = 327 high.
    grid->SetBounds(left, top, kRegisterGridSize * 31 + 4, kRegisterGridSize * 19 + 4);
    SetLongestTexts(*grid, HexByteTexts());
    return grid;
}

}  // namespace ui
