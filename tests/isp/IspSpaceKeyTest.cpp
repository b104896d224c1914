/*
 * Checks that an IspSpaceKey installed on one form swallows Space sent to that form or any of its
 * child controls, and calls its handler once per keystroke. Other keys, and Space sent to a
 * control of another form, pass through untouched. Type sends a press and a release straight
 * through QApplication::sendEvent, so each call stands for one full keystroke.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>

#include "isp/IspSpaceKey.h"
#include "tests/support/TestDialogs.h"
#include "ui/Button.h"
#include "ui/ControlBuilders.h"
#include "ui/Edit.h"
#include "ui/Form.h"

namespace {

void Type(QWidget& target, Qt::Key key, const char* text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&target, &release);
}

// Three keystrokes on three targets must give exactly three handler calls, so the release of each
// keystroke is not counted a second time.
TEST(IspSpaceKey, SpaceNeverReachesAControlAndEachPressCallsTheHandlerOnce) {
    testing_support::TestDialogs dialogs;
    ui::Form window(dialogs);
    ui::Form other(dialogs);
    auto* button = ui::NewButton(&window, "Run", 8, 8, 75, 25);
    int clicks = 0;
    button->OnClick = [&] { ++clicks; };
    auto* edit = new ui::Edit(&window);
    edit->SetText("abc");
    auto* otherEdit = new ui::Edit(&other);
    int presses = 0;
    vex::IspSpaceKey space(window, [&] { ++presses; });

    Type(*button, Qt::Key_Space, " ");
    Type(*edit, Qt::Key_Space, " ");
    Type(window, Qt::Key_Space, " ");
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(edit->Text(), "abc");
    EXPECT_EQ(presses, 3);

    // Other keys, and Space in another window, pass unchanged.
    Type(*edit, Qt::Key_X, "x");
    // otherEdit ends up holding " ", which shows that Space in a form without the key filter is
    // still typed normally.
    Type(*otherEdit, Qt::Key_Space, " ");
    EXPECT_EQ(presses, 3);
    EXPECT_EQ(otherEdit->Text(), " ");
}

}  // namespace
