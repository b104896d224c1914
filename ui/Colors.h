#pragma once
// Colours as the programs store them: an integer 0x00BBGGRR (blue in the
// high byte, red in the low one), and their conversion to Qt.

#include <QColor>
#include <cstdint>

namespace ui {

using BgrColor = uint32_t;

constexpr BgrColor Bgr(uint8_t red, uint8_t green, uint8_t blue) {
    return static_cast<BgrColor>(red) | static_cast<BgrColor>(green) << 8 | static_cast<BgrColor>(blue) << 16;
}

// Only the low 24 bits count.
QColor ToQColor(BgrColor color);
BgrColor ToBgr(const QColor& color);

// The colour names the window designs use.
namespace color {
inline constexpr BgrColor Black = Bgr(0, 0, 0);
inline constexpr BgrColor Maroon = Bgr(128, 0, 0);
inline constexpr BgrColor Green = Bgr(0, 128, 0);
inline constexpr BgrColor Olive = Bgr(128, 128, 0);
inline constexpr BgrColor Navy = Bgr(0, 0, 128);
inline constexpr BgrColor Purple = Bgr(128, 0, 128);
inline constexpr BgrColor Teal = Bgr(0, 128, 128);
inline constexpr BgrColor Gray = Bgr(128, 128, 128);
inline constexpr BgrColor Silver = Bgr(192, 192, 192);
inline constexpr BgrColor Red = Bgr(255, 0, 0);
inline constexpr BgrColor Lime = Bgr(0, 255, 0);
inline constexpr BgrColor Yellow = Bgr(255, 255, 0);
inline constexpr BgrColor Blue = Bgr(0, 0, 255);
inline constexpr BgrColor Fuchsia = Bgr(255, 0, 255);
inline constexpr BgrColor Aqua = Bgr(0, 255, 255);
inline constexpr BgrColor White = Bgr(255, 255, 255);
inline constexpr BgrColor MoneyGreen = Bgr(192, 220, 192);
inline constexpr BgrColor SkyBlue = Bgr(166, 202, 240);
inline constexpr BgrColor Cream = Bgr(255, 251, 240);
}  // namespace color

}  // namespace ui
