#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <QWindow>

#include "tests/support/TempFolder.h"
#include "ui/SystemHotKey.h"

// Where Qt Gui matches a key press from the window system against the
// shortcuts before the focused widget sees it (exported for QtTest).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace {

// A key pressed in target, as the window system delivers it.
void PressKey(QWidget& target, Qt::KeyboardModifiers modifiers) {
    qt_sendShortcutOverrideEvent(target.windowHandle(), 0, Qt::Key_Space, modifiers, " ", false, 1);
}

constexpr platform::HotKeyChord kCtrlAltSpaceKey{.control = true, .alt = true, .keysym = platform::keysym::kSpace};

// Without an X server, or with one that cannot be reached, the key is the
// program's own: it reaches the handler from any of its windows, and a
// second holder of the same name is refused until the first lets go.
TEST(SystemHotKey, WithoutAnXServerTheKeyWorksInThisProgramAndASecondHolderIsRefused) {
    for (const std::optional<std::string>& display : {std::optional<std::string>(), std::optional<std::string>(":65000")}) {
        SCOPED_TRACE(display.value_or("none"));
        testing_support::TempFolder folder;
        QWidget owner;
        QWidget other;
        int presses = 0;
        ui::SystemHotKey key(display, kCtrlAltSpaceKey, folder.path(), "isp");
        ui::SystemHotKey secondInstance(display, kCtrlAltSpaceKey, folder.path(), "isp");
        ASSERT_TRUE(key.Register(owner, [&] { ++presses; }));
        EXPECT_FALSE(key.SystemWide());
        EXPECT_FALSE(secondInstance.Register(other, [] {}));

        // The owner is shown, as the connection window is; another window is active.
        owner.show();
        other.show();
        other.activateWindow();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::activeWindow(), &other);
        PressKey(other, Qt::ControlModifier | Qt::AltModifier);
        PressKey(other, Qt::ControlModifier);
        EXPECT_EQ(presses, 1);

        key.Unregister();
        PressKey(other, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(presses, 1);
        EXPECT_TRUE(secondInstance.Register(other, [] {}));
    }
}

}  // namespace
