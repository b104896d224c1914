#pragma once
// A vertical scroll bar. OnChange runs on every change of the position, by
// the user or by the code, and only then: setting the position the bar
// already has runs nothing. Setting the position inside OnChange runs
// OnChange again at once, nested within the caller, for the new position.

#include <QScrollBar>

#include "ui/RangeControl.h"

namespace ui {

class VerticalScrollBar : public RangeControl<QScrollBar> {
public:
    // Range 0..100, position 0, steps of 1.
    explicit VerticalScrollBar(QWidget* parent = nullptr);

    void SetSmallChange(int step) { setSingleStep(step); }
    void SetLargeChange(int step) { setPageStep(step); }

    Handler OnChange;
};

}  // namespace ui
