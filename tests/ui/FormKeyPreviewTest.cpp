#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <vector>

#include "tests/support/TestDialogs.h"
#include "ui/Edit.h"
#include "ui/Form.h"
#include "ui/Keys.h"

namespace ui {
namespace {

// A shown form with a focused edit; the form's key handler logs each key
// and swallows Space.
struct KeyForm {
    KeyForm() : form(dialogs), edit(&form) {
        form.OnKeyDown = [this](int& key, Qt::KeyboardModifiers) {
            seen.push_back(key);
            if (key == vk::Space) key = 0;
        };
        form.show();
        form.activateWindow();
        edit.setFocus();
        QApplication::processEvents();
    }
    void Press(QWidget& target, Qt::Key key, const QString& text) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&target, &event);
    }

    testing_support::TestDialogs dialogs;
    Form form;
    Edit edit;
    std::vector<int> seen;
};

TEST(FormKeyPreview, TheFormSeesEachKeyOnceBeforeTheFocusedControlAndMaySwallowIt) {
    struct Case {
        Qt::Key key;
        QString text;
        int code;
        std::string editText;  // after the key
    };
    // Space is swallowed; "a" reaches the edit; F5, which the edit does not
    // take, travels up to the form and is still seen only once.
    const Case cases[] = {{Qt::Key_Space, " ", vk::Space, ""}, {Qt::Key_A, "a", 'A', "a"}, {Qt::Key_F5, "", vk::F1 + 4, "a"}};
    KeyForm k;
    k.form.SetKeyPreview(true);
    ASSERT_EQ(QApplication::focusWidget(), &k.edit);
    for (const Case& c : cases) {
        k.seen.clear();
        k.Press(k.edit, c.key, c.text);
        EXPECT_EQ(k.seen, std::vector<int>{c.code}) << c.code;
        EXPECT_EQ(k.edit.Text(), c.editText) << c.code;
    }
}

TEST(FormKeyPreview, WithoutPreviewTheFormSeesOnlyKeysTheControlLeaves) {
    KeyForm k;
    k.Press(k.edit, Qt::Key_Space, " ");
    EXPECT_TRUE(k.seen.empty());
    EXPECT_EQ(k.edit.Text(), " ");
    k.Press(k.edit, Qt::Key_F5, "");
    EXPECT_EQ(k.seen, std::vector<int>{vk::F1 + 4});
}

}  // namespace
}  // namespace ui
