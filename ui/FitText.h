#pragma once
// Two ways to show whole texts where a designed width is too small for the
// fonts in use: a tab row whose tabs give up side padding until every shown
// tab fits a width, and a drop-down list whose closed box ends a long item in
// "..." while its open list is wide enough for every item.

#include <string>
#include <vector>

namespace ui {

class ComboBox;
class PageControl;

// Narrows the side padding of the tabs (never below a small margin, never
// above the style's own) so that the shown tabs fit rowWidth.
void FitTabsTo(PageControl& pages, int rowWidth);
// The width the shown tabs need with the given side padding a tab.
int TabRowWidth(const PageControl& pages, int padding);

// The closed box ends the current item in "..." when it does not fit; the
// open list is wide enough for the longest of items.
void ElideAndWidenList(ComboBox& box, const std::vector<std::string>& items);

}  // namespace ui
