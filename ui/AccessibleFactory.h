#pragma once
// An accessible interface of our own for every widget of one kit class:
// Qt asks the factories by class name (so the class has Q_OBJECT), and the
// one installed last that answers wins over Qt's own.

#include <QAccessible>

namespace ui {

// Installs the factory that gives each Widget an Interface(Widget*); safe
// to call again. Needs the QApplication.
template <class Widget, class Interface>
void InstallAccessibleInterface() {
    static const bool installed = [] {
        QAccessible::installFactory([](const QString& className, QObject* object) -> QAccessibleInterface* {
            if (className != QLatin1String(Widget::staticMetaObject.className())) return nullptr;
            auto* widget = qobject_cast<Widget*>(object);
            return widget != nullptr ? new Interface(widget) : nullptr;
        });
        return true;
    }();
    (void)installed;
}

}  // namespace ui
