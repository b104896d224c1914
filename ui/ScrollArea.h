#pragma once
// A scroll area: a view on a widget larger than it, with the scroll bars it
// needs. Assistive technology reads it as it reads any other container (its
// viewport and scroll bars as children), with no child past the last.
// Qt's own interface for a scroll area counts only the scroll bars that show
// and reads its list unchecked: a screen reader that counted the children
// before a bar hid (its tab left) and asks for the last crashes the program,
// as the AT-SPI bridge passes on any index a client asks for.

#include <QScrollArea>

namespace ui {

class ScrollArea : public QScrollArea {
    // A class name of its own, so that its accessible interface is the one
    // assistive technology gets.
    Q_OBJECT

public:
    explicit ScrollArea(QWidget* parent = nullptr);
};

}  // namespace ui
