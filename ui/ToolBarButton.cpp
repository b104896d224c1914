/*
 * Helpers for tool bars. One gives Qt's overflow button a screen-reader name; the other builds a
 * flat Button without keyboard focus, showing an icon or a text, and adds it to a bar.
 */
#include "ui/ToolBarButton.h"

#include <QToolBar>
#include <QToolButton>

#include "ui/Button.h"

namespace ui {

void NameToolBarExtension(QToolBar& bar) {
    // The bar's own button that opens the buttons it has no room for.
    for (QToolButton* button : bar.findChildren<QToolButton*>(Qt::FindDirectChildrenOnly)) {
        // Only Qt's own extension button matches, and a name it already has is kept.
        if (button->objectName() == QLatin1String("qt_toolbar_ext_button") && button->accessibleName().isEmpty())
            button->setAccessibleName("More tool buttons");
    }
}

Button* NewToolButton(QToolBar& bar, QStyle::StandardPixmap icon, const char* text, const char* hint) {
    auto* button = new Button;
    button->setFlat(true);
    button->setFocusPolicy(Qt::NoFocus);
    if (text) {
        button->SetCaption(text);
    } else {
        button->setIcon(bar.style()->standardIcon(icon));
    }
    if (hint) button->SetHint(hint);
    // Text buttons are 44 pixels wide and icon buttons 28, both 26 high.
    button->setFixedSize(text ? 44 : 28, 26);
    bar.addWidget(button);
    // Runs after each addition; a name already given stays.
    NameToolBarExtension(bar);
    return button;
}

}  // namespace ui
