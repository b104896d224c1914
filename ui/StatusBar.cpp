/*
 * Builds the status bar's panels as sunken QLabel frames kept in panels_, in the order of the
 * widths given, and reads or writes their text by index, converting between std::string and
 * QString. The simple text is QStatusBar's temporary message, kept apart from the panels.
 */
#include "ui/StatusBar.h"

#include <QLabel>

#include "ui/Text.h"

namespace ui {

StatusBar::StatusBar(QWidget* parent) : Control<QStatusBar>(parent) {
    setSizeGripEnabled(false);
    // The panels start 2 pixels in from the left; the same room on the right
    // keeps the last panel's frame off the window's edge.
    setContentsMargins(0, 0, 2, 0);
}

// Old labels are taken out of the bar and deleted first, so each call replaces the panels rather
// than adding to them; an empty list leaves none.
void StatusBar::SetPanels(const std::vector<int>& widths) {
    for (QLabel* panel : panels_) {
        removeWidget(panel);
        delete panel;
    }
    panels_.clear();
    for (int width : widths) {
        auto* panel = new QLabel(this);
        panel->setFrameShape(QFrame::Panel);
        panel->setFrameShadow(QFrame::Sunken);
        // Example: widths {100, 0} give a fixed 100-pixel panel and a second one with stretch 1
        // that fills the rest; several widths of 0 or less share the rest equally.
        if (width > 0) {
            panel->setFixedWidth(width);
            addWidget(panel);
        } else {
            addWidget(panel, 1);
        }
        panels_.push_back(panel);
    }
}

std::string StatusBar::PanelText(int index) const {
    if (index < 0 || index >= PanelCount()) return {};
    return ToStdString(panels_[static_cast<size_t>(index)]->text());
}

void StatusBar::SetPanelText(int index, const std::string& text) {
    if (index < 0 || index >= PanelCount()) return;
    panels_[static_cast<size_t>(index)]->setText(ToQString(text));
}

std::string StatusBar::SimpleText() const { return ToStdString(currentMessage()); }

void StatusBar::SetSimpleText(const std::string& text) { showMessage(ToQString(text)); }

}  // namespace ui
