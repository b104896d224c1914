#pragma once
// A horizontal scroll bar with the two events the bit editor relies on:
// OnScroll runs for each scroll step the user makes (line and page steps,
// thumb tracking, thumb release) with the new position, before the bar takes
// it; OnChange runs on every change of the position, by the user or by the
// code, and not when the code sets the position it already has.

#include <QScrollBar>
#include <functional>

#include "ui/RangeControl.h"

namespace ui {

class ScrollBar : public RangeControl<QScrollBar> {
public:
    // Range 0..100, position 0, steps of 1.
    explicit ScrollBar(QWidget* parent = nullptr);

    void SetSmallChange(int step) { setSingleStep(step); }
    void SetLargeChange(int step) { setPageStep(step); }

    std::function<void(int position)> OnScroll;
    ui::Handler OnChange;

private:
    void UserScrolled(int position);
};

}  // namespace ui
