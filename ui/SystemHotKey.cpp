/*
 * Takes a desktop hot key either by grabbing it on an X server through platform::X11HotKey or,
 * failing that, as an application-wide QShortcut guarded by a named registration. Register picks
 * the path by whether a display was given. RegisterOnX falls back to RegisterInThisProgram on any
 * X failure except a key held by another program. A press reaches onPress_ through a socket
 * notifier on the X connection or through the shortcut's activated signal. Unregister tears down
 * both paths and also runs from the destructor; Registered reports either one as held.
 */
#include "ui/SystemHotKey.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeySequence>
#include <QShortcut>
#include <QSocketNotifier>
#include <QWidget>

#include <cstdio>

namespace ui {

namespace {

// The Qt key of an X key symbol: Latin-1 keys only, letters in capitals.
QKeySequence QtKeysOf(const platform::HotKeyChord& chord) {
    // Symbols outside 0x20..0x7E keep Key_unknown. Inside it, Qt's key codes equal the character
    // codes of capitals and symbols, so 'q' (0x71) becomes 0x51, Qt::Key_Q.
    int key = Qt::Key_unknown;
    if (chord.keysym >= 0x20 && chord.keysym <= 0x7E) {
        key = chord.keysym >= 'a' && chord.keysym <= 'z' ? static_cast<int>(chord.keysym - 'a' + 'A')
                                                         : static_cast<int>(chord.keysym);
    }
    // The modifiers start empty and each flag adds one: control and shift on 'q' give
    // Ctrl+Shift+Q.
    Qt::KeyboardModifiers modifiers;
    if (chord.control) modifiers |= Qt::ControlModifier;
    if (chord.alt) modifiers |= Qt::AltModifier;
    if (chord.shift) modifiers |= Qt::ShiftModifier;
    return QKeySequence(QKeyCombination(modifiers, static_cast<Qt::Key>(key)));
}

void SayOnStandardError(const std::string& what, const QKeySequence& keys, const char* consequence) {
    // The message reads "<application>: <what>: the hot key <keys> <consequence>"; PortableText
    // spells the keys the same on every platform.
    std::fprintf(stderr, "%s: %s: the hot key %s %s\n", qPrintable(QCoreApplication::applicationName()), what.c_str(),
                 qPrintable(keys.toString(QKeySequence::PortableText)), consequence);
}

}  // namespace

SystemHotKey::SystemHotKey(std::optional<std::string> display, platform::HotKeyChord chord,
                           const std::filesystem::path& folder, std::string name)
    : display_(std::move(display)), chord_(chord), registration_(folder, std::move(name)) {}

SystemHotKey::~SystemHotKey() { Unregister(); }

std::optional<std::string> SystemHotKey::DisplayOfThisProgram() {
    if (QGuiApplication::platformName() == QLatin1String("xcb")) return std::string();
    return std::nullopt;
}

bool SystemHotKey::Registered() const { return grab_ != nullptr || registration_.Registered(); }

bool SystemHotKey::Register(QWidget& window, std::function<void()> onPress) {
    // A second call while the key is held returns true and keeps the earlier onPress.
    if (Registered()) return true;
    onPress_ = std::move(onPress);
    if (!display_) {
        // The reason names Qt's platform, for example "no X server (Qt platform offscreen)".
        return RegisterInThisProgram(window,
                                     "no X server (Qt platform " + QGuiApplication::platformName().toStdString() + ")");
    }
    return RegisterOnX(window);
}

bool SystemHotKey::RegisterOnX(QWidget& window) {
    grab_ = std::make_unique<platform::X11HotKey>(*display_);
    // Error is read before grab_ is reset, since the object holding it goes with the reset;
    // resetting first makes SystemWide and Registered ignore the failed grab.
    if (!grab_->Connected()) {
        const std::string why = grab_->Error();
        grab_.reset();
        return RegisterInThisProgram(window, why);
    }
    if (!grab_->Grab(chord_)) {
        // Only a key another program holds is a refusal (the second
        // instance's caution); any other failure keeps the key in this
        // program and says why.
        const bool taken = grab_->HeldByAnother();
        const std::string why = grab_->Error();
        grab_.reset();
        // A key held elsewhere returns false and creates no shortcut, so this instance holds
        // nothing.
        return taken ? false : RegisterInThisProgram(window, why);
    }
    // The notifier is a child of window and dies with it; notifier_ is a QPointer and then reads
    // null.
    notifier_ = new QSocketNotifier(grab_->FileDescriptor(), QSocketNotifier::Read, &window);
    QObject::connect(notifier_, &QSocketNotifier::activated, notifier_, [this] {
        // The handler runs on the user-interface thread each time the X connection has data; only
        // a key press calls onPress_.
        switch (grab_->DispatchPending()) {
            case platform::X11HotKey::Events::kKeyPressed: onPress_(); break;
            case platform::X11HotKey::Events::kConnectionLost:
                // A closed connection stays readable: stop watching it.
                notifier_->setEnabled(false);
                SayOnStandardError("lost the X server", QtKeysOf(chord_), "no longer works");
                break;
            case platform::X11HotKey::Events::kNone: break;
        }
    });
    return true;
}

bool SystemHotKey::RegisterInThisProgram(QWidget& window, const std::string& why) {
    if (!registration_.Register()) return false;
    // Said once the key is held here: a refused second instance has no key.
    static bool said = false;
    // The flag is a function static shared by every SystemHotKey, so the note appears once per
    // process, even after Unregister and a new Register.
    if (!said) {
        said = true;
        SayOnStandardError(why, QtKeysOf(chord_), "works only while this program has the focus");
    }
    shortcut_ = new QShortcut(QtKeysOf(chord_), &window);
    // ApplicationShortcut fires whichever window of the application is active, not only window.
    shortcut_->setContext(Qt::ApplicationShortcut);
    QObject::connect(shortcut_, &QShortcut::activated, shortcut_, [this] { onPress_(); });
    return true;
}

void SystemHotKey::Unregister() {
    // The handler may be what unregisters: its notifier or shortcut goes
    // once the handler has returned.
    for (QObject* source : {static_cast<QObject*>(notifier_.data()), static_cast<QObject*>(shortcut_.data())}) {
        // Either pointer is null when its path was not used or its window has already gone.
        if (source == nullptr) continue;
        // Disconnecting at once stops any further press from reaching onPress_ before the deferred
        // deletion.
        source->disconnect();
        source->deleteLater();
    }
    // Disabling stops the notifier from signalling in the meantime, until the event loop deletes
    // it.
    if (notifier_) notifier_->setEnabled(false);
    notifier_ = nullptr;
    shortcut_ = nullptr;
    // The X grab goes after its notifier is cut off, since the notifier's handler reads grab_.
    grab_.reset();
    registration_.Unregister();
}

}  // namespace ui
