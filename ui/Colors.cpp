/*
 * Converts between the 0x00BBGGRR integer and QColor by masking bytes: 0x00FF8000 gives red 0x00,
 * green 0x80 and blue 0xFF.
 */
#include "ui/Colors.h"

namespace ui {

QColor ToQColor(BgrColor color) {
    return QColor(static_cast<int>(color & 0xFF), static_cast<int>(color >> 8 & 0xFF), static_cast<int>(color >> 16 & 0xFF));
}

BgrColor ToBgr(const QColor& color) {
    const QColor rgb = color.toRgb();
    return Bgr(static_cast<uint8_t>(rgb.red()), static_cast<uint8_t>(rgb.green()), static_cast<uint8_t>(rgb.blue()));
}

}  // namespace ui
