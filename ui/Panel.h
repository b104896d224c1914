#pragma once
// A panel: a coloured, bevelled area with a centred caption that holds other
// controls. A left click inside it (press and release) runs OnClick, so a
// panel can act as a button; OnMouseDown and OnMouseUp let its owner draw it
// pressed. Order of one click: OnMouseDown, OnClick, OnMouseUp. Screen readers
// name it by its caption. A panel the window makes act as a button
// (ActAsButton) is one for the keyboard and assistive technology too.

#include <QFrame>
#include <optional>
#include <string>

#include "ui/Colors.h"
#include "ui/Control.h"

namespace ui {

enum class Bevel { None, Lowered, Raised };

class Panel : public Control<QFrame> {
    // A class name of its own, so that its accessible interface
    // (PanelAccessible) is the one assistive technology gets.
    Q_OBJECT

public:
    // Raised outer bevel of width 1, no inner bevel, the window colour.
    explicit Panel(QWidget* parent = nullptr);

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    // The palette's window colour until one is set.
    BgrColor Color() const;
    void SetColor(BgrColor color);
    BgrColor FontColor() const;
    void SetFontColor(BgrColor color);

    Bevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(Bevel bevel);
    Bevel BevelInner() const { return bevelInner_; }
    void SetBevelInner(Bevel bevel);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);
    // A panel used as a button: pressed, a thin lowered bevel; released, the
    // raised width-2 look.
    void ShowPressed(bool pressed);

    // What a click does.
    void Click();

    // Makes the panel a button for the keyboard and assistive technology:
    // Tab reaches it, Space presses it (drawn pressed while held, the click
    // on release) and Enter clicks it, and it is a push button with a press
    // action. It looks as before, with a focus frame while it has the focus.
    void ActAsButton();
    bool ActsAsButton() const { return actsAsButton_; }

    Handler OnClick;

    // With a caption and no layout: the caption inside the bevels, with a
    // little room.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::string caption_;
    std::optional<BgrColor> color_;
    std::optional<BgrColor> fontColor_;
    Bevel bevelOuter_ = Bevel::Raised;
    Bevel bevelInner_ = Bevel::None;
    int bevelWidth_ = 1;
    bool leftPressed_ = false;
    bool actsAsButton_ = false;
    bool spacePressed_ = false;
};

}  // namespace ui
