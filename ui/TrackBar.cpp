/*
 * Sets a QSlider up as a 0..10 track bar with a tick under each step, and forwards every
 * valueChanged to OnChange.
 */
#include "ui/TrackBar.h"

namespace ui {

TrackBar::TrackBar(QWidget* parent) : RangeControl<QSlider>(Qt::Horizontal, parent) {
    setRange(0, 10);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    connect(this, &QSlider::valueChanged, this, [this] {
        if (OnChange) OnChange();
    });
}

}  // namespace ui
