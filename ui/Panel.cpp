/*
 * Paints the panel itself: the fill colour, the outer and then the inner bevel (each inset by the
 * bevel width), a focus frame when it acts as a button, and the centred caption. A mouse click
 * counts only when the left button is both pressed and released inside the panel. ActAsButton adds
 * keyboard handling: Space draws the panel pressed on key down and clicks on release, and Enter
 * clicks at once. ShowPressed swaps bevel width and inner bevel to draw the pressed look, and
 * every setter calls update so the next paint uses the new state.
 */
#include "ui/Panel.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <qdrawutil.h>

#include "ui/PanelAccessible.h"
#include "ui/Text.h"

namespace ui {

namespace {

// Draws one bevel of the given width inside rect and returns the rest.
QRect DrawBevel(QPainter& painter, const QRect& rect, Bevel bevel, int width, const QPalette& palette) {
    // No bevel, or a zero width, draws nothing and leaves the whole rectangle for the next bevel.
    if (bevel == Bevel::None || width <= 0) return rect;
    qDrawShadePanel(&painter, rect, palette, bevel == Bevel::Lowered, width);
    // For example, a 100x40 rectangle with width 2 leaves 96x36 for the inner bevel.
    return rect.adjusted(width, width, -width, -width);
}

}  // namespace

Panel::Panel(QWidget* parent) : Control<QFrame>(parent) { InstallPanelAccessible(); }

void Panel::SetCaption(const std::string& caption) {
    caption_ = caption;
    CaptionChanged(ToQString(caption));
    updateGeometry();
    update();
}

// Until SetColor is called, the colour follows the palette, so a palette change shows through.
BgrColor Panel::Color() const { return color_ ? *color_ : ToBgr(palette().color(QPalette::Window)); }

void Panel::SetColor(BgrColor color) {
    color_ = color;
    update();
}

BgrColor Panel::FontColor() const { return fontColor_ ? *fontColor_ : ToBgr(palette().color(QPalette::WindowText)); }

void Panel::SetFontColor(BgrColor color) {
    fontColor_ = color;
    update();
}

void Panel::SetBevelOuter(Bevel bevel) {
    bevelOuter_ = bevel;
    update();
}

void Panel::SetBevelInner(Bevel bevel) {
    bevelInner_ = bevel;
    update();
}

void Panel::SetBevelWidth(int width) {
    // Negative widths clamp to 0, which DrawBevel treats as no bevel.
    bevelWidth_ = std::max(width, 0);
    update();
}

void Panel::ShowPressed(bool pressed) {
    // Pressed is width 1 with a lowered inner bevel; released is width 2 with no inner bevel. The
    // outer bevel is left as it was set.
    SetBevelWidth(pressed ? 1 : 2);
    SetBevelInner(pressed ? Bevel::Lowered : Bevel::None);
}

void Panel::Click() {
    if (OnClick) OnClick();
}

void Panel::ActAsButton() {
    actsAsButton_ = true;
    setFocusPolicy(Qt::StrongFocus);
}

QSize Panel::sizeHint() const {
    // With no caption, or with a layout sizing the children, the frame's own hint stands.
    if (caption_.empty() || layout()) return Control<QFrame>::sizeHint();
    const QFontMetrics metrics = fontMetrics();
    const QSize text = metrics.size(0, ToQString(caption_));
    const int bevels = ((bevelOuter_ != Bevel::None) + (bevelInner_ != Bevel::None)) * bevelWidth_;
    // For example, two bevels of width 1 make bevels 2, so room is 4 plus one average character
    // width, added to both the text's width and its height.
    const int room = 2 * bevels + metrics.averageCharWidth();
    return {text.width() + room, text.height() + room};
}

void Panel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ToQColor(Color()));
    // inside is the area within the outer bevel only; the focus frame sits 2 pixels inside it.
    QRect inside = DrawBevel(painter, rect(), bevelOuter_, bevelWidth_, palette());
    DrawBevel(painter, inside, bevelInner_, bevelWidth_, palette());
    if (actsAsButton_ && hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = inside.adjusted(2, 2, -2, -2);
        focus.backgroundColor = ToQColor(Color());
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
    if (caption_.empty()) return;
    painter.setPen(isEnabled() ? ToQColor(FontColor()) : palette().color(QPalette::Disabled, QPalette::WindowText));
    // The caption is centred on the whole widget, not on the area inside the bevels.
    painter.drawText(rect(), Qt::AlignCenter, ToQString(caption_));
}

void Panel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) leftPressed_ = true;
    Control<QFrame>::mousePressEvent(event);
    event->accept();  // so that the release comes here too
}

void Panel::mouseReleaseEvent(QMouseEvent* event) {
    // A click needs a left press recorded here and a release inside the panel; dragging out and
    // letting go clicks nothing.
    const bool click = event->button() == Qt::LeftButton && leftPressed_ && rect().contains(event->position().toPoint());
    // Cleared on every left release, inside or not, so a later release with no press of its own
    // does not click.
    if (event->button() == Qt::LeftButton) leftPressed_ = false;
    // Click runs before the base handler sees the release.
    if (click) Click();
    Control<QFrame>::mouseReleaseEvent(event);
}

void Panel::keyPressEvent(QKeyEvent* event) {
    // The keypad's Enter comes with the keypad modifier; other modifiers
    // leave the key to the window.
    if (!actsAsButton_ || (event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return Control<QFrame>::keyPressEvent(event);
    }
    switch (event->key()) {
        case Qt::Key_Space:
            // A held key repeats: one press, one click.
            if (!event->isAutoRepeat() && !spacePressed_) {
                spacePressed_ = true;
                ShowPressed(true);
            }
            // Space is accepted even while repeating, so repeats do not reach the window.
            return event->accept();
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // Enter clicks on press, not on release; its repeats are swallowed without clicking.
            if (!event->isAutoRepeat()) Click();
            return event->accept();
        default: return Control<QFrame>::keyPressEvent(event);
    }
}

void Panel::keyReleaseEvent(QKeyEvent* event) {
    // A release counts only for a Space this panel saw pressed; auto-repeat releases and other
    // keys pass to the base.
    if (!actsAsButton_ || event->key() != Qt::Key_Space || event->isAutoRepeat() || !spacePressed_) {
        return Control<QFrame>::keyReleaseEvent(event);
    }
    spacePressed_ = false;
    event->accept();
    // As a mouse click: the click, then the panel drawn released.
    Click();
    ShowPressed(false);
}

void Panel::focusOutEvent(QFocusEvent* event) {
    // A Space let go elsewhere clicks nothing.
    if (spacePressed_) {
        spacePressed_ = false;
        ShowPressed(false);
    }
    Control<QFrame>::focusOutEvent(event);
}

}  // namespace ui
