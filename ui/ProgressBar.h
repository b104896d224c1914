#pragma once
// A progress bar; a position outside Min..Max goes to the nearer end.

#include <QProgressBar>

#include "ui/Control.h"

namespace ui {

class ProgressBar : public Control<QProgressBar> {
public:
    // Range 0..100, position 0, no percentage text.
    explicit ProgressBar(QWidget* parent = nullptr);

    int Min() const { return minimum(); }
    void SetMin(int min) { setMinimum(min); }
    int Max() const { return maximum(); }
    void SetMax(int max) { setMaximum(max); }
    int Position() const { return value(); }
    void SetPosition(int position);
};

}  // namespace ui
