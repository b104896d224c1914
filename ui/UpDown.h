#pragma once
// Two arrow buttons, up over down, for stepping a number shown elsewhere.
// A press of either arrow runs OnClick with the arrow; the control keeps no
// position of its own.

#include <QString>
#include <QWidget>
#include <functional>

#include "ui/Control.h"

class QToolButton;

namespace ui {

enum class UpDownButton { Up, Down };

class UpDown : public Control<QWidget> {
public:
    explicit UpDown(QWidget* parent = nullptr);

    // What a press of the arrow does.
    void Click(UpDownButton button);
    // Names the arrows for screen readers by what they step: "<what> up"
    // and "<what> down" (plain "Up" and "Down" until then).
    void NameArrows(const QString& what);
    QToolButton* Arrow(UpDownButton button) const { return button == UpDownButton::Up ? up_ : down_; }

    std::function<void(UpDownButton)> OnClick;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
};

}  // namespace ui
