#include "ui/PanelAccessible.h"

#include <QAccessibleWidget>

#include "ui/AccessibleFactory.h"
#include "ui/Panel.h"

namespace ui {

namespace {

class PanelButtonInterface final : public QAccessibleWidget {
public:
    explicit PanelButtonInterface(Panel* panel) : QAccessibleWidget(panel, QAccessible::Button) {}

    Panel* ThePanel() const { return static_cast<Panel*>(widget()); }

    // A panel made a button after it was first asked about keeps this
    // interface: its role follows the panel.
    QAccessible::Role role() const override {
        return ThePanel()->ActsAsButton() ? QAccessible::Button : QAccessible::Border;
    }

    QStringList actionNames() const override {
        if (!ThePanel()->ActsAsButton()) return QAccessibleWidget::actionNames();
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }

    // The press action names no key (the base's keyBindingsForAction, as
    // for Qt's own buttons without a mnemonic): the window decides what
    // Space does, and in an ISP window it is the run key.
    void doAction(const QString& name) override {
        if (name == pressAction() && ThePanel()->ActsAsButton()) {
            if (ThePanel()->isEnabled()) ThePanel()->Click();
            return;
        }
        QAccessibleWidget::doAction(name);
    }
};

}  // namespace

void InstallPanelAccessible() { InstallAccessibleInterface<Panel, PanelButtonInterface>(); }

}  // namespace ui
