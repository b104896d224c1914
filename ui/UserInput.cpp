/*
 * Builds Qt key and mouse events and delivers them with QApplication::sendEvent, so each call
 * returns after the target has handled them. SendKey pairs a press with a release; TypeText maps
 * each character through KeyPressTyping.
 */
#include "ui/UserInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include "ui/Keys.h"

namespace ui {

namespace {

void SendMouse(QWidget& target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
    // The global position is the widget point mapped to the screen, as a real event carries both.
    QMouseEvent event(type, QPointF(at), QPointF(target.mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&target, &event);
}

}  // namespace

void SendKey(QWidget& target, int qtKey, Qt::KeyboardModifiers modifiers, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QApplication::sendEvent(&target, &release);
}

void TypeText(QWidget& target, std::string_view text) {
    for (char ch : text) {
        QKeyEvent press = KeyPressTyping(ch);
        SendKey(target, press.key(), press.modifiers(), press.text());
    }
}

void ClickAt(QWidget& target, QPoint at, Qt::MouseButton button) {
    // The press reports the button as held; the release reports none.
    SendMouse(target, QEvent::MouseButtonPress, at, button, button);
    SendMouse(target, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

void DoubleClickAt(QWidget& target, QPoint at) {
    ClickAt(target, at);
    // Follows the first click with a double-click event and a second release, the order Qt
    // delivers for a real double click.
    SendMouse(target, QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    SendMouse(target, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
}

}  // namespace ui
