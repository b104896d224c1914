/*
 * Applies a new bar's defaults and clamps each position into the current range.
 */
#include "ui/ProgressBar.h"

#include <algorithm>

namespace ui {

ProgressBar::ProgressBar(QWidget* parent) : Control<QProgressBar>(parent) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
}

void ProgressBar::SetPosition(int position) { setValue(std::clamp(position, minimum(), maximum())); }

}  // namespace ui
