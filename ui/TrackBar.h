#pragma once
// A horizontal track bar. Position stays within Min..Max; OnChange runs on
// every change of the position, by the user or by the code (also when a new
// range moves it).

#include <QSlider>

#include "ui/Control.h"

namespace ui {

class TrackBar : public Control<QSlider> {
public:
    // Range 0..10, position 0.
    explicit TrackBar(QWidget* parent = nullptr);

    int Min() const { return minimum(); }
    void SetMin(int min) { setMinimum(min); }
    int Max() const { return maximum(); }
    void SetMax(int max) { setMaximum(max); }
    int Position() const { return value(); }
    void SetPosition(int position) { setValue(position); }
    // Distance of the tick marks.
    void SetFrequency(int frequency) { setTickInterval(frequency); }

    Handler OnChange;
};

}  // namespace ui
