#include "ui/PrintArea.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPainter>

#include "ui/Text.h"

namespace ui {

PrintArea::PrintArea(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    if (parent != nullptr) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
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

void PrintArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QFontMetrics metrics(font());
    int y = metrics.ascent();
    for (const auto& line : lines_) {
        painter.drawText(0, y, ToQString(line));
        y += metrics.height();
    }
}

bool PrintArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parent() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

}  // namespace ui
