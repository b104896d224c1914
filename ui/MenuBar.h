#pragma once
// A form's menu bar: menus of items (and submenus of items) whose OnClick
// runs when the user picks them (or a test calls Click). A disabled item
// does nothing when picked.

#include <QMenuBar>
#include <memory>
#include <string>
#include <vector>

#include "ui/Control.h"

class QAction;
class QMenu;

namespace ui {

class MenuItem {
public:
    explicit MenuItem(QAction* action);
    std::string Caption() const;
    bool Enabled() const;
    void SetEnabled(bool enabled);
    // Keys in Qt's text form ("Ctrl+X"); shown beside the caption.
    std::string Shortcut() const;
    void SetShortcut(const std::string& keys);
    void Click();
    Handler OnClick;

private:
    QAction* action_;
};

class Menu {
public:
    explicit Menu(QMenu* menu) : menu_(menu) {}
    std::string Caption() const;
    MenuItem* AddItem(const std::string& caption);
    Menu* AddSubmenu(const std::string& caption);
    const std::vector<std::unique_ptr<MenuItem>>& Items() const { return items_; }
    const std::vector<std::unique_ptr<Menu>>& Submenus() const { return submenus_; }

private:
    QMenu* menu_;
    std::vector<std::unique_ptr<MenuItem>> items_;
    std::vector<std::unique_ptr<Menu>> submenus_;
};

// Placed at the top of its parent, as wide as the parent's client area
// whenever the parent is resized.
class MenuBar : public Control<QMenuBar> {
public:
    explicit MenuBar(QWidget* parent);
    Menu* AddMenu(const std::string& caption);
    const std::vector<std::unique_ptr<Menu>>& Menus() const { return menus_; }
    int BarHeight() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<std::unique_ptr<Menu>> menus_;
};

}  // namespace ui
