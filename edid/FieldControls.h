#pragma once
// The field controls the EDID window's editor pages are built of: an edit
// with its label before it, a hex edit with "h" after it, a panel.

#include <string>

class QWidget;

namespace ui {
class Edit;
class Panel;
}  // namespace ui

namespace vex {

// The label at (left, top), naming the edit labelWidth further right (or
// right of the label's text where the font makes it wider).
ui::Edit* LabelledEdit(QWidget* parent, const std::string& label, int left, int top, int labelWidth, int width,
                       const std::string& text);
ui::Edit* HexEdit(QWidget* parent, const std::string& label, int left, int top, int labelWidth, int width,
                  const std::string& text);
// A panel with its caption in its top left corner.
ui::Panel* CaptionedPanel(QWidget* parent, const std::string& caption, int left, int top, int width, int height);
// Enabled and shown, or disabled and hidden.
void ShowField(QWidget* widget, bool show);

}  // namespace vex
