#pragma once
// The message boxes the program shows at this moment, for a test that reads
// and closes them as the user would (from a timer of interval 0, which runs
// inside the box's own event loop).

#include <QApplication>
#include <QMessageBox>

#include <vector>

namespace testing_support {

inline std::vector<QMessageBox*> ShownMessageBoxes() {
    std::vector<QMessageBox*> boxes;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box != nullptr && box->isVisible()) boxes.push_back(box);
    }
    return boxes;
}

}  // namespace testing_support
