/*
 * QPainter::drawText takes a baseline point, so TextOut adds the font's ascent to y to place the
 * text by its top edge.
 */
#include "ui/Canvas.h"

#include <QFontMetrics>

#include "ui/Text.h"

namespace ui {

void TextOut(QPainter& painter, int x, int y, const std::string& text) {
    painter.drawText(x, y + QFontMetrics(painter.font()).ascent(), ToQString(text));
}

}  // namespace ui
