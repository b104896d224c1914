#pragma once
// File-dialog filters: the Windows form "Text files|*.txt;*.log|All|*.*"
// turned into Qt's name filters "Text files (*.[tT][xX][tT] *.[lL][oO][gG])",
// "All (*)": names match in either case, as the Windows dialogs match them,
// and the dialog shows the descriptions only.

#include <string>
#include <string_view>
#include <vector>

namespace ui {

// One name filter per description-and-patterns pair; a description without
// patterns at the end is dropped. "*.*" means every file, as on Windows. The
// description is kept whole (the patterns stand in for an empty one).
std::vector<std::string> QtNameFilters(std::string_view windowsFilter);

// Which filter (counted from 1) a dialog's selected name filter is: the whole
// name filter, or its description alone, which is what Qt hands back while it
// hides the patterns. 0 when it is neither, or when the description names
// more than one filter.
int NameFilterIndex(std::string_view windowsFilter, std::string_view selected);

}  // namespace ui
