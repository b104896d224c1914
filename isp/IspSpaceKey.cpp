/*
 * Catches Space for one window through an application-wide event filter. Only key press, release
 * and shortcut-override events aimed at the window or a widget inside it are examined. For Space
 * the event is accepted and swallowed, and only a press calls the handler.
 */
#include "isp/IspSpaceKey.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <utility>

#include "ui/Form.h"

namespace vex {

IspSpaceKey::IspSpaceKey(ui::Form& window, std::function<void()> onPress)
    : window_(window), onPress_(std::move(onPress)) {
    // An application filter sees a key before the widget it is sent to.
    qApp->installEventFilter(this);
}

IspSpaceKey::~IspSpaceKey() {
    // The check skips removal once the application object is already gone.
    if (qApp) qApp->removeEventFilter(this);
}

bool IspSpaceKey::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != &window_ && !window_.isAncestorOf(widget)) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space) return false;
    key->accept();
    if (type == QEvent::KeyPress && onPress_) onPress_();
    return true;
}

}  // namespace vex
