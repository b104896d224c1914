/*
 * Qt's clicked signal and a call from code both go through Click, which hands a modal result to
 * the enclosing form before running OnClick. The caption and hint setters both refresh the
 * accessible name, taking the caption without its mnemonic, or the tool tip when the caption is
 * empty.
 */
#include "ui/Button.h"

#include <QStyle>

#include "ui/Form.h"
#include "ui/Text.h"

namespace ui {

Button::Button(QWidget* parent) : Control<QPushButton>(parent) {
    // With auto default off, focusing the button does not make it the dialog's default button, so
    // Enter does not press it.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { Click(); });
}

std::string Button::Caption() const { return ToStdString(text()); }

void Button::SetCaption(const std::string& caption) {
    setText(ToQString(caption));
    NameByCaptionOrHint();
}

std::string Button::Hint() const { return ToStdString(toolTip()); }

void Button::SetHint(const std::string& hint) {
    setToolTip(ToQString(hint));
    NameByCaptionOrHint();
}

void Button::SetPicture(Picture picture) {
    picture_ = picture;
    // SP_CustomBase is only a start value: None returns early and each other Picture sets a
    // standard icon.
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    switch (picture) {
        case Picture::None: setIcon(QIcon()); return;
        case Picture::Run: icon = QStyle::SP_MediaPlay; break;
        case Picture::Verify: icon = QStyle::SP_DialogApplyButton; break;
        case Picture::ArrowLeft: icon = QStyle::SP_ArrowLeft; break;
        case Picture::ArrowRight: icon = QStyle::SP_ArrowRight; break;
    }
    setIcon(style()->standardIcon(icon));
}

void Button::NameByCaptionOrHint() { CaptionChanged(text().isEmpty() ? toolTip() : WithoutMnemonic(text())); }

void Button::Click() {
    if (modalResult_ != 0) {
        // Walks up the parents to the nearest Form, so a button inside a group box or panel still
        // reaches its form; only that first form gets the result.
        for (QWidget* owner = parentWidget(); owner; owner = owner->parentWidget()) {
            if (auto* form = dynamic_cast<Form*>(owner)) {
                form->SetModalResult(modalResult_);
                break;
            }
        }
    }
    if (OnClick) OnClick();
}

}  // namespace ui
