#pragma once
// File-dialog filters: the Windows form "Text files|*.txt;*.log|All|*.*"
// turned into Qt's name filters "Text files (*.txt *.log)", "All (*)".

#include <string>
#include <string_view>
#include <vector>

namespace ui {

// One name filter per description-and-patterns pair; a description without
// patterns at the end is dropped. "*.*" means every file, as on Windows. A
// description ending in its own "(patterns)" shows the Qt patterns instead.
std::vector<std::string> QtNameFilters(std::string_view windowsFilter);

}  // namespace ui
