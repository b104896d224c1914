#pragma once
// A status bar of text panels, or one simple text across the whole bar.

#include <QStatusBar>
#include <string>
#include <vector>

#include "ui/Control.h"

class QLabel;

namespace ui {

class StatusBar : public Control<QStatusBar> {
public:
    explicit StatusBar(QWidget* parent = nullptr);

    // One panel per width in pixels; a width of 0 or less takes the rest.
    void SetPanels(const std::vector<int>& widths);
    int PanelCount() const { return static_cast<int>(panels_.size()); }
    // Panels outside the bar read "" and ignore texts.
    std::string PanelText(int index) const;
    void SetPanelText(int index, const std::string& text);

    std::string SimpleText() const;
    void SetSimpleText(const std::string& text);

private:
    std::vector<QLabel*> panels_;
};

}  // namespace ui
