#include "ui/ComboAccessible.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QLineEdit>

#include "ui/AccessibleFactory.h"
#include "ui/ComboBox.h"

namespace ui {

namespace {

class ComboInterface final : public QAccessibleWidget {
public:
    explicit ComboInterface(ComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    ComboBox* Box() const { return static_cast<ComboBox*>(widget()); }

    // Name: the explicit name, else the buddy label's text (the base class's
    // rule for every widget). Value: the chosen or typed item.
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Value) return QAccessibleWidget::text(t);
        return Box()->isEditable() ? Box()->lineEdit()->text() : Box()->currentText();
    }

    // The list of items, then the edit of an editable box, as children. The
    // edit is named afresh as it is reached: a label may have come since the
    // box was shown.
    int childCount() const override { return Box()->isEditable() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == 0) return QAccessible::queryAccessibleInterface(Box()->view());
        if (index != 1 || !Box()->isEditable()) return nullptr;
        NameComboEdit(*Box());
        return QAccessible::queryAccessibleInterface(Box()->lineEdit());
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        if (child == nullptr) return -1;
        if (child->object() == Box()->view()) return 0;
        if (Box()->isEditable() && child->object() == Box()->lineEdit()) return 1;
        return -1;
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = Box()->view()->isVisible();
        s.editable = Box()->isEditable();
        return s;
    }

    // Opening the list is the box's action.
    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
    void doAction(const QString& name) override {
        if (name != showMenuAction() && name != pressAction()) return;
        if (Box()->view()->isVisible()) {
            Box()->hidePopup();
        } else {
            Box()->showPopup();
        }
    }
};

}  // namespace

void InstallComboAccessible() { InstallAccessibleInterface<ComboBox, ComboInterface>(); }

void NameComboEdit(ComboBox& box) {
    QLineEdit* edit = box.lineEdit();
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(&box);
    if (edit == nullptr || face == nullptr) return;
    const QString name = face->text(QAccessible::Name);
    if (edit->accessibleName() != name) edit->setAccessibleName(name);
}

}  // namespace ui
