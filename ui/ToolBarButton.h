#pragma once
// A tool-bar button: an icon of the style (or a short text) and its hint,
// which also names it for screen readers.

#include <QStyle>

class QToolBar;

namespace ui {

class Button;

// Names for screen readers the bar's button that shows the buttons the bar
// has no room for.
void NameToolBarExtension(QToolBar& bar);

// hint may be nullptr for a button without one.
Button* NewToolButton(QToolBar& bar, QStyle::StandardPixmap icon, const char* text, const char* hint);

}  // namespace ui
