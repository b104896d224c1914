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
    // Ends the steps an arrow or the groove repeats while the mouse is held
    // on it: a window that opens meanwhile takes the button's release, and
    // the steps would go on without the user.
    void StopRepeat() { setRepeatAction(QAbstractSlider::SliderNoAction); }
    // The step that repeats while the mouse is held (SliderNoAction: none).
    SliderAction RepeatingStep() const { return repeatAction(); }

    std::function<void(int position)> OnScroll;
    ui::Handler OnChange;

private:
    void UserScrolled(int position);

    // OnScroll is running: a box it opened runs its own event loop, where
    // the arrow's repeat would step again, press after press, box after box.
    bool scrolling_ = false;
};

}  // namespace ui
