#pragma once
// Shows the hourglass pointer for as long as it lives, so every way out of a
// command restores the pointer.

#include <QApplication>
#include <QCursor>

namespace ui {

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace ui
