#pragma once
// A panel: a coloured, bevelled area with a centred caption that holds other
// controls. A left click inside it (press and release) runs OnClick, so a
// panel can act as a button; OnMouseDown and OnMouseUp let its owner draw it
// pressed. Order of one click: OnMouseDown, OnClick, OnMouseUp. Screen readers
// name it by its caption, so a panel acting as a button is found by it.

#include <QFrame>
#include <optional>
#include <string>

#include "ui/Colors.h"
#include "ui/Control.h"

namespace ui {

enum class Bevel { None, Lowered, Raised };

class Panel : public Control<QFrame> {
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

    Handler OnClick;

    // With a caption and no layout: the caption inside the bevels, with a
    // little room.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::string caption_;
    std::optional<BgrColor> color_;
    std::optional<BgrColor> fontColor_;
    Bevel bevelOuter_ = Bevel::Raised;
    Bevel bevelInner_ = Bevel::None;
    int bevelWidth_ = 1;
    bool leftPressed_ = false;
};

}  // namespace ui
