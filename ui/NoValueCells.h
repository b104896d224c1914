#pragma once
// The cells (or edits) of a window, numbered 0 to 255, and which of them
// hold no value. A blank cell (no text, or spaces only) holds none, whatever
// left it blank: a read that failed, nothing having filled it yet, or the
// user's own erasing. A write sends nothing from such a cell; it refuses and
// names the cells. The cells a failed read emptied are remembered so that
// the refusal can say why.

#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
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
    // The blank cells of first .. last; textOf gives a cell's text.
    std::vector<int> Without(int first, int last, const std::function<std::string(int)>& textOf) const;
    // What ACTION says when it sends nothing for `blank` (cells Without
    // gave), named by WHAT: "ACTION not sent: WHAT hold no value since a
    // READ failed." when a failed READ emptied them all, else BlankText
    // with "READ or type".
    std::string RefusalText(std::string_view action, std::string_view what, const std::vector<int>& blank,
                            std::string_view read) const;

private:
    std::bitset<256> emptied_;
};

// A cell's or edit's text that shows no value: empty, or spaces only.
bool IsBlank(std::string_view text);

// The number a cell's or edit's text shows in hex: one to `digits` hex
// digits once the spaces around them are trimmed. None for any other text
// (blank, "5G", "0x5A", more digits than the field is wide): a write sends
// no number the text does not show.
std::optional<uint32_t> HexValueOf(std::string_view text, int digits = 2);

// The cells of first .. last whose text is not blank but shows no hex
// number of `digits` digits (HexValueOf); textOf gives a cell's text.
std::vector<int> NotHexCells(int first, int last, const std::function<std::string(int)>& textOf, int digits = 2);

// What an action that sent nothing for `cells` whose text is no number of
// the window's says, named by WHAT, with the texts (textOf) of the first
// three: "ACTION not sent: WHAT holds "5G", not a KIND." or "ACTION not
// sent: WHAT hold "5G", "zz", not KINDs." An action that sends nothing
// says what it did not do instead (OUTCOME: "not done").
std::string NotANumberText(std::string_view action, std::string_view what, const std::vector<int>& cells,
                           const std::function<std::string(int)>& textOf, std::string_view kind = "hex byte",
                           std::string_view outcome = "not sent");
// The same for one cell or edit that holds `text`.
std::string NotANumberText(std::string_view action, std::string_view what, const std::string& text,
                           std::string_view kind = "hex byte");

// What an action that sends the number a typed field shows says when the
// field shows none (HexValueOf: empty, spaces, "1O", too many digits):
// "ACTION not sent: FIELD holds "1O", not a hex byte." ("hex number" for a
// field wider than a byte). None while the field shows a number.
std::optional<std::string> FieldRefusal(std::string_view action, std::string_view field, const std::string& text,
                                        int digits = 2);

// The numbers (ascending) as hex ranges: "0x00-0x12, 0x14".
std::string HexRanges(const std::vector<int>& numbers);
// The numbers named by NOUN, plural for more than one: "offset 0x03",
// "offsets 0x00-0x12, 0x14".
std::string NamedHexRanges(std::string_view noun, const std::vector<int>& numbers);

// What an action that sent nothing for blank cells or edits says: "ACTION
// not sent: WHAT hold no value; FILL them first." (holds and it, for one).
std::string BlankText(std::string_view action, std::string_view what, bool oneCell, std::string_view fill);

}  // namespace ui
