#include "ui/ToolBarButton.h"

#include <QToolBar>

#include "ui/Button.h"

namespace ui {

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
    button->setFixedSize(text ? 44 : 28, 26);
    bar.addWidget(button);
    return button;
}

}  // namespace ui
