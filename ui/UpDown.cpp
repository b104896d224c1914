/*
 * Two child arrow buttons forward their clicks through Click to OnClick. resizeEvent splits the
 * control's height between them.
 */
#include "ui/UpDown.h"

#include <QToolButton>

namespace ui {

UpDown::UpDown(QWidget* parent) : Control<QWidget>(parent), up_(new QToolButton(this)), down_(new QToolButton(this)) {
    up_->setArrowType(Qt::UpArrow);
    down_->setArrowType(Qt::DownArrow);
    up_->setAccessibleName("Up");
    down_->setAccessibleName("Down");
    connect(up_, &QToolButton::clicked, this, [this] { Click(UpDownButton::Up); });
    connect(down_, &QToolButton::clicked, this, [this] { Click(UpDownButton::Down); });
    // This default size triggers resizeEvent, which places the arrows.
    resize(17, 24);
}

void UpDown::NameArrows(const QString& what) {
    up_->setAccessibleName(what + " up");
    down_->setAccessibleName(what + " down");
}

void UpDown::Click(UpDownButton button) {
    if (OnClick) OnClick(button);
}

void UpDown::resizeEvent(QResizeEvent* event) {
    Control<QWidget>::resizeEvent(event);
    // An odd height gives the extra pixel to the down arrow: a height of 25 gives 12 and 13.
    const int half = height() / 2;
    up_->setGeometry(0, 0, width(), half);
    down_->setGeometry(0, half, width(), height() - half);
}

}  // namespace ui
