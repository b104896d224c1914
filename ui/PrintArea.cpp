/*
 * Keeps every printed line and draws only the newest ones that fit the area's height, one font
 * line each, from the top down. ShownLines does the fitting for both paintEvent and
 * ShownLineRects, so the drawn text and the reported rectangles agree.
 */
#include "ui/PrintArea.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

#include "ui/Text.h"

namespace ui {

PrintArea::PrintArea(QWidget* parent) : Control<QWidget>(parent) {
    // Mouse events pass through to the form and no background is filled, so the form's surface
    // shows behind the text; lower() stacks the area under its sibling controls.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    lower();
}

void PrintArea::Print(const std::string& line) {
    lines_.push_back(line);
    update();
}

void PrintArea::Cls() {
    lines_.clear();
    update();
}

std::vector<std::pair<QRect, std::string>> PrintArea::ShownLines() const {
    const QFontMetrics metrics(font());
    // At least 1, so the division below never divides by zero.
    const int lineHeight = std::max(metrics.height(), 1);
    const size_t fitting = static_cast<size_t>(std::max(height() / lineHeight, 0));
    const size_t first = lines_.size() > fitting ? lines_.size() - fitting : 0;
    std::vector<std::pair<QRect, std::string>> shown;
    int top = 0;
    for (size_t i = first; i < lines_.size(); ++i, top += lineHeight) {
        const int textWidth = metrics.horizontalAdvance(ToQString(lines_[i]));
        // Each rectangle is as wide as its text, cut at the area's width.
        shown.emplace_back(QRect(0, top, std::min(textWidth, width()), lineHeight), lines_[i]);
    }
    return shown;
}

std::vector<QRect> PrintArea::ShownLineRects() const {
    std::vector<QRect> rects;
    // Shifted by pos() from the area's own coordinates to its parent's.
    for (const auto& [rect, text] : ShownLines()) rects.push_back(rect.translated(pos()));
    return rects;
}

void PrintArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const int ascent = QFontMetrics(font()).ascent();
    // drawText takes a baseline point, so the ascent is added to each line's top.
    for (const auto& [rect, text] : ShownLines()) painter.drawText(rect.left(), rect.top() + ascent, ToQString(text));
}

}  // namespace ui
