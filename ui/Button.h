#pragma once
// A push button. A user's click, and Click() from the code, run OnClick; a
// button with a modal result also sets it on its form, which ends the form's
// modal run. Screen readers name it by its caption, or by its hint while it
// has none (a picture button).

#include <QPushButton>
#include <string>

#include "ui/Control.h"

namespace ui {

// The pictures a button can show beside or in place of its caption, drawn
// from the style's standard icons.
enum class Picture { None, Run, Verify, ArrowLeft, ArrowRight };

class Button : public Control<QPushButton> {
public:
    explicit Button(QWidget* parent = nullptr);

    std::string Caption() const;
    void SetCaption(const std::string& caption);

    // The tool tip.
    std::string Hint() const;
    void SetHint(const std::string& hint);

    Picture ShownPicture() const { return picture_; }
    void SetPicture(Picture picture);

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int modalResult) { modalResult_ = modalResult; }

    // What a click does, also on a disabled button (as a handler calling
    // another control's click does).
    void Click();

    Handler OnClick;

private:
    void NameByCaptionOrHint();

    int modalResult_ = 0;
    Picture picture_ = Picture::None;
};

}  // namespace ui
