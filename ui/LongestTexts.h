#pragma once
// The longest texts a control that shows data can be given (a value label,
// an edit the program fills, a grid's data cells), listed where the control
// is built. A label or an edit widens to hold them in the font in use, never
// narrows; the layout check of the window tests measures them all.

#include <QStringList>
#include <string>
#include <vector>

class QWidget;

namespace ui {

void SetLongestTexts(QWidget& control, const std::vector<std::string>& texts);
QStringList LongestTexts(const QWidget& control);

// The width a label, a line edit or a grid's cell needs to show one line of
// text whole in its font: the text, the frame and the inner margins (and for
// an edit, the cursor after the last character); a label's closing blanks
// need no room.
int WidthToShow(const QWidget& control, const QString& text);

// The width the widest of the texts needs (WidthToShow).
int WidthToShowAll(const QWidget& control, const std::vector<std::string>& texts);

// Every byte as two upper-case hex digits, "00" to "FF".
const std::vector<std::string>& HexByteTexts();

}  // namespace ui
