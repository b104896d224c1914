/*
 * Translates Qt key events into the kit's virtual-key codes and typed characters, and typed
 * characters back into key events. DispatchKeyPress first lets RunKeyDown swallow the key, then
 * offers the typed character to the key-press handler, then hands either the original event or a
 * rebuilt one to pass.
 */
#include "ui/Keys.h"

namespace ui {

int VirtualKeyOf(const QKeyEvent& event) {
    const int key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        // Keypad digits map into the numpad range, so keypad 5 gives 0x60 + 5 = 0x65. Other digits
        // and all letters keep Qt's code, which is their ASCII code.
        return event.modifiers() & Qt::KeypadModifier ? vk::Numpad0 + (key - Qt::Key_0) : key;
    }
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return vk::F1 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace: return vk::Back;
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return vk::Tab;
        case Qt::Key_Return:
        case Qt::Key_Enter: return vk::Return;
        case Qt::Key_Shift: return vk::Shift;
        case Qt::Key_Control: return vk::Control;
        case Qt::Key_Alt: return vk::Menu;
        case Qt::Key_Escape: return vk::Escape;
        case Qt::Key_Space: return vk::Space;
        case Qt::Key_PageUp: return vk::Prior;
        case Qt::Key_PageDown: return vk::Next;
        case Qt::Key_End: return vk::End;
        case Qt::Key_Home: return vk::Home;
        case Qt::Key_Left: return vk::Left;
        case Qt::Key_Up: return vk::Up;
        case Qt::Key_Right: return vk::Right;
        case Qt::Key_Down: return vk::Down;
        case Qt::Key_Insert: return vk::Insert;
        case Qt::Key_Delete: return vk::Delete;
        default: return 0;
    }
}

char TypedCharOf(const QKeyEvent& event) {
    switch (event.key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: return '\r';
        case Qt::Key_Backspace: return '\b';
        case Qt::Key_Escape: return 27;
        case Qt::Key_Tab: return '\t';
        default: break;
    }
    const QString text = event.text();
    // Printable ASCII text wins over the key code. DEL and non-ASCII text give 0.
    if (text.size() == 1 && text[0].unicode() >= 1 && text[0].unicode() < 0x7F) {
        return static_cast<char>(text[0].unicode());
    }
    // Ctrl+letter may type no text, so it is rebuilt as a control code: Ctrl+C gives Key_C - Key_A
    // + 1 = 3.
    if (text.isEmpty() && (event.modifiers() & Qt::ControlModifier) && event.key() >= Qt::Key_A &&
        event.key() <= Qt::Key_Z) {
        return static_cast<char>(event.key() - Qt::Key_A + 1);
    }
    return 0;
}

QKeyEvent KeyPressTyping(char ch, Qt::KeyboardModifiers modifiers) {
    int key = Qt::Key_unknown;
    switch (ch) {
        case '\r': key = Qt::Key_Return; break;
        case '\b': key = Qt::Key_Backspace; break;
        case 27: key = Qt::Key_Escape; break;
        case '\t': key = Qt::Key_Tab; break;
        default:
            // Codes 1..26 go back to Ctrl plus a letter, the reverse of TypedCharOf, so 3 becomes
            // Ctrl+C.
            if (ch >= 1 && ch <= 26) {
                key = Qt::Key_A + (ch - 1);
                modifiers |= Qt::ControlModifier;
            } else if (ch >= 'a' && ch <= 'z') {
                key = Qt::Key_A + (ch - 'a');
            } else if (ch >= ' ' && ch < 0x7F) {
                key = ch;  // Qt's codes of the printable ASCII keys are the characters
            }
    }
    return QKeyEvent(QEvent::KeyPress, key, modifiers, QString(QChar(static_cast<char16_t>(static_cast<unsigned char>(ch)))));
}

bool RunKeyDown(QKeyEvent& event, const KeyDownHandler& onKeyDown) {
    if (!onKeyDown) return false;
    int key = VirtualKeyOf(event);
    if (key == 0) return false;
    onKeyDown(key, event.modifiers());
    // A handler that leaves any nonzero code, even a changed one, lets the key go on.
    if (key != 0) return false;
    event.accept();
    return true;
}

void DispatchKeyPress(QKeyEvent& event, const KeyDownHandler& onKeyDown, const KeyPressHandler& onKeyPress,
                      const std::function<void(QKeyEvent&)>& pass) {
    // A key swallowed at key-down reaches neither the key-press handler nor pass.
    if (RunKeyDown(event, onKeyDown)) return;
    const char typed = TypedCharOf(event);
    if (typed != 0 && onKeyPress) {
        char key = typed;
        onKeyPress(key);
        if (key == 0) {
            event.accept();
            return;
        }
        // The replacement goes out as a new event without Ctrl, which KeyPressTyping adds back for
        // codes 1..26. Whether the receiver accepted it is copied back to the original event.
        if (key != typed) {
            QKeyEvent replaced = KeyPressTyping(key, event.modifiers() & ~Qt::ControlModifier);
            pass(replaced);
            event.setAccepted(replaced.isAccepted());
            return;
        }
    }
    // Keys that type nothing, keys with no key-press handler, and characters left unchanged all go
    // to pass as they came.
    pass(event);
}

}  // namespace ui
