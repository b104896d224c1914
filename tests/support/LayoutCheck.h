#pragma once
// The layout, name and accessibility checks every program's window tests
// run, in the font a user sees (the application's font as Qt resolves it on
// this system).
//
// LayoutFaults looks at the view a window shows now (its current tabs):
// every shown control lies inside its parent, and so inside the window's
// client area; no two shown sibling controls overlap, and none covers its
// group's caption or frame; every caption fits its control; every control that shows
// data holds the longest texts listed for it (ui::SetLongestTexts), an edit
// with such a list also the text it shows now (an edit the user types into
// freely is not judged by what was typed), a grid's cells their texts as Qt
// paints them, whole and unelided, and its data cells the listed ones
// (tests/support/GridCheck.h); a combo box shows its items whole; a disabled
// control is drawn unlike an enabled one; a label with a buddy sits beside or
// above it; a framed panel keeps its frame off the window's last pixel
// column and row.
//
// NameFaults: every shown edit (one line or several), combo box, check box,
// spin box, slider (a scroll bar used as a spin control), grid, list and
// button has an accessible name of its own (a caption, a buddy label or an
// explicit name, never its group's title alone; a combo box's is its label's,
// not the item it shows), no two controls shown together share one (radio
// items: none twice in one group), and no two controls of one frame do,
// shown or not.
//
// AccessibleFaults: the window as assistive technology walks it (the
// AT-SPI bridge reads Qt's accessible interfaces): every interface reachable
// from the window's that is not invisible and whose role is one a user works
// with (an edit, combo box, list, table, button, check box, radio item, spin
// box, slider, tab, menu item ...) has a name, parts of a control included
// (the edit of an editable combo box), and none is Qt's interface for a
// scroll area, which reads past its children (ui/ScrollArea.h). Item views'
// items are their data and are not walked.
//
// Each fault is one line that names the control.

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace testing_support {

std::vector<std::string> LayoutFaults(QWidget& window);
std::vector<std::string> NameFaults(QWidget& window);
std::vector<std::string> AccessibleFaults(QWidget& window);

// Runs visit once for each view of the window: each combination of its
// shown tabs (the tabs of page controls on a tab included), with the tab
// path ("HDCP / Read"; "" for a window without tabs). Each tab is picked as
// the user picks it, so the page controls' handlers run (a window may size
// itself for its tab); the tabs shown before are picked again afterwards.
void ForEachView(QWidget& window, const std::function<void(const std::string& view)>& visit);

// A control as a fault line names it: class, text or name, and bounds.
std::string Describe(const QWidget& control);

}  // namespace testing_support
