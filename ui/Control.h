#pragma once
// What every control of the kit adds to its Qt widget: Enabled and Visible as
// the control's own settings, bounds, fitting to its caption, and the mouse
// events. A captioned control is named by its caption for screen readers,
// unless the window gave it a name of its own (setAccessibleName).

#include <QMouseEvent>
#include <functional>

namespace ui {

using Handler = std::function<void()>;
// Button, then the position in the control.
using MouseHandler = std::function<void(Qt::MouseButton button, int x, int y)>;

template <class QtWidget>
class Control : public QtWidget {
public:
    using QtWidget::QtWidget;

    // The control's own setting: a control in a disabled or hidden parent
    // keeps it.
    bool Enabled() const { return !this->testAttribute(Qt::WA_ForceDisabled); }
    void SetEnabled(bool enabled) { this->setEnabled(enabled); }
    bool Visible() const { return !this->isHidden(); }
    void SetVisible(bool visible) { this->setVisible(visible); }

    void SetBounds(int left, int top, int width, int height) {
        this->setGeometry(left, top, width, height);
        if (fitToCaption_) WidenToText();
    }

    // Widens the control to the width its text needs in the font in use, where
    // the width it was given is smaller (pixel widths laid out for one font
    // cut captions off in another); never narrows it. Stays in force: later
    // captions and bounds widen it again as needed.
    void FitToCaption() {
        fitToCaption_ = true;
        WidenToText();
    }

    MouseHandler OnMouseDown;
    MouseHandler OnMouseUp;
    Handler OnDblClick;

protected:
    // For the caption setters: names the control for screen readers (unless
    // it was given a name of its own) and keeps it wide enough for the new
    // caption.
    void CaptionChanged(const QString& accessibleName) {
        if (this->accessibleName().isEmpty() || this->accessibleName() == captionName_) {
            this->setAccessibleName(accessibleName);
        }
        captionName_ = accessibleName;
        if (fitToCaption_) WidenToText();
    }

    void mousePressEvent(QMouseEvent* event) override {
        QtWidget::mousePressEvent(event);
        RunMouseHandler(OnMouseDown, *event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        QtWidget::mouseReleaseEvent(event);
        RunMouseHandler(OnMouseUp, *event);
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QtWidget::mouseDoubleClickEvent(event);
        if (OnDblClick) OnDblClick();
    }

    static void RunMouseHandler(const MouseHandler& handler, const QMouseEvent& event) {
        if (!handler) return;
        const QPoint at = event.position().toPoint();
        handler(event.button(), at.x(), at.y());
    }

private:
    void WidenToText() {
        this->ensurePolished();  // the style may still change the font
        const int needed = this->sizeHint().width();
        if (this->width() < needed) this->resize(needed, this->height());
    }

    bool fitToCaption_ = false;
    QString captionName_;  // the name the caption gave
};

}  // namespace ui
