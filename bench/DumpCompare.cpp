/*
 * Compares two read-all register dumps read in step, one character from each stream at a time, and
 * turns them into compare lines of the form "name   0xBB   0xCC" (backup value, then current
 * value), each flagged when the two differ. Only delimiters in the backup stream ('#', ')', ':',
 * line end, ',') drive the work: the two hex digits before each delimiter give the model slot, the
 * register or a value, and the current stream's digits at the same position give its value.
 * Section lines set a page name, a section counter and a page bit mask. Per-model filter tables,
 * indexed by that counter, can leave registers out. The parsers further down read such compare
 * lines back into page, register, index and values.
 */
#include "bench/DumpCompare.h"

#include <array>
#include <initializer_list>
#include <string>

#include "link/AccessPortTable.h"
#include "link/HexText.h"
#include "link/ScalerModels.h"
#include "platform/AsciiText.h"
#include "platform/AtomicFile.h"

namespace vex {

namespace {

// ---- "Filter All Registers": the registers left out, per section counter.

struct RegRange {
    // Both bounds are inclusive registers; a single register is stored with first equal to last.
    int first;
    int last;
};
using FilterList = std::vector<RegRange>;

// "44 45 E8-EF" as ranges.
FilterList ParseRanges(std::string_view text) {
    FilterList ranges;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ') ++at;
        // Leading blanks are skipped and two characters make one register, so "E8-EF" gives
        // 0xE8..0xEF and "44" gives 0x44..0x44; a lone trailing character ends the parse.
        if (at + 2 > text.size()) break;
        const int first = HexPairToByte(text[at], text[at + 1]);
        int last = first;
        at += 2;
        if (at + 3 <= text.size() && text[at] == '-') {
            last = HexPairToByte(text[at + 1], text[at + 2]);
            at += 3;
        }
        ranges.push_back({first, last});
    }
    return ranges;
}

std::vector<FilterList> ParseTable(std::initializer_list<std::string_view> counters) {
    std::vector<FilterList> table;
    // Entry k of the table is the list for section counter k, in the order the strings are given.
    for (const std::string_view text : counters) table.push_back(ParseRanges(text));
    return table;
}

// Slots 0-7: the non-paged run and "_Glo)", then pages 0 to 7.
const std::vector<FilterList>& EightPageFilter() {
    // Built once, on the first call; entry 0 is the non-paged run (counter 0), and page n is entry
    // n + 1, because each page section's lines are read after the counter went past it.
    static const std::vector<FilterList> table = ParseTable({
        "44 45 46 59 6E 6F 90 91 92 E2 E3 E8-EF F6 FB-FF",
        "B9-BF C6 C7 CB-DF",
        "C6 C7 D0-DF",
        "BB-BF C5-C7 CF-DF",
        "AB-AD B8-BF CB-DF",
        "BB-BF C5-DF",
        "A3-A7 D1-DF",
        "A0-DF",
        "A2 A3 A5-AF B0-B7 BF-E0",
    });
    return table;
}

// Slot 9: the non-paged run, then pages 0 to 12.
const std::vector<FilterList>& ThirteenPageFilter() {
    static const std::vector<FilterList> table = ParseTable({
        "09 0A 0B 0E 0F 20 21 26 27 2E 2F 37-3F 46 59 5B 5E 5F 66 6B 6E 88-8A 8F 90 91 92 95-97",
        "A0-B9 DD-E1 EF-F2 F5-FF",
        "D4-DF E3 E5-EF FB-FF",
        "B0-B3 B9-BF C5-C7 CF-FF",
        "A0-FF",
        "A0-FF",
        "A0-FF",
        "A0-BF CD-DF E3 E6-FF",
        "A0-C7 CB-CF D4 D5 DA-EF FB-FF",
        "A0-FF",
        "A0-FF",
        "A0-FF",
        "DE DF EE F5-FF",
        "A0 DF CD-CF F3-FF",
    });
    return table;
}

// Slots 10 and 11: the non-paged run, then pages 0 to 16.
const std::vector<FilterList>& SeventeenPageFilter() {
    static const std::vector<FilterList> table = ParseTable({
        "08-0B 0E 0F 20 21 26 27 2E 2F 37-3F 46 59 5B 5E 5F 66 6B 6E 88-8A 8F 90 91 92 95-97 9F",
        "A0-B9 DD-E1 EF-F2 F5-FF",
        "AB D4-DF E2 E3 E5-EF FB-FF",
        "A0 B0-B3 B9-BF C5-C7 CF-FF",
        "A0 A3 AB-AD B7-BF CF-FF",
        "A0 AD AF BB BC CE-FB",
        "A4-A7 D1-D5 D7-E2 E4-FF",
        "A0-FF",
        "A0-BE C2-C6 CB-CF D4 D5 DA-EF FB-FF",
        "A0-FF",
        "A0-FF",
        "A0-FF",
        "DE DF EE F5-FF",
        "A0 DF CD-CF F4-FF",
        "A0-FF",
        "A0-FF",
        "A0-FF",
        "A0-FF",
    });
    return table;
}

const std::vector<FilterList>* FilterTableOf(int32_t slot) {
    const ScalerModelRow* model = ScalerModelRowOfSlot(slot);
    // A slot without a model row, or a model whose filter is DumpFilter::None, has no table, and
    // IsFilteredReg then leaves every register in.
    if (model == nullptr) return nullptr;
    switch (model->dumpFilter) {
        case DumpFilter::EightPage:
            return &EightPageFilter();
        case DumpFilter::ThirteenPage:
            return &ThirteenPageFilter();
        case DumpFilter::SeventeenPage:
            return &SeventeenPageFilter();
        case DumpFilter::None:
            break;
    }
    return nullptr;
}

// ---- Banked ports.

// The lengths of banks 0 to 3 of the slot's banked list.
std::array<int, 4> BankLengths(int32_t slot) {
    const BankedPort* port = BankedPortOfSlot(slot);
    // A slot without a banked port gets four zero lengths.
    return port != nullptr ? port->bankLengths : std::array<int, 4>{};
}

// The name of a banked port's compare lines: "GLO_E7" for the port among the
// global registers, "P7_CA" for one banked on a page.
std::string BankedLineName(const BankedPort& port) {
    const std::string data = ByteToHexPair(port.dataRegister);
    // The page number is written in decimal, so page 12 gives "P12_" and the data register's two
    // hex digits.
    return port.global ? "GLO_" + data : "P" + std::to_string(port.page) + "_" + data;
}

// The dump section counter of a banked port's registers (see IsFilteredReg).
int BankedPortCounter(const BankedPort& port) { return port.global ? 0 : port.page + 1; }

// Two hex digits, so item 10 becomes "0A".
std::string HexIndex(int value) { return platform::HexText(static_cast<unsigned>(value), 2); }

// The page name of a "_Page" section by its counter before the count:
// Pg0 to PgF, then Pg10.
std::string PageName(int counter) { return "Pg" + platform::HexText(static_cast<unsigned>(counter)); }

// One dump read a character at a time; a line end is '\n' whether the file
// has CR LF or LF. After the end every character is '\0'.
class DumpReader {
public:
    explicit DumpReader(std::istream& in) : in_(in) {}

    char Next() {
        // Once the stream ended, every call keeps pushing '\0', so the three-character window
        // still moves in step with the other reader.
        if (ended_) return Push('\0');
        int c = in_.get();
        // CR LF reads as one '\n'; a CR without LF is passed on as it is.
        if (c == '\r' && in_.peek() == '\n') c = in_.get();
        if (c == std::char_traits<char>::eof()) {
            ended_ = true;
            return Push('\0');
        }
        return Push(static_cast<char>(c));
    }
    bool Ended() const { return ended_; }
    // 0: the newest character, 1 and 2 the two before it.
    char At(int back) const { return last_[static_cast<size_t>(back)]; }
    // The two characters before the newest one: in "0x3A," with ',' just read, they give 0x3A.
    uint8_t PairBefore() const { return HexPairToByte(last_[2], last_[1]); }

private:
    char Push(char c) {
        last_[2] = last_[1];
        last_[1] = last_[0];
        last_[0] = c;
        return c;
    }

    std::istream& in_;
    bool ended_ = false;
    std::array<char, 3> last_{};
};

// Positions of the first two "0x" that do not follow "_".
std::array<size_t, 2> ValuePositions(std::string_view line) {
    std::array<size_t, 2> found{std::string_view::npos, std::string_view::npos};
    size_t n = 0;
    // Register names hold "_0x" ("Pg2_0xC4_05   0x12   0x34"), so an "0x" after '_' is skipped and
    // the two values are found.
    for (size_t at = 0; at + 1 < line.size() && n < 2; ++at) {
        if (line[at] == '0' && line[at + 1] == 'x' && (at == 0 || line[at - 1] != '_')) found[n++] = at;
    }
    return found;
}

std::optional<uint8_t> ValueAt(std::string_view line, size_t at) {
    // "0x" and two digits must fit in the line; a negative HexStringValue marks digits that are
    // not hex.
    if (at == std::string_view::npos || at + 4 > line.size()) return std::nullopt;
    const int32_t value = HexStringValue(line.substr(at + 2, 2));
    if (value < 0) return std::nullopt;
    return static_cast<uint8_t>(value);
}

// A line that names its own register ("Glo_0x05", "Pg2_0xC4_05"); nothing
// for an indented item or a line without a name.
std::optional<ParsedCompareLine> ParseNamedLine(std::string_view line) {
    ParsedCompareLine parsed;
    // "Gl" lines are global and count as page 0; a "Pg" line takes the hex between "Pg" and the
    // next '_', and kNoComparePage when that is missing or not hex.
    if (line.starts_with("Gl")) {
        parsed.page = 0;
        parsed.global = true;
    } else if (line.starts_with("Pg")) {
        const size_t end = line.find('_', 2);
        const int32_t page = end == std::string_view::npos ? -1 : HexStringValue(line.substr(2, end - 2));
        parsed.page = page < 0 ? kNoComparePage : page;
    }
    const size_t name = line.find("_0x");
    if (name == std::string_view::npos || name + 5 > line.size()) return std::nullopt;
    const int32_t reg = HexStringValue(line.substr(name + 3, 2));
    if (reg < 0) return std::nullopt;
    parsed.reg = reg;
    // An index is taken only when "_" and two characters follow the register, as in "_0xC4_05".
    if (name + 8 <= line.size() && line[name + 5] == '_') {
        const int32_t index = HexStringValue(line.substr(name + 6, 2));
        if (index < 0) return std::nullopt;
        parsed.index = index;
    }
    const std::optional<uint8_t> backup = ValueAt(line, ValuePositions(line)[0]);
    if (!backup) return std::nullopt;
    parsed.backup = *backup;
    return parsed;
}

}  // namespace

bool IsFilteredReg(int reg, int32_t slot, int counter) {
    const std::vector<FilterList>* table = FilterTableOf(slot);
    // A counter outside the table, or no table at all, leaves the register in.
    if (table == nullptr || counter < 0 || static_cast<size_t>(counter) >= table->size()) return false;
    for (const RegRange& range : (*table)[static_cast<size_t>(counter)]) {
        if (reg >= range.first && reg <= range.last) return true;
    }
    return false;
}

bool IsBankedDumpReg(int32_t slot, int reg, int counter) {
    const BankedPort* port = BankedPortOfSlot(slot);
    // Only the data register in the port's own section counts: counter 0 for a global port, page +
    // 1 for a paged one.
    return port != nullptr && reg == port->dataRegister && counter == BankedPortCounter(*port);
}

std::string ShowDumpModel(int32_t slot) {
    const ScalerModelRow* model = ScalerModelRowOfSlot(slot);
    // A slot without a model row gets the fallback row's name.
    return model != nullptr ? model->name : ScalerModelRowOrFallback(kNoScalerType).name;
}

std::string DumpCompareMessage(DumpCompareOutcome outcome) {
    switch (outcome) {
        case DumpCompareOutcome::Compared:
            return {};
        case DumpCompareOutcome::DifferentModels:
            return kDifferentScalerTypes;
        case DumpCompareOutcome::NoHeader:
            return "These files are not register dumps: the \"_ScalerType\" line is missing.";
        case DumpCompareOutcome::TooManyPages:
            return "The backup dump has more than 17 pages; no scaler has that many, so it was not compared.";
    }
    return {};
}

DumpCompareResult CompareReadAllDumps(std::istream& backupStream, std::istream& currentStream,
                                      const DumpCompareOptions& options) {
    DumpCompareResult result;
    DumpReader backup(backupStream);
    DumpReader current(currentStream);

    std::string pageName = "Glo";
    int counter = 0;
    // One bit per page section; IsAccessDataPort uses it to tell whether the register is a data
    // port on that page.
    uint32_t pageMask = 1;
    bool registerSeen = false;
    int reg = 0;
    std::string name;  // page name + "_0x" + register of the line being read
    bool port = false;
    int item = 0;  // index within the list, or within the bank
    int bank = 0;

    // Returns a copy of the result with no lines and no differences, so a refused compare shows
    // nothing partial.
    const auto fail = [&result](DumpCompareOutcome outcome) {
        result.outcome = outcome;
        result.lines.clear();
        result.differences = 0;
        return result;
    };

    while (true) {
        const char b = backup.Next();
        const char c = current.Next();
        // The loop ends only when both streams ended; a shorter file keeps giving '\0', and its
        // misplaced delimiters show in layoutDiffers.
        if (backup.Ended() && current.Ended()) break;
        const bool delimiter = b == '#' || b == ')' || b == ':' || b == '\n' || b == ',';
        if (!delimiter) continue;
        // Values are still taken at the backup's positions when the layouts differ.
        if (c != b) result.layoutDiffers = true;

        if (b == '#') {
            // The header's two hex digits before '#' are the model slot; the two dumps must name
            // the same one.
            const uint8_t backupSlot = backup.PairBefore();
            if (backupSlot != current.PairBefore()) return fail(DumpCompareOutcome::DifferentModels);
            result.modelSlot = backupSlot;
        } else if (b == ')') {
            // A section that ends in "lo)" is the global run; any other ')' opens the next page
            // section.
            if (backup.At(2) == 'l' && backup.At(1) == 'o') {
                pageName = "Glo";
                counter = 0;  // the mask keeps the last page's bit
            } else {
                // The mask is a bit per page: a page past 16 is refused before
                // it would shift the bit out.
                if (counter > kLastDumpPage) return fail(DumpCompareOutcome::TooManyPages);
                pageName = PageName(counter);
                ++counter;
                // First page section: name Pg0, counter 1, mask 1; the second: Pg1, counter 2,
                // mask 2.
                pageMask = counter == 1 ? 1u : pageMask << 1;
            }
        } else if (b == ':') {
            // A new register line: its number is the two hex digits before ':', and its item and
            // bank count restart at 0.
            reg = backup.PairBefore();
            name = pageName + "_0x" + ByteToHexPair(static_cast<uint8_t>(reg));
            port = IsAccessDataPort(result.modelSlot, pageMask, reg);
            item = 0;
            bank = 0;
            registerSeen = true;
        } else {
            // A line end or ",": a value ends, unless the line was a section
            // line, an empty port list, an empty line or the header.
            const char before = backup.At(1);
            // A line end or ',' right after a delimiter, a header or the start has no value pair
            // before it.
            if (before == ')' || before == ':' || before == '\n' || before == '\0' || before == '#') continue;
            const uint8_t backupValue = backup.PairBefore();
            const uint8_t currentValue = current.PairBefore();
            const std::string values = "0x" + ByteToHexPair(backupValue) + "   0x" + ByteToHexPair(currentValue);
            std::string text;
            if (port && IsBankedDumpReg(result.modelSlot, reg, counter)) {
                const std::array<int, 4> lengths = BankLengths(result.modelSlot);
                // The bank moves on when its length is used up, up to bank 3: with lengths {4,
                // ...} items 0 to 3 are bank 0 and the fifth value is bank 1, item 00.
                if (bank < 3 && item >= lengths[static_cast<size_t>(bank)]) {
                    ++bank;
                    item = 0;
                }
                const BankedPort& bankedPort = *BankedPortOfSlot(result.modelSlot);
                // The page's lines are one blank wider than the global ones.
                text = BankedLineName(bankedPort) + "_P" + std::to_string(bank) + "_" + HexIndex(item) +
                       (bankedPort.global ? "  " : "   ") + values;
                ++item;
            } else if (port) {
                // The list's first value carries the register's name with "_00"; later ones are
                // indented, and ParseCompareLine finds their register by counting back index
                // lines.
                if (item == 0) {
                    text = name + "_00   " + values;
                } else if (options.listDifferent) {
                    text = name + "_" + HexIndex(item) + "   " + values;
                } else {
                    text = "        _" + HexIndex(item) + "   " + values;
                }
                ++item;
            } else {
                text = name + "      " + values;
            }
            // Values before the first register line are read but never listed.
            if (!registerSeen) continue;
            if (options.filter && IsFilteredReg(reg, result.modelSlot, counter)) continue;
            const bool differs = backupValue != currentValue;
            if (options.listDifferent && !differs) continue;
            result.lines.push_back({std::move(text), differs});
            if (differs) ++result.differences;
        }
    }
    // The slot is set only at a '#' header; one still below zero means neither file had one.
    if (result.modelSlot < 0) return fail(DumpCompareOutcome::NoHeader);
    // A compare with nothing to list still gives one line, not marked as different.
    if (result.lines.empty()) result.lines.push_back({kNoDifferenceContent, false});
    return result;
}

bool IsCompareLineEqual(std::string_view line) {
    const std::array<size_t, 2> at = ValuePositions(line);
    // A line with fewer than two values counts as equal.
    if (at[1] == std::string_view::npos) return true;
    // The two hex digits are compared as text, so digits that differ only in letter case count as
    // different.
    return line.substr(at[0] + 2, 2) == line.substr(at[1] + 2, 2);
}

bool IsBankedPortLine(std::string_view line, int32_t slot) {
    const BankedPort* port = BankedPortOfSlot(slot);
    // A banked line starts with the port's name and '_', e.g. "P7_CA_".
    return port != nullptr && line.starts_with(BankedLineName(*port) + "_");
}

std::optional<ParsedCompareLine> ParseCompareLine(std::span<const std::string> lines, size_t at) {
    if (at >= lines.size()) return std::nullopt;
    const std::string_view line = lines[at];
    const size_t first = line.find_first_not_of(' ');
    // A line that starts with no blank, or holds only blanks, is read as a named line; an
    // all-blank one has no "_0x" and gives nothing.
    if (first == 0 || first == std::string_view::npos) return ParseNamedLine(line);
    // An indented item: "_" and its index, its list's first line index lines up.
    if (line[first] != '_' || first + 3 > line.size()) return std::nullopt;
    const int32_t index = HexStringValue(line.substr(first + 1, 2));
    if (index <= 0 || static_cast<size_t>(index) > at) return std::nullopt;
    std::optional<ParsedCompareLine> parsed = ParseNamedLine(lines[at - static_cast<size_t>(index)]);
    if (!parsed || parsed->index != 0) return std::nullopt;
    const std::optional<uint8_t> backup = ValueAt(line, ValuePositions(line)[0]);
    if (!backup) return std::nullopt;
    parsed->index = index;
    parsed->backup = *backup;
    return parsed;
}

std::optional<ParsedBankedLine> ParseBankedLine(std::string_view line) {
    // PAGE_REG_Pb_jj, then the two values.
    std::array<std::string_view, 4> parts;
    size_t from = 0;
    // The first three '_' split "P7_CA_P1_0A   0x12   0x34" into "P7", "CA" and "P1"; the index
    // runs up to the first blank.
    for (size_t k = 0; k < 3; ++k) {
        const size_t end = line.find('_', from);
        if (end == std::string_view::npos) return std::nullopt;
        parts[k] = line.substr(from, end - from);
        from = end + 1;
    }
    const size_t blank = line.find(' ', from);
    if (blank == std::string_view::npos) return std::nullopt;
    parts[3] = line.substr(from, blank - from);
    if (parts[2].size() < 2 || parts[2][0] != 'P') return std::nullopt;

    ParsedBankedLine parsed;
    parsed.pageText = std::string(parts[0]);
    const int32_t data = HexStringValue(parts[1]);
    const int32_t bank = HexStringValue(parts[2].substr(1));
    const int32_t index = HexStringValue(parts[3]);
    // Values are looked for only after the name, so positions are relative to that blank.
    const std::array<size_t, 2> at = ValuePositions(line.substr(blank));
    const std::optional<uint8_t> backup = ValueAt(line.substr(blank), at[0]);
    const std::optional<uint8_t> current = ValueAt(line.substr(blank), at[1]);
    // "P7_CA_P1_0A   0x12   0x34" gives page text "P7", data 0xCA, bank 1, index 0x0A, backup 0x12
    // and current 0x34.
    if (data < 0 || data > 0xFF || bank < 0 || bank > 3 || index < 0 || index > 0xFF || !backup || !current) {
        return std::nullopt;
    }
    parsed.dataRegister = data;
    parsed.bank = bank;
    parsed.index = index;
    parsed.backup = *backup;
    parsed.current = *current;
    return parsed;
}

std::string WithCurrentValue(std::string_view line, uint8_t value) {
    std::string text(line);
    if (text.size() < 2) return text;
    // A compare line ends with the current value's two digits, which are replaced; a line shorter
    // than two characters is returned as it is.
    text.replace(text.size() - 2, 2, ByteToHexPair(value));
    return text;
}

bool ReadDumpFile(const std::string& path, std::string& bytes, std::string* error) {
    if (path.empty()) {
        // An empty path gives "No file is chosen" and reads nothing.
        if (error != nullptr) *error = "No file is chosen";
        return false;
    }
    // The read is capped at kMaxDumpFileBytes.
    return platform::ReadWholeFile(path, bytes, error, kMaxDumpFileBytes);
}

}  // namespace vex
