#pragma once
// A horizontal scroll bar with the two events the bit editor relies on:
// OnScroll runs for each scroll step the user makes (line and page steps,
// thumb tracking, thumb release) with the new position, before the bar takes
// it; OnChange runs on every change of the position, by the user or by the
// code, and not when the code sets the position it already has.

#include <QScrollBar>
#include <functional>

#include "ui/Control.h"

namespace ui {

class ScrollBar : public Control<QScrollBar> {
public:
    // Range 0..100, position 0, steps of 1.
    explicit ScrollBar(QWidget* parent = nullptr);

    int Min() const { return minimum(); }
    void SetMin(int min) { setMinimum(min); }
    int Max() const { return maximum(); }
    void SetMax(int max) { setMaximum(max); }
    int Position() const { return value(); }
    // Kept within Min..Max.
    void SetPosition(int position) { setValue(position); }
    void SetSmallChange(int step) { setSingleStep(step); }
    void SetLargeChange(int step) { setPageStep(step); }

    std::function<void(int position)> OnScroll;
    ui::Handler OnChange;

private:
    void UserScrolled(int position);
};

}  // namespace ui
