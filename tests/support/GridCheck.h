#pragma once
// The layout check of a grid's cells (part of tests/support/LayoutCheck.h),
// by what Qt paints: each cell is painted as the grid paints it (the cell
// painter and the window's own drawing over it for data cells, the headers
// for the fixed row and column) and every run of text painted must lie whole
// inside the cell, within the part of the grid that shows it when the grid
// cannot scroll there, and must not be elided. The texts listed for the grid
// (ui::SetLongestTexts) are painted into each data column and row the same
// way, so a column holds them before the data does.

#include <string>
#include <vector>

namespace ui {
class StringGrid;
}

namespace testing_support {

void CheckGridCells(const ui::StringGrid& grid, std::vector<std::string>& faults);

}  // namespace testing_support
