/*
 * Builds the small control groups the EDID editor pages are laid out from: an edit placed to the
 * right of its label, a hex edit with an "h" label after it, a panel with a caption in its corner,
 * and a switch that enables and shows a widget together. HexEdit builds on LabelledEdit, so both
 * place their edits the same way.
 */
#include "edid/FieldControls.h"

#include "ui/ControlBuilders.h"
#include "ui/Edit.h"
#include "ui/Label.h"
#include "ui/Panel.h"

namespace vex {

ui::Edit* LabelledEdit(QWidget* parent, const std::string& label, int left, int top, int labelWidth, int width,
                       const std::string& text) {
    auto* edit = new ui::Edit(parent);
    // Every edit is 21 pixels high and starts labelWidth past left; for example, left 10 with
    // labelWidth 80 puts the edit at x 90.
    edit->SetBounds(left + labelWidth, top, width, 21);
    edit->SetText(text);
    // An empty label creates no label at all. When there is one, it sits 3 pixels below the edit's
    // top.
    if (!label.empty()) ui::PutAfterLabel(*ui::NewLabel(parent, label, left, top + 3), *edit);
    return edit;
}

ui::Edit* HexEdit(QWidget* parent, const std::string& label, int left, int top, int labelWidth, int width,
                  const std::string& text) {
    ui::Edit* edit = LabelledEdit(parent, label, left, top, labelWidth, width, text);
    // The "h" is placed 3 pixels right of the edit's right edge, so it follows whatever width was
    // passed in.
    ui::NewLabel(parent, "h", edit->geometry().right() + 3, top + 3);
    return edit;
}

ui::Panel* CaptionedPanel(QWidget* parent, const std::string& caption, int left, int top, int width, int height) {
    auto* panel = new ui::Panel(parent);
    panel->SetBounds(left, top, width, height);
    if (!caption.empty()) ui::NewLabel(panel, caption, 6, 4);
    return panel;
}

void ShowField(QWidget* widget, bool show) {
    widget->setEnabled(show);
    widget->setVisible(show);
}

}  // namespace vex
