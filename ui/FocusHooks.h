#pragma once
// Got-focus and lost-focus handlers for a control of the kit, as the forms
// run time raises them: FocusCheckBox and FocusEdit are the kit's check box
// and edit with the two hooks.

#include <QFocusEvent>

#include "ui/CheckBox.h"
#include "ui/Control.h"
#include "ui/Edit.h"

namespace ui {

template <class Base>
class WithFocusHooks : public Base {
public:
    using Base::Base;

    Handler OnGotFocus;
    Handler OnLostFocus;

protected:
    void focusInEvent(QFocusEvent* event) override {
        Base::focusInEvent(event);
        if (OnGotFocus) OnGotFocus();
    }
    void focusOutEvent(QFocusEvent* event) override {
        Base::focusOutEvent(event);
        if (OnLostFocus) OnLostFocus();
    }
};

class FocusCheckBox : public WithFocusHooks<CheckBox> {
public:
    explicit FocusCheckBox(QWidget* parent = nullptr) : WithFocusHooks<CheckBox>(parent) {}
};

class FocusEdit : public WithFocusHooks<Edit> {
public:
    explicit FocusEdit(QWidget* parent = nullptr) : WithFocusHooks<Edit>(parent) {}
};

}  // namespace ui
