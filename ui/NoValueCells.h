#pragma once
// The cells (or edits) of a window, numbered 0 to 255, that a read which
// failed emptied. Such a cell holds no value while it stays blank: a write
// sends nothing from it, where a blank the user left in a grid never read
// counts as 0. A read that fills the cell, or any text in it (the user's),
// gives it a value again.

#include <bitset>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class NoValueCells {
public:
    // A read that failed emptied cells first .. last.
    void Emptied(int first, int last);
    // A read filled cells first .. last (blanks it shows past what it read
    // are the read's own, not left by a failure).
    void Filled(int first, int last);
    // The cells of first .. last that a failed read emptied and that are
    // still blank; textOf gives a cell's text.
    std::vector<int> Without(int first, int last, const std::function<std::string(int)>& textOf) const;

private:
    std::bitset<256> emptied_;
};

// The numbers (ascending) as hex ranges: "0x00-0x12, 0x14".
std::string HexRanges(const std::vector<int>& numbers);

// What an action that sent nothing for such cells says: "ACTION not sent:
// WHAT hold no value since a READ failed." (holds, for one cell).
std::string NoValueText(std::string_view action, std::string_view what, bool oneCell, std::string_view read);

}  // namespace ui
