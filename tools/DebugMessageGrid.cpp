// The Debug Message tab's grid: appending the monitor's rows, auto clear and
// the cell painting.

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>

#include "tools/DebugMessagePage.h"
#include "ui/Colors.h"
#include "ui/Text.h"

namespace vex {

namespace {

// The system's short date and long time. The long time goes without the
// time zone, as the grid's Time column expects a clock time.
std::string NowText() {
    const QLocale locale = QLocale::system();
    QString time = locale.timeFormat(QLocale::LongFormat);
    // Removes each whole-word run of t, with its surrounding spaces, so "h:mm:ss t" becomes
    // "h:mm:ss".
    time.remove(QRegularExpression("\\s*\\bt+\\b\\s*"));
    const QDateTime now = QDateTime::currentDateTime();
    return ui::ToStdString(locale.toString(now.date(), QLocale::ShortFormat) + " " + locale.toString(now.time(), time));
}

}  // namespace

void DebugMessagePage::DebugAddRow(const std::string& content, const std::string& value, const std::string& hexText) {
    std::string hex = hexText;
    // Drops up to three leading "00 " groups of three characters each: "00 00 12 34" becomes "12
    // 34".
    for (int k = 0; k < 3 && hex.rfind("00", 0) == 0; ++k) hex.erase(0, 3);
    // The new row goes just above the kSpareRows empty rows kept at the bottom, and its row number
    // fills the Index column.
    const int row = DebugGrid->RowCount() - kSpareRows;
    DebugGrid->SetCells(0, row, std::to_string(row));
    DebugGrid->SetCells(1, row, NowText());
    DebugGrid->SetCells(2, row, content);
    DebugGrid->SetCells(3, row, value);
    DebugGrid->SetCells(4, row, hex);
    DebugGrid->SetRow(row);
    // Growing by one keeps the spare rows empty after the fill.
    DebugGrid->SetRowCount(DebugGrid->RowCount() + 1);

    const auto limit = ParseRowLimit(ComboBox2->Text());
    // A limit text that is not a number leaves auto clear off; otherwise, e.g. past 200 rows,
    // every row below the header is blanked and the grid shrinks to the header plus the spare
    // rows.
    if (CheckBox1->Checked() && limit && DebugGrid->RowCount() > *limit) {
        for (int r = 1; r < DebugGrid->RowCount(); ++r)
            for (int col = 0; col < 5; ++col) DebugGrid->SetCells(col, r, "");
        DebugGrid->SetRowCount(1 + kSpareRows);
    }
}

void DebugMessagePage::PaintCell(int col, int row, const QRect& rect, QPainter& painter) {
    const QString text = ui::ToQString(DebugGrid->Cells(col, row));
    // The header row is centred in black; data rows use 12-pixel Arial in blue.
    if (row == 0) {
        painter.fillRect(rect, painter.brush());
        painter.setPen(Qt::black);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
        return;
    }
    QFont font("Arial");
    font.setPixelSize(12);
    painter.setFont(font);
    painter.fillRect(rect, painter.brush());
    painter.setPen(ui::ToQColor(ui::color::Blue));
    // Index is centred, Time left-aligned, and Content, Value and Hex Data right-aligned.
    const Qt::Alignment across = col == 0 ? Qt::AlignHCenter : col == 1 ? Qt::AlignLeft : Qt::AlignRight;
    painter.drawText(rect, across | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

}  // namespace vex
