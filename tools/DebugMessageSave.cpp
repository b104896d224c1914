// The Debug Message tab's "Save": the grid's message rows as fixed-width
// text (".txt") or tab-separated text (".xls"), in Windows-1252.

#include <QString>

#include <algorithm>
#include <array>

#include "context/BoardAccess.h"
#include "context/Notices.h"
#include "platform/AtomicFile.h"
#include "tools/DebugMessagePage.h"
#include "ui/Dialogs.h"
#include "ui/Text.h"

namespace vex {

namespace {

constexpr int kColumns = 5;

// The grid's text as the log file holds it: one byte per character, the
// euro sign as 0x80, what Windows-1252 cannot hold as "?".
std::string ToWindows1252(const std::string& text) {
    std::string out;
    for (const QChar c : ui::ToQString(text)) {
        const char16_t u = c.unicode();
        if (u == 0x20AC) {
            out += '\x80';
        } else if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += static_cast<char>(u);
        } else {
            out += '?';
        }
    }
    return out;
}

bool IsMarker(const std::string& cell) {
    return cell == DebugMonitor::kStartRow || cell == DebugMonitor::kStopRow || cell == DebugMonitor::kForceRow;
}

}  // namespace

std::string DebugMessagePage::LogFileName(const std::string& chosen, int filter) {
    const std::string extension = filter == 2 ? ".xls" : ".txt";
    const size_t at = chosen.find(extension);
    // Only a name whose first ".txt" is its end keeps its name.
    if (at == std::string::npos || at + extension.size() != chosen.size()) return chosen + extension;
    return chosen;
}

std::string DebugMessagePage::LogText(int filter) const {
    const int last = DebugGrid->RowCount() - 1 - kSpareRows;
    std::vector<std::array<std::string, kColumns>> rows;
    for (int row = 1; row <= last; ++row) {
        std::array<std::string, kColumns> cells;
        for (int col = 0; col < kColumns; ++col) cells[col] = DebugGrid->Cells(col, row);
        rows.push_back(cells);
    }
    std::string text;
    if (filter == 2) {
        for (const auto& cells : rows) {
            for (int col = 0; col < kColumns; ++col) {
                if (col > 0) text += '\t';
                text += ToWindows1252(cells[col]);
            }
            text += "\r\n";
        }
        return text;
    }
    std::array<size_t, kColumns> widths{};
    for (const auto& cells : rows)
        for (int col = 0; col < kColumns; ++col)
            if (!IsMarker(cells[col])) widths[col] = std::max(widths[col], ToWindows1252(cells[col]).size());
    for (auto& width : widths) width += 4;
    for (const auto& cells : rows) {
        for (int col = 0; col < kColumns; ++col) {
            const std::string cell = ToWindows1252(cells[col]);
            text += cell;
            if (cell.size() < widths[col]) text.append(widths[col] - cell.size(), ' ');
        }
        text += "\r\n";
    }
    return text;
}

void DebugMessagePage::SaveClick() {
    board_.bus.ArmNotice();
    if (DebugGrid->RowCount() < 2 + kSpareRows) return;
    int filter = 1;
    ui::FileDialogOptions options;
    options.filter = "Text files (*.txt)|*.txt|Excel files (*.xls)|*.xls";
    options.filterIndex = 1;
    options.fileName = "Log";
    options.chosenFilterIndex = &filter;
    const auto chosen = notices_.dialogs.SaveFile(options);
    if (!chosen) return;
    const std::string path = LogFileName(*chosen, filter);
    std::string error;
    if (!platform::WriteFileAtomically(path, LogText(filter), &error))
        notices_.dialogs.ShowMessage("The log could not be saved to " + path + ".\n" + error);
}

}  // namespace vex
