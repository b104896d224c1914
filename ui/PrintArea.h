#pragma once
// Text printed onto a form's surface, line under line, as the forms run
// time's Print does: no control the user can focus or select. The lines stay
// until Cls. The form places the area (SetBounds) on free surface, clear of
// its menu bar and its controls; when more lines are printed than fit, the
// newest ones are shown.

#include <QRect>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

#include "ui/Control.h"

namespace ui {

class PrintArea : public Control<QWidget> {
public:
    // Lets the mouse through to the form.
    explicit PrintArea(QWidget* parent);

    void Print(const std::string& line);
    void Cls();
    const std::vector<std::string>& PrintedLines() const { return lines_; }
    // Where the shown lines are drawn, in the form's coordinates, oldest first.
    std::vector<QRect> ShownLineRects() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The shown lines and their rectangles in the area's own coordinates.
    std::vector<std::pair<QRect, std::string>> ShownLines() const;

    std::vector<std::string> lines_;
};

}  // namespace ui
