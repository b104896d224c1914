/*
 * Wraps QLabel as a Control with a std::string caption and a font colour held as a BgrColor in the
 * palette's WindowText role.
 */
#include "ui/Label.h"

#include "ui/Text.h"

namespace ui {

Label::Label(QWidget* parent) : Control<QLabel>(parent) {}

std::string Label::Caption() const { return ToStdString(text()); }

void Label::SetCaption(const std::string& caption) {
    setText(ToQString(caption));
    CaptionChanged(text());
}

BgrColor Label::FontColor() const { return ToBgr(palette().color(QPalette::WindowText)); }

// Copies the whole palette and changes one role, so the label's other colours stay as they were.
void Label::SetFontColor(BgrColor color) {
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, ToQColor(color));
    setPalette(colors);
}

}  // namespace ui
