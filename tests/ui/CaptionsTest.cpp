// Controls are named for screen readers by their captions (a picture button
// by its hint), and can widen to fit their captions.

#include <gtest/gtest.h>

#include <QRadioButton>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/TestDialogs.h"
#include "ui/Button.h"
#include "ui/CheckBox.h"
#include "ui/Form.h"
#include "ui/GroupBox.h"
#include "ui/Label.h"
#include "ui/PageControl.h"
#include "ui/Panel.h"
#include "ui/RadioButton.h"
#include "ui/RadioGroup.h"

namespace ui {
namespace {

// A captioned control: setCaption sets its caption, named is the widget a
// screen reader reads it from.
struct Captioned {
    std::shared_ptr<QWidget> owner;
    std::function<void(const std::string&)> setCaption;
    QWidget* named;
};

template <class C>
Captioned Make() {
    auto control = std::make_shared<C>();
    C* c = control.get();
    return {control, [c](const std::string& caption) { c->SetCaption(caption); }, c};
}

struct NameCase {
    const char* name;
    std::function<Captioned()> make;
    // Whether Qt takes '&' in its caption as a shortcut mark.
    bool mnemonic;
};

TEST(UiCaptionsTest, EveryCaptionedControlIsNamedByItsCurrentCaption) {
    testing_support::TestDialogs dialogs;
    const std::vector<NameCase> cases = {
        {"Button", Make<Button>, true},
        {"CheckBox", Make<CheckBox>, true},
        {"RadioButton", Make<RadioButton>, true},
        {"RadioGroup", Make<RadioGroup>, true},
        {"GroupBox", Make<GroupBox>, true},
        {"Label", Make<Label>, false},
        {"Panel", Make<Panel>, false},
        {"TabSheet",
         [] {
             auto pages = std::make_shared<PageControl>();
             auto* sheet = new TabSheet;
             pages->AddPage(sheet);
             return Captioned{pages, [sheet](const std::string& caption) { sheet->SetCaption(caption); }, sheet};
         },
         true},
        {"Form",
         [&dialogs] {
             auto form = std::make_shared<Form>(dialogs);
             Form* f = form.get();
             return Captioned{form, [f](const std::string& caption) { f->SetCaption(caption); }, f};
         },
         false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        Captioned control = c.make();
        control.setCaption("ISP");
        EXPECT_EQ(control.named->accessibleName(), "ISP");
        control.setCaption("Advanced Settings");
        EXPECT_EQ(control.named->accessibleName(), "Advanced Settings");
        control.setCaption("&Read && Write");
        EXPECT_EQ(control.named->accessibleName(), c.mnemonic ? "Read & Write" : "&Read && Write");
        control.setCaption("");
        EXPECT_EQ(control.named->accessibleName(), "");
    }

    RadioGroup group;
    group.SetItems({"IIC", "&USB"});
    EXPECT_EQ(group.Button(0)->accessibleName(), "IIC");
    EXPECT_EQ(group.Button(1)->accessibleName(), "USB");
}

TEST(UiCaptionsTest, AButtonWithoutCaptionIsNamedByItsHint) {
    Button button;
    button.SetHint("Read the page");
    EXPECT_EQ(button.toolTip(), "Read the page");
    EXPECT_EQ(button.accessibleName(), "Read the page");
    button.SetCaption("Read");
    EXPECT_EQ(button.accessibleName(), "Read");
    button.SetHint("Read all pages");  // the caption still names it
    EXPECT_EQ(button.accessibleName(), "Read");
    EXPECT_EQ(button.Hint(), "Read all pages");
    button.SetCaption("");
    EXPECT_EQ(button.accessibleName(), "Read all pages");

    // A picture button shows its picture and keeps its hint as its name.
    button.SetPicture(Picture::Run);
    EXPECT_FALSE(button.icon().isNull());
    EXPECT_EQ(button.accessibleName(), "Read all pages");
    button.SetPicture(Picture::None);
    EXPECT_TRUE(button.icon().isNull());
}

// A control to fit: its widget and the kit's calls on it.
struct Fittable {
    std::shared_ptr<QWidget> widget;
    std::function<void(const std::string&)> setCaption;
    std::function<void(int left, int top, int width, int height)> setBounds;
    std::function<void()> fitToCaption;
};

template <class C>
Fittable MakeFittable() {
    auto control = std::make_shared<C>();
    C* c = control.get();
    return {control, [c](const std::string& caption) { c->SetCaption(caption); },
            [c](int left, int top, int width, int height) { c->SetBounds(left, top, width, height); },
            [c] { c->FitToCaption(); }};
}

TEST(UiCaptionsTest, FitToCaptionWidensToTheTextAndNeverNarrows) {
    const std::vector<std::pair<const char*, Fittable (*)()>> cases = {
        {"Label", MakeFittable<Label>},   {"CheckBox", MakeFittable<CheckBox>}, {"RadioButton", MakeFittable<RadioButton>},
        {"Button", MakeFittable<Button>}, {"Panel", MakeFittable<Panel>},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        Fittable control = make();
        QWidget& widget = *control.widget;
        control.setCaption("Advanced Settings");
        control.setBounds(8, 30, 10, 17);
        const int needed = widget.sizeHint().width();
        ASSERT_GT(needed, 10);
        control.fitToCaption();
        EXPECT_EQ(widget.geometry(), QRect(8, 30, needed, 17));

        // It stays fitted: a longer caption widens it again, and so do
        // narrower bounds; a shorter caption or wider bounds stay.
        control.setCaption("Advanced Settings of the scaler");
        const int longer = widget.sizeHint().width();
        EXPECT_GT(longer, needed);
        EXPECT_EQ(widget.width(), longer);
        control.setCaption("ISP");
        EXPECT_EQ(widget.width(), longer);
        control.setCaption("Advanced Settings");
        control.setBounds(0, 0, 10, 17);
        EXPECT_EQ(widget.width(), needed);
        control.setBounds(0, 0, 500, 17);
        EXPECT_EQ(widget.width(), 500);
    }
}

}  // namespace
}  // namespace ui
