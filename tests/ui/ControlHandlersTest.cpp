// Setting a control from the code runs its handler exactly when the value
// changes; lists and page controls run nothing when set from the code; the
// user's own changes run the handlers.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QRadioButton>
#include <QTabBar>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/CheckBox.h"
#include "ui/ComboBox.h"
#include "ui/Edit.h"
#include "ui/ListBox.h"
#include "ui/MenuBar.h"
#include "ui/Memo.h"
#include "ui/PageControl.h"
#include "ui/Panel.h"
#include "ui/RadioButton.h"
#include "ui/RadioGroup.h"
#include "ui/TrackBar.h"
#include "ui/UserInput.h"

namespace ui {
namespace {

// A control under test: set(v) sets its value from the code, read() reads it
// back; runs counts its click or change handler.
struct ControlProbe {
    // Owns the control, or the frame holding it, for the whole case; set and read hold raw
    // pointers into it.
    std::unique_ptr<QWidget> owner;
    std::function<void(int)> set;
    std::function<int()> read;
};

// expectRuns is the running total of handler runs after this step, not the runs caused by the step
// alone.
struct Step {
    int set;
    int expectValue;
    int expectRuns;
};

struct HandlerCase {
    const char* name;
    // make receives the counter by reference and the handlers capture that reference, so the
    // counter must outlive the probe.
    std::function<ControlProbe(int& runs)> make;
    std::vector<Step> steps;
};

TEST(UiControlHandlersTest, CodeSetValueRunsTheHandlerOncePerChangeAndNeverForTheSameValue) {
    const std::vector<HandlerCase> cases = {
        {"RadioGroup",
         [](int& runs) {
             auto group = std::make_unique<RadioGroup>();
             group->SetItems({"IIC ", "RS232", "DDCCI", "USB"});
             group->OnClick = [&runs] { ++runs; };
             RadioGroup* g = group.get();
             // Traced: 2 selects (runs 1), 2 again is unchanged, 0 selects (2), -1 clears
             // silently, 9 lands on item 3 (3), and 3 again is unchanged.
             return ControlProbe{std::move(group), [g](int v) { g->SetItemIndex(v); }, [g] { return g->ItemIndex(); }};
         },
         // Clearing to -1 selects nothing, so no click; indexes past the end
         // select the last item.
         {{2, 2, 1}, {2, 2, 1}, {0, 0, 2}, {-1, -1, 2}, {-1, -1, 2}, {9, 3, 3}, {3, 3, 3}}},
        {"CheckBox",
         [](int& runs) {
             auto box = std::make_unique<CheckBox>();
             box->OnClick = [&runs] { ++runs; };
             CheckBox* b = box.get();
             return ControlProbe{std::move(box), [b](int v) { b->SetChecked(v != 0); }, [b] { return b->Checked() ? 1 : 0; }};
         },
         {{0, 0, 0}, {1, 1, 1}, {1, 1, 1}, {0, 0, 2}}},
        {"TrackBar",
         [](int& runs) {
             // The steps show positions held to 0..10: 50 reads back 10 (run 2), 11 is still 10 so
             // nothing runs, -4 reads 0 (run 3).
             auto bar = std::make_unique<TrackBar>();
             bar->OnChange = [&runs] { ++runs; };
             TrackBar* t = bar.get();
             return ControlProbe{std::move(bar), [t](int v) { t->SetPosition(v); }, [t] { return t->Position(); }};
         },
         {{2, 2, 1}, {2, 2, 1}, {50, 10, 2}, {11, 10, 2}, {-4, 0, 3}}},
        {"Edit",
         [](int& runs) {
             auto edit = std::make_unique<Edit>();
             edit->OnChange = [&runs] { ++runs; };
             Edit* e = edit.get();
             // Value 0 stands for empty text, so the first step matches the new edit's empty text
             // and runs nothing.
             return ControlProbe{std::move(edit), [e](int v) { e->SetText(v ? std::to_string(v) : ""); },
                                 [e] { return e->Text().empty() ? 0 : std::stoi(e->Text()); }};
         },
         {{0, 0, 0}, {94, 94, 1}, {94, 94, 1}, {160, 160, 2}, {0, 0, 3}}},
        {"OptionButton",
         [](int& runs) {
             // Both buttons share frame as parent and so form one group; selecting other first
             // makes option start unselected, and later clearing option through SetValue(false)
             // changes its value without a click.
             auto frame = std::make_unique<QWidget>();
             auto* option = new OptionButton(frame.get());
             auto* other = new OptionButton(frame.get());
             other->SetValue(true);
             option->OnClick = [&runs] { ++runs; };
             return ControlProbe{std::move(frame), [option](int v) { option->SetValue(v != 0); },
                                 [option] { return option->Value() ? 1 : 0; }};
         },
         // Only becoming selected clicks.
         {{1, 1, 1}, {1, 1, 1}, {0, 0, 1}, {1, 1, 2}}},
    };
    for (const HandlerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before probe so it is destroyed after it, keeping the captured reference valid
        // while the control lives.
        int runs = 0;
        ControlProbe probe = c.make(runs);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            // Names the step index and value so a failing expectation points at the exact step.
            SCOPED_TRACE("step " + std::to_string(i) + ": set " + std::to_string(c.steps[i].set));
            probe.set(c.steps[i].set);
            EXPECT_EQ(probe.read(), c.steps[i].expectValue);
            EXPECT_EQ(runs, c.steps[i].expectRuns);
        }
    }
}

// Selecting second clears first without running first's handler; each count of 1 comes from that
// button's own selection.
TEST(UiControlHandlersTest, OptionButtonSelectedFromCodeUnselectsItsGroupSilently) {
    QWidget frame;
    OptionButton first(&frame), second(&frame);
    int firstClicks = 0, secondClicks = 0;
    first.OnClick = [&] { ++firstClicks; };
    second.OnClick = [&] { ++secondClicks; };
    first.SetValue(true);
    second.SetValue(true);
    EXPECT_FALSE(first.Value());
    EXPECT_TRUE(second.Value());
    EXPECT_EQ(firstClicks, 1);
    EXPECT_EQ(secondClicks, 1);
}

// A click on the button already checked changes nothing and so runs nothing.
TEST(UiControlHandlersTest, RadioGroupUserClickRunsOnClickOnceWithTheNewIndex) {
    RadioGroup group;
    group.SetItems({"KSX 7310", "KSX 7320", "Serial Flash"});
    std::vector<int> seen;
    group.OnClick = [&] { seen.push_back(group.ItemIndex()); };
    group.Button(1)->click();
    group.Button(1)->click();  // already selected: no click
    group.Button(2)->click();
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));

    // New items keep an index that is still an item, and run nothing.
    group.SetItems({"A", "B", "C", "D"});
    EXPECT_EQ(group.ItemIndex(), 2);
    EXPECT_TRUE(group.Button(2)->isChecked());
    // Index 2 is past the single item and ends at 0, still without a handler run.
    group.SetItems({"A"});
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_EQ(seen.size(), 2u);
}

// A handler whose write the board did not take puts the group back where it
// was before the click, without running itself again.
TEST(UiControlHandlersTest, RadioGroupRestoreGoesBackToThePreviousItemRunningNothing) {
    // The first click starts from no selection, so the previous index is -1 and the restore leaves
    // no button checked; the restore runs no handler, so clicks stays 1.
    RadioGroup group;
    group.SetItems({"Disable", "Enable"});
    int clicks = 0;
    group.OnClick = [&] {
        ++clicks;
        group.RestoreItemIndex(group.PreviousItemIndex());
    };
    group.Button(1)->click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_FALSE(group.Button(0)->isChecked() || group.Button(1)->isChecked());

    // With no handler, the click on item 0 makes 0 the previous index for the next click without
    // being counted.
    group.OnClick = {};
    group.Button(0)->click();
    group.OnClick = [&] {
        ++clicks;
        group.RestoreItemIndex(group.PreviousItemIndex());
    };
    group.Button(1)->click();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(group.ItemIndex(), 0);
    EXPECT_TRUE(group.Button(0)->isChecked());
}

TEST(UiControlHandlersTest, CheckBoxUserClickRunsOnClick) {
    CheckBox box;
    int clicks = 0;
    box.OnClick = [&] { ++clicks; };
    box.click();
    EXPECT_TRUE(box.Checked());
    EXPECT_EQ(clicks, 1);
}

struct ListCounts {
    int clicks = 0;
    int changes = 0;
    std::vector<int> indexes;  // ItemIndex as each handler saw it
};

// Both handlers push the index they see, so the order and the value each saw can be checked
// together.
TEST(UiControlHandlersTest, ComboBoxSetFromCodeRunsNothingAndAUserChoiceRunsClickThenChange) {
    ComboBox combo;
    ListCounts counts;
    combo.OnClick = [&] {
        ++counts.clicks;
        counts.indexes.push_back(combo.ItemIndex());
    };
    combo.OnChange = [&] {
        ++counts.changes;
        counts.indexes.push_back(combo.ItemIndex());
    };
    combo.SetItems({"COM1", "COM2", "COM3"});
    EXPECT_EQ(combo.ItemIndex(), -1);  // no item until one is chosen
    combo.AddItem("COM4");
    EXPECT_EQ(combo.ItemIndex(), -1);
    combo.SetItemIndex(1);
    // Unlike RadioGroup, an index outside the items leaves the combo with none selected rather
    // than on the last item.
    combo.SetItemIndex(7);  // outside: none
    EXPECT_EQ(combo.ItemIndex(), -1);
    combo.SetItemIndex(1);
    EXPECT_EQ(combo.Text(), "COM2");
    EXPECT_EQ(counts.clicks + counts.changes, 0);

    SendKey(combo, Qt::Key_Down);  // the user picks the next item
    EXPECT_EQ(combo.ItemIndex(), 2);
    EXPECT_EQ(counts.clicks, 1);
    EXPECT_EQ(counts.changes, 1);
    // Both handlers already see the new index 2, OnClick before OnChange.
    EXPECT_EQ(counts.indexes, (std::vector<int>{2, 2}));
    EXPECT_EQ(combo.PreviousItemIndex(), 1) << "the item before the user's choice";

    // Choosing the item already shown still runs OnChange, and the previous index is taken from
    // when the popup opened.
    combo.showPopup();
    SendKey(*combo.view(), Qt::Key_Return);  // the user chooses the item shown
    EXPECT_EQ(counts.changes, 2);
    EXPECT_EQ(combo.PreviousItemIndex(), 2) << "the item shown when the choice began";
}

TEST(UiControlHandlersTest, ListBoxSetFromCodeRunsNothingAndAUserSelectionRunsOnClick) {
    ListBox list;
    ListCounts counts;
    list.OnClick = [&] {
        ++counts.clicks;
        counts.indexes.push_back(list.ItemIndex());
    };
    list.SetItems({"page 0", "page 1", "page 2"});
    list.SetItemIndex(1);
    list.AddItem("page 3");
    list.SetItemIndex(-1);
    list.SetItemIndex(3);
    EXPECT_EQ(list.ItemIndex(), 3);
    EXPECT_EQ(counts.clicks, 0);

    // The list is sized and shown so visualItemRect gives a real on-screen rectangle for the
    // click.
    list.resize(200, 200);
    list.show();
    ClickAt(*list.viewport(), list.visualItemRect(list.item(1)).center());
    SendKey(list, Qt::Key_Down);
    // Each handler run sees the index just selected: 1 from the click, 2 from the Down key.
    EXPECT_EQ(counts.indexes, (std::vector<int>{1, 2}));
}

TEST(UiControlHandlersTest, EditKeyPressHandlerSwallowsAndReplacesTypedCharacters) {
    Edit edit;
    int changes = 0;
    std::string seen;
    edit.OnChange = [&] { ++changes; };
    // Hex digits pass, lower-case letters become upper case, all else
    // (Backspace too) is dropped.
    edit.OnKeyPress = [&](char& key) {
        // seen records each key before the handler rewrites it, so it holds the typed characters
        // unchanged.
        seen += key;
        if (key >= 'a' && key <= 'f') key = static_cast<char>(key - 'a' + 'A');
        const bool hex = (key >= '0' && key <= '9') || (key >= 'A' && key <= 'F');
        if (!hex) key = 0;
    };
    TypeText(edit, "1aZ\b");
    // "1" passes, "a" becomes "A", and "Z" and Backspace are set to 0 and dropped, so Backspace
    // deletes nothing; each inserted character counts one change.
    EXPECT_EQ(edit.Text(), "1A");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(seen, "1aZ\b");

    // Without a handler Backspace edits; a key-down handler can swallow a key
    // before the key-press handler sees it.
    edit.OnKeyPress = nullptr;
    // The key-down handler gets the key code, which is 'X' for a typed "x", and zeroing it stops
    // the character; the Backspace that follows deletes the "A".
    edit.OnKeyDown = [](int& key, Qt::KeyboardModifiers) {
        if (key == 'X') key = 0;
    };
    TypeText(edit, "x\b");
    EXPECT_EQ(edit.Text(), "1");
}

TEST(UiControlHandlersTest, EditMaxLengthStopsTypingAndReadOnlyStopsEditing) {
    Edit edit;
    edit.SetMaxLength(2);
    // Typing stops at the limit, so "C" is not inserted.
    TypeText(edit, "ABC");
    EXPECT_EQ(edit.Text(), "AB");
    edit.SetMaxLength(0);
    EXPECT_EQ(edit.MaxLength(), 0);
    edit.SetReadOnly(true);
    int typed = 0;
    edit.OnKeyPress = [&](char&) { ++typed; };
    TypeText(edit, "D");
    EXPECT_EQ(edit.Text(), "AB");
    // Read-only keeps the text unchanged even though the key-press handler still ran.
    EXPECT_EQ(typed, 1);  // the handler still sees the key
}

TEST(UiControlHandlersTest, PanelClickedInsideRunsDownClickUpInThatOrder) {
    Panel panel;
    panel.resize(100, 40);
    std::vector<std::string> events;
    panel.OnMouseDown = [&](Qt::MouseButton, int, int) { events.push_back("down"); };
    panel.OnClick = [&] { events.push_back("click"); };
    panel.OnMouseUp = [&](Qt::MouseButton, int, int) { events.push_back("up"); };
    // Down, click and up arrive in that order for one left-button click inside the panel.
    ClickAt(panel, {50, 20});
    EXPECT_EQ(events, (std::vector<std::string>{"down", "click", "up"}));

    events.clear();
    ClickAt(panel, {50, 20}, Qt::RightButton);  // not a click
    panel.SetEnabled(false);
    ClickAt(panel, {50, 20});
    // The right-button click gives down and up but no click, and the disabled panel's left click
    // adds nothing at all.
    EXPECT_EQ(events, (std::vector<std::string>{"down", "up"}));
}

// Only a panel made a button takes the focus and keys, and is a push button
// with a press action for assistive technology. A held Space clicks once, on
// its release, and not at all when the focus went before it; a disabled
// panel's press action clicks nothing.
TEST(UiControlHandlersTest, APanelMadeAButtonTakesKeysAndAPressAction) {
    QWidget form;
    Panel plain(&form);
    Panel button(&form);
    plain.SetCaption("Panel");
    button.SetCaption("Button");
    button.ActAsButton();
    int clicks = 0;
    plain.OnClick = [&] { ++clicks; };
    button.OnClick = [&] { ++clicks; };

    // A plain panel takes no focus, and Space or Return sent to it runs no click.
    EXPECT_EQ(plain.focusPolicy(), Qt::NoFocus);
    SendKey(plain, Qt::Key_Space, Qt::NoModifier, " ");
    SendKey(plain, Qt::Key_Return, Qt::NoModifier, "\r");
    EXPECT_EQ(clicks, 0);
    QAccessibleInterface* plainFace = QAccessible::queryAccessibleInterface(&plain);
    EXPECT_NE(plainFace->role(), QAccessible::Button);
    EXPECT_FALSE(plainFace->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));

    EXPECT_EQ(button.focusPolicy(), Qt::StrongFocus);
    // The first press and two auto-repeats click nothing; while Space is held the bevel is 1, and
    // it returns to 2 on release, when the one click runs.
    for (bool repeat : {false, true, true}) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", repeat);
        QCoreApplication::sendEvent(&button, &down);
    }
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(button.BevelWidth(), 1);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
    QCoreApplication::sendEvent(&button, &up);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.BevelWidth(), 2);

    // Losing the focus between press and release cancels the pending click.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
    QCoreApplication::sendEvent(&button, &down);
    QFocusEvent away(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&button, &away);
    QCoreApplication::sendEvent(&button, &up);
    EXPECT_EQ(clicks, 1) << "Space let go after the focus went";

    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&button);
    EXPECT_EQ(face->role(), QAccessible::Button);
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 2);
    // The keypad's Enter clicks as well, with the keypad modifier set.
    SendKey(button, Qt::Key_Enter, Qt::KeypadModifier, "\r");  // the keypad's Enter
    EXPECT_EQ(clicks, 3);
    button.SetEnabled(false);
    face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(clicks, 3);
}

// The ampersand marking the shortcut letter is not part of the Caption read back.
TEST(UiControlHandlersTest, MenuItemsInSubmenusRunTheirHandlerOnlyWhileEnabled) {
    QWidget form;
    MenuBar bar(&form);
    Menu* file = bar.AddMenu("&File");
    Menu* load = file->AddSubmenu("&Load File");
    MenuItem* normal = load->AddItem("Load Normal File");
    MenuItem* exit = file->AddItem("E&xit");
    exit->SetShortcut("Ctrl+X");
    int clicks = 0;
    normal->OnClick = [&] { ++clicks; };
    EXPECT_EQ(file->Caption(), "File");
    ASSERT_EQ(file->Submenus().size(), 1u);
    EXPECT_EQ(file->Submenus()[0]->Caption(), "Load File");
    EXPECT_EQ(file->Submenus()[0]->Items()[0]->Caption(), "Load Normal File");
    EXPECT_EQ(exit->Shortcut(), "Ctrl+X");
    normal->Click();
    normal->SetEnabled(false);
    EXPECT_FALSE(normal->Enabled());
    // A click on a disabled item runs nothing, so clicks stays 1.
    normal->Click();
    EXPECT_EQ(clicks, 1);
}

TEST(UiControlHandlersTest, MemoKeepsItsTextAsLines) {
    Memo memo;
    EXPECT_TRUE(memo.Lines().empty());
    memo.AddLine("first");
    memo.AddLine("");
    memo.AddLine("third");
    // An empty line is kept as its own entry.
    EXPECT_EQ(memo.Lines(), (std::vector<std::string>{"first", "", "third"}));
    memo.SetLines({"a", "b"});
    // Lines are joined with "\n" and no newline follows the last.
    EXPECT_EQ(memo.Text(), "a\nb");
}

class UiPageControlTest : public ::testing::Test {
protected:
    // Three tabs are built and the control shown so the tab bar has the geometry the clicks need;
    // OnChanging records the index before any change and answers with allowChange.
    void SetUp() override {
        for (const char* caption : {"Control Register", "IIC Device", "Timing Control"}) {
            auto* sheet = new TabSheet;
            sheet->SetCaption(caption);
            pages.AddPage(sheet);
        }
        pages.resize(400, 300);
        pages.show();
        pages.OnChanging = [this](bool& allow) {
            changingSaw.push_back(pages.ActivePageIndex());
            allow = allowChange;
        };
        pages.OnChange = [this] { changeSaw.push_back(pages.ActivePageIndex()); };
    }

    void UserPicksTab(int index) { ClickAt(*pages.tabBar(), pages.tabBar()->tabRect(index).center()); }

    PageControl pages;
    bool allowChange = true;
    std::vector<int> changingSaw;
    std::vector<int> changeSaw;
};

TEST_F(UiPageControlTest, SettingTheActivePageFromCodeRunsNoHandler) {
    EXPECT_EQ(pages.ActivePageIndex(), 0);
    pages.SetActivePageIndex(2);
    EXPECT_EQ(pages.ActivePage(), pages.Page(2));
    EXPECT_EQ(pages.currentIndex(), 2);
    pages.SetActivePage(pages.Page(1));
    // Index 5 is not a page, so the active page stays 1 from the line before.
    pages.SetActivePageIndex(5);  // not a page: ignored
    EXPECT_EQ(pages.ActivePageIndex(), 1);
    EXPECT_TRUE(changingSaw.empty());
    EXPECT_TRUE(changeSaw.empty());
}

TEST_F(UiPageControlTest, UserTabChangeRunsChangingOnTheOldPageThenChange) {
    UserPicksTab(1);
    EXPECT_EQ(changingSaw, std::vector<int>{0});
    EXPECT_EQ(changeSaw, std::vector<int>{1});

    allowChange = false;
    UserPicksTab(2);
    EXPECT_EQ(pages.ActivePageIndex(), 1);
    // A refused change leaves both the reported index and the widget's current index on the old
    // page, and OnChange does not run.
    EXPECT_EQ(pages.currentIndex(), 1);  // the refused page is not shown either
    EXPECT_EQ(changeSaw, std::vector<int>{1});
}

}  // namespace
}  // namespace ui
