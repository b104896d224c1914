/*
 * Paints the lamp as an antialiased circle in the fill colour, and repaints after each colour
 * change.
 */
#include "ui/Lamp.h"

#include <QPainter>

namespace ui {

Lamp::Lamp(QWidget* parent) : Control<QWidget>(parent) {}

void Lamp::SetFillColor(BgrColor color) {
    fill_ = color;
    update();
}

void Lamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(ToQColor(fill_));
    // The circle is centred in the widget: at 20x30 the side is 19, drawn at (0, 5).
    const int side = std::min(width(), height()) - 1;
    painter.drawEllipse((width() - side) / 2, (height() - side) / 2, side, side);
}

}  // namespace ui
