#pragma once
// What the slider-like controls (track bar, scroll bar) share: a range and a
// position kept within it.

#include "ui/Control.h"

namespace ui {

template <class QtSlider>
class RangeControl : public Control<QtSlider> {
public:
    using Control<QtSlider>::Control;

    int Min() const { return this->minimum(); }
    void SetMin(int min) { this->setMinimum(min); }
    int Max() const { return this->maximum(); }
    void SetMax(int max) { this->setMaximum(max); }
    int Position() const { return this->value(); }
    // Kept within Min..Max.
    void SetPosition(int position) { this->setValue(position); }
};

}  // namespace ui
