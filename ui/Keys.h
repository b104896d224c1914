#pragma once
// Keyboard events as the window handlers see them: a key-down handler gets
// the key's virtual-key code and may clear it to swallow the key; a
// key-press handler gets the typed character and may clear it (swallowed) or
// replace it by another one.

#include <QKeyEvent>
#include <functional>

namespace ui {

namespace vk {
inline constexpr int Back = 0x08;
inline constexpr int Tab = 0x09;
inline constexpr int Return = 0x0D;
inline constexpr int Shift = 0x10;
inline constexpr int Control = 0x11;
inline constexpr int Menu = 0x12;
inline constexpr int Escape = 0x1B;
inline constexpr int Space = 0x20;
inline constexpr int Prior = 0x21;
inline constexpr int Next = 0x22;
inline constexpr int End = 0x23;
inline constexpr int Home = 0x24;
inline constexpr int Left = 0x25;
inline constexpr int Up = 0x26;
inline constexpr int Right = 0x27;
inline constexpr int Down = 0x28;
inline constexpr int Insert = 0x2D;
inline constexpr int Delete = 0x2E;
// Digits and letters are their upper-case ASCII codes ('0', 'A').
inline constexpr int Numpad0 = 0x60;
inline constexpr int F1 = 0x70;  // F2 .. F12 follow
}  // namespace vk

// key: the virtual-key code, set to 0 to swallow the key.
using KeyDownHandler = std::function<void(int& key, Qt::KeyboardModifiers shift)>;
// key: the typed character (Enter '\r', Backspace '\b', Escape 27, Ctrl+letter
// 1..26); set to 0 to swallow it, or to another character to type that one.
using KeyPressHandler = std::function<void(char& key)>;
// Enter as a key-press handler sees it.
inline constexpr char kEnterChar = '\r';

// The virtual-key code of a key; 0 for keys without one here.
int VirtualKeyOf(const QKeyEvent& event);

// The character a key press types, as a key-press handler sees it; 0 when the
// key types nothing, or a character outside ASCII (those pass unseen).
char TypedCharOf(const QKeyEvent& event);

// A press of the key that types ch, for replacing a typed character and for
// simulating typing.
QKeyEvent KeyPressTyping(char ch, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Runs onKeyDown and onKeyPress for one key press, then hands the key - or
// the character onKeyPress put in its place - to pass. A swallowed key is
// accepted and not passed.
void DispatchKeyPress(QKeyEvent& event, const KeyDownHandler& onKeyDown, const KeyPressHandler& onKeyPress,
                      const std::function<void(QKeyEvent&)>& pass);

// Runs onKeyDown for a key press; true when the handler swallowed the key.
bool RunKeyDown(QKeyEvent& event, const KeyDownHandler& onKeyDown);

}  // namespace ui
