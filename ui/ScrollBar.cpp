#include "ui/ScrollBar.h"

namespace ui {

ScrollBar::ScrollBar(QWidget* parent) : RangeControl<QScrollBar>(Qt::Horizontal, parent) {
    setRange(0, 100);
    setSingleStep(1);
    setPageStep(1);
    // actionTriggered comes after the slider position moved and before the
    // value follows it.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (action != QAbstractSlider::SliderNoAction) UserScrolled(sliderPosition());
    });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] { UserScrolled(sliderPosition()); });
    connect(this, &QAbstractSlider::valueChanged, this, [this] {
        if (OnChange) OnChange();
    });
}

void ScrollBar::UserScrolled(int position) {
    if (!OnScroll) return;
    // A step while OnScroll runs can come only from the repeat timer, inside
    // a box the step opened (it took the mouse's release): the user pressed
    // once, so it is no step. The repeat ends and the bar stays.
    if (scrolling_) {
        StopRepeat();
        setSliderPosition(value());
        return;
    }
    scrolling_ = true;
    OnScroll(position);
    scrolling_ = false;
}

}  // namespace ui
