#include "ui/LongestTexts.h"

#include <QAbstractItemView>
#include <QFontMetricsF>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <algorithm>
#include <cmath>

#include "platform/AsciiText.h"
#include "ui/Text.h"

namespace ui {

namespace {

constexpr const char* kProperty = "longestTexts";

int LineEditWidthFor(const QLineEdit& edit, int textWidth) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = QRect(0, 0, 1000, std::max(edit.height(), 1));
    option.lineWidth = edit.hasFrame() ? edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit) : 0;
    const QRect contents = edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    const QMargins margins = edit.textMargins();
    constexpr int kInnerMargin = 2;  // QLineEdit's own, each side
    constexpr int kCursor = 1;
    return option.rect.width() - contents.width() + margins.left() + margins.right() + 2 * kInnerMargin + textWidth +
           kCursor;
}

int LabelWidthFor(const QLabel& label, int textWidth) {
    const QMargins margins = label.contentsMargins();
    int indent = label.indent();
    if (indent < 0) indent = label.frameWidth() > 0 ? label.fontMetrics().horizontalAdvance(u'x') / 2 : 0;
    return textWidth + margins.left() + margins.right() + 2 * label.margin() + indent;
}

// A grid cell's text sits inside the item view's text margin, a header's
// inside the header margin; the wider of the two serves both. The view
// elides a text whose laid-out width, fractions of a pixel included, passes
// the room it has, so the width is the text's advance rounded up.
int CellWidthFor(const QAbstractItemView& grid, const QString& text) {
    const QStyle& style = *grid.style();
    const int itemMargin = style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    const int headerMargin = style.pixelMetric(QStyle::PM_HeaderMargin, nullptr, &grid);
    const int textWidth = static_cast<int>(std::ceil(QFontMetricsF(grid.font()).horizontalAdvance(text)));
    return textWidth + 2 * std::max(itemMargin, headerMargin);
}

}  // namespace

int WidthToShow(const QWidget& control, const QString& text) {
    if (const auto* label = qobject_cast<const QLabel*>(&control)) {
        // Blanks at the end of a label's text show nothing.
        QString shown = text;
        while (!shown.isEmpty() && shown.back().isSpace()) shown.chop(1);
        return LabelWidthFor(*label, control.fontMetrics().horizontalAdvance(shown));
    }
    if (const auto* grid = qobject_cast<const QAbstractItemView*>(&control)) return CellWidthFor(*grid, text);
    const int textWidth = control.fontMetrics().horizontalAdvance(text);
    if (const auto* edit = qobject_cast<const QLineEdit*>(&control)) return LineEditWidthFor(*edit, textWidth);
    return textWidth;
}

int WidthToShowAll(const QWidget& control, const std::vector<std::string>& texts) {
    const_cast<QWidget&>(control).ensurePolished();  // the style may still change the font
    int needed = 0;
    for (const std::string& text : texts) needed = std::max(needed, WidthToShow(control, ToQString(text)));
    return needed;
}

void SetLongestTexts(QWidget& control, const std::vector<std::string>& texts) {
    control.setProperty(kProperty, ToQStringList(texts));
    if (qobject_cast<QAbstractItemView*>(&control) != nullptr) return;  // a grid sizes its own columns
    const int needed = WidthToShowAll(control, texts);
    if (control.width() < needed) control.resize(needed, control.height());
}

QStringList LongestTexts(const QWidget& control) { return control.property(kProperty).toStringList(); }

const std::vector<std::string>& HexByteTexts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> all;
        for (int byte = 0; byte < 256; ++byte) all.push_back(platform::HexByte(static_cast<uint8_t>(byte)));
        return all;
    }();
    return texts;
}

}  // namespace ui
