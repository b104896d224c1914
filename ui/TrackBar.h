#pragma once
// A horizontal track bar. Position stays within Min..Max; OnChange runs on
// every change of the position, by the user or by the code (also when a new
// range moves it).

#include <QSlider>

#include "ui/RangeControl.h"

namespace ui {

class TrackBar : public RangeControl<QSlider> {
public:
    // Range 0..10, position 0.
    explicit TrackBar(QWidget* parent = nullptr);

    // Distance of the tick marks.
    void SetFrequency(int frequency) { setTickInterval(frequency); }

    Handler OnChange;
};

}  // namespace ui
