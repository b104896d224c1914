#pragma once
// Text printed straight onto a form's surface, line under line, as the forms
// run time's Print does: no control the user can focus or select. The lines
// stay until Cls.

#include <QWidget>
#include <string>
#include <vector>

namespace ui {

class PrintArea : public QWidget {
public:
    // Covers its parent's client area and lets the mouse through.
    explicit PrintArea(QWidget* parent);

    void Print(const std::string& line);
    void Cls();
    const std::vector<std::string>& PrintedLines() const { return lines_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<std::string> lines_;
};

}  // namespace ui
