/*
 * Wraps Qt menus in a tree of owned wrappers: a MenuBar holds Menus, each Menu holds MenuItems and
 * nested Menus, and each wrapper wraps the QAction or QMenu that Qt created when it was added. The
 * wrappers live in vectors of unique_ptr, so the pointers returned by AddMenu, AddSubmenu and
 * AddItem stay valid as more are added. A MenuItem forwards its action's triggered signal to
 * OnClick, and Click triggers the action the same way a pick does. The bar watches its parent's
 * resize events to stay as wide as the parent.
 */
#include "ui/MenuBar.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

#include "ui/Text.h"

namespace ui {

MenuItem::MenuItem(QAction* action) : action_(action) {
    // The connection's context object is the action itself, so the connection ends when the action
    // is destroyed. OnClick is read at each trigger, so it may be set after construction.
    QObject::connect(action_, &QAction::triggered, action_, [this] {
        if (OnClick) OnClick();
    });
}

std::string MenuItem::Caption() const { return ToStdString(WithoutMnemonic(action_->text())); }

bool MenuItem::Enabled() const { return action_->isEnabled(); }

void MenuItem::SetEnabled(bool enabled) { action_->setEnabled(enabled); }

std::string MenuItem::Shortcut() const { return ToStdString(action_->shortcut().toString()); }

void MenuItem::SetShortcut(const std::string& keys) { action_->setShortcut(QKeySequence(ToQString(keys))); }

void MenuItem::Click() { action_->trigger(); }

std::string Menu::Caption() const { return ToStdString(WithoutMnemonic(menu_->title())); }

MenuItem* Menu::AddItem(const std::string& caption) {
    items_.push_back(std::make_unique<MenuItem>(menu_->addAction(ToQString(caption))));
    return items_.back().get();
}

Menu* Menu::AddSubmenu(const std::string& caption) {
    submenus_.push_back(std::make_unique<Menu>(menu_->addMenu(ToQString(caption))));
    return submenus_.back().get();
}

MenuBar::MenuBar(QWidget* parent) : Control<QMenuBar>(parent) {
    // The bar is drawn inside the window rather than handed to a platform menu bar, so the
    // geometry set below applies to it.
    setNativeMenuBar(false);
    if (parent != nullptr) {
        // The height is BarHeight: the style's size hint, but at least 22 pixels.
        setGeometry(0, 0, parent->width(), BarHeight());
        parent->installEventFilter(this);
    }
}

bool MenuBar::eventFilter(QObject* watched, QEvent* event) {
    // Only the width follows the parent. Returning false lets the parent still handle its own
    // resize.
    if (watched == parentWidget() && event->type() == QEvent::Resize) resize(parentWidget()->width(), height());
    return false;
}

Menu* MenuBar::AddMenu(const std::string& caption) {
    menus_.push_back(std::make_unique<Menu>(addMenu(ToQString(caption))));
    return menus_.back().get();
}

int MenuBar::BarHeight() const { return std::max(sizeHint().height(), 22); }

}  // namespace ui
