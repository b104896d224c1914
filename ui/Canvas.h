#pragma once
// Drawing as cell painters do it: text placed by its top-left corner.

#include <QPainter>
#include <string>

namespace ui {

// Draws text on one line with its top-left corner at (x, y), in the
// painter's pen and font.
void TextOut(QPainter& painter, int x, int y, const std::string& text);

}  // namespace ui
