/*
 * Builds the form's search edit, Search button and Up/Down radio group, then on Search walks the
 * attached page's debug grid one row at a time. The current row lives on the page, so each search
 * carries on from where the last one stopped. A miss shows kNotFound.
 */
#include "tools/SearchItemWindow.h"

#include <algorithm>

#include "context/VexContext.h"
#include "tools/DebugMessagePage.h"
#include "ui/Dialogs.h"

namespace vex {

TTFormSearch::TTFormSearch(VexContext& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Search Item");
    SetClientSize(408, 156);
    ItemString = new ui::Edit(this);
    ItemString->setGeometry(16, 16, 280, 24);
    ItemString->setAccessibleName("Search Item");
    Search = new ui::Button(this);
    Search->SetCaption("Search");
    Search->setGeometry(312, 16, 80, 25);
    Direction = new ui::RadioGroup(this);
    Direction->SetCaption("Direction");
    Direction->setGeometry(16, 56, 280, 72);
    Direction->SetItems({"Up", "Down"});
    Direction->SetColumns(2);
    // Down is item 1, so the form opens searching downwards; SearchClick treats any index other
    // than 0 as down.
    Direction->SetItemIndex(1);
    Search->OnClick = [this] { SearchClick(); };
}

void TTFormSearch::SearchClick() {
    if (page_ == nullptr) return;
    const std::string text = ItemString->Text();
    const ui::StringGrid& grid = *page_->DebugGrid;
    // The last kSpareRows rows of the grid are left out of the walk, so it stops short of them.
    const int end = grid.RowCount() - DebugMessagePage::kSpareRows;
    const bool down = Direction->ItemIndex() != 0;
    int& row = page_->DebugSearchRow;
    // An auto clear may have left the row below the grid's end.
    row = std::clamp(row, 0, end);
    // Stepping off the row the last match left first makes a repeated search find the next match
    // rather than the same one again.
    if (down && row < end) ++row;
    if (!down && row > 0) --row;
    while (row > 0 && row < end) {
        // An empty search text never matches, so the walk runs to the grid's edge and ends in the
        // not-found message.
        if (!text.empty() && grid.Cells(2, row).find(text) != std::string::npos) {
            page_->DebugGrid->SetRow(row);
            return;
        }
        row += down ? 1 : -1;
    }
    app_.services.dialogs.ShowMessage(kNotFound);
}

}  // namespace vex
