#pragma once
// Input as a user gives it, sent straight to a widget through Qt's event
// delivery: tests and scripted runs drive controls with it exactly as the
// keyboard and mouse would.

#include <QPoint>
#include <QString>
#include <string_view>

class QWidget;

namespace ui {

// Press and release of a key; text is what the key types (none for keys
// like the arrows).
void SendKey(QWidget& target, int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {});
// Each character as a key press and release: '\r' is Enter, '\b' Backspace,
// 27 Escape, '\t' Tab, 1..26 Ctrl+A..Ctrl+Z.
void TypeText(QWidget& target, std::string_view text);
// Press and release of a mouse button at a point of the widget.
void ClickAt(QWidget& target, QPoint at, Qt::MouseButton button = Qt::LeftButton);
void DoubleClickAt(QWidget& target, QPoint at);

}  // namespace ui
