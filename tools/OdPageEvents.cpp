/*
 * Forwards to the OD page the Qt events its own hooks do not deliver. Left-button moves over the
 * grid's viewport go to ODGridMouseMove, and F3 pressed on the Down or SingleWrite button goes to
 * F3KeyDown and is consumed. Every other event passes on.
 */
#include "tools/OdPageEvents.h"

#include <QKeyEvent>
#include <QMouseEvent>

#include "tools/OdPage.h"
#include "ui/Keys.h"

namespace vex {

OdPageEvents::OdPageEvents(OdPage& page) : page_(page) {
    page_.ODGrid->viewport()->installEventFilter(this);
    page_.Down->installEventFilter(this);
    page_.SingleWrite->installEventFilter(this);
}

bool OdPageEvents::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && watched == page_.ODGrid->viewport()) {
        const auto& move = static_cast<QMouseEvent&>(*event);
        // Moves without the left button are ignored, so hovering never selects.
        if (move.buttons() & Qt::LeftButton) {
            const QPoint at = move.position().toPoint();
            page_.ODGridMouseMove(at.x(), at.y());
        }
    } else if (event->type() == QEvent::KeyPress && (watched == page_.Down || watched == page_.SingleWrite)) {
        const int key = ui::VirtualKeyOf(static_cast<QKeyEvent&>(*event));
        if (key == OdPage::kKeyF3) {
            page_.F3KeyDown(key);
            return true;
        }
    }
    return false;
}

}  // namespace vex
