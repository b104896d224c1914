#pragma once
// A hot key of the whole desktop. Where the program's windows are on an X
// server, the key is grabbed on its root window (platform/X11HotKey): it
// reaches the handler whichever program has the focus, and the server
// refuses a second instance's grab. Where there is none (Wayland without
// XWayland, the offscreen platform), it falls back to a shortcut of this
// application, said once on standard error, and a registration named after
// the key (platform/HotKey) refuses a second instance.

#include <QPointer>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/HotKey.h"
#include "platform/X11HotKey.h"

class QShortcut;
class QSocketNotifier;
class QWidget;

namespace ui {

class SystemHotKey {
public:
    // display: the X display to grab on ("" for $DISPLAY), none where there
    // is no X server. folder and name scope the fallback's registration.
    SystemHotKey(std::optional<std::string> display, platform::HotKeyChord chord, const std::filesystem::path& folder,
                 std::string name);
    ~SystemHotKey();
    SystemHotKey(const SystemHotKey&) = delete;
    SystemHotKey& operator=(const SystemHotKey&) = delete;

    // Takes the key for window (the fallback shortcut's owner); onPress runs
    // on the user-interface thread at each press. false when another
    // instance holds it.
    bool Register(QWidget& window, std::function<void()> onPress);
    void Unregister();
    bool Registered() const;
    // True while the key is grabbed on an X server, false in the fallback.
    bool SystemWide() const { return grab_ != nullptr; }

    // The display that Qt shows this program's windows on: "" ($DISPLAY) on
    // the xcb platform, none on any other.
    static std::optional<std::string> DisplayOfThisProgram();

private:
    bool RegisterOnX(QWidget& window);
    bool RegisterInThisProgram(QWidget& window, const std::string& why);

    std::optional<std::string> display_;
    platform::HotKeyChord chord_;
    platform::HotKeyRegistration registration_;
    std::function<void()> onPress_;
    std::unique_ptr<platform::X11HotKey> grab_;
    // Both are children of the window they were made for.
    QPointer<QSocketNotifier> notifier_;
    QPointer<QShortcut> shortcut_;
};

}  // namespace ui
