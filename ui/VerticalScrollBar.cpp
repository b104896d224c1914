#include "ui/VerticalScrollBar.h"

namespace ui {

VerticalScrollBar::VerticalScrollBar(QWidget* parent) : RangeControl<QScrollBar>(Qt::Vertical, parent) {
    setRange(0, 100);
    setSingleStep(1);
    setPageStep(1);
    // Qt emits valueChanged only for a new value, synchronously.
    connect(this, &QAbstractSlider::valueChanged, this, [this] {
        if (OnChange) OnChange();
    });
}

}  // namespace ui
