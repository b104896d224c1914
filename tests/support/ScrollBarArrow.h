#pragma once
// The mouse on a scroll bar's arrow that steps forward, held and let go as
// the user does: pressed, the bar steps once and starts its repeat; let go,
// the repeat ends. The arrow is where the bar's style puts it.

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>

namespace testing_support {

inline QPoint ForwardArrow(const QScrollBar& bar) {
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarAddLine, &bar).center();
}

// The press (down) or the release on the forward arrow.
inline void MouseOnForwardArrow(QScrollBar& bar, bool down) {
    const QPoint arrow = ForwardArrow(bar);
    QMouseEvent event(down ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease, QPointF(arrow),
                      QPointF(bar.mapToGlobal(arrow)), Qt::LeftButton, down ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&bar, &event);
}

}  // namespace testing_support
