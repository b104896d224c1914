/*
 * Passes each key release that is not an auto-repeat to OnKeyUp, after the edit's own handling.
 */
#include "probe/KeyUpEdit.h"

#include <QKeyEvent>

namespace probe {

void KeyUpEdit::keyReleaseEvent(QKeyEvent* event) {
    ui::Edit::keyReleaseEvent(event);
    if (OnKeyUp && !event->isAutoRepeat()) OnKeyUp(ui::VirtualKeyOf(*event));
}

}  // namespace probe
