/*
 * Installs proxy styles on single widgets so their text fits. TabRowStyle trims the side padding
 * of the tabs until the shown tabs fit a row width. ElidingComboStyle ends a closed combo box's
 * label in "...". ElideAndWidenList also widens the open list to its longest item. Each style gets
 * a QObject parent that deletes it, and only the styled widget uses it.
 */
#include "ui/FitText.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QProxyStyle>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <algorithm>

#include "ui/ComboBox.h"
#include "ui/PageControl.h"
#include "ui/Text.h"

namespace ui {

namespace {

class TabRowStyle : public QProxyStyle {
public:
    // Built on a fresh copy of the widget's current style, found by its name.
    TabRowStyle(const QString& baseStyle, int rowWidth) : QProxyStyle(baseStyle), rowWidth_(rowWidth) {}

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        const int standard = QProxyStyle::pixelMetric(metric, option, widget);
        const auto* bar = qobject_cast<const QTabBar*>(widget);
        // Only the horizontal tab space of a tab bar changes; every other metric stays the style's
        // own.
        if (metric != PM_TabBarTabHSpace || bar == nullptr) return standard;
        int textWidth = 0;
        int shown = 0;
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i)) continue;
            // Measured with mnemonics shown, so a '&' marker adds no width.
            textWidth += bar->fontMetrics().size(Qt::TextShowMnemonic, bar->tabText(i)).width();
            ++shown;
        }
        if (shown == 0) return standard;
        // The row's spare width is shared per shown tab, between 6 and the style's own padding.
        // For example, row 400 with texts of 340 over 4 tabs gives 15, capped at a standard of 12.
        // Texts of 390 give 2, raised to 6.
        return std::clamp((rowWidth_ - textWidth) / shown, kMinimumPadding, standard);
    }

private:
    static constexpr int kMinimumPadding = 6;
    int rowWidth_;
};

class ElidingComboStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        if (element != CE_ComboBoxLabel || box == nullptr) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionComboBox elided(*box);
        const QRect field = subControlRect(CC_ComboBox, box, SC_ComboBoxEditField, widget);
        // The text is cut at the right to the edit field's width less 2 pixels; the rest of the
        // drawing is left to the style.
        elided.currentText = box->fontMetrics.elidedText(box->currentText, Qt::ElideRight, field.width() - 2);
        QProxyStyle::drawControl(element, &elided, painter, widget);
    }
};

}  // namespace

void FitTabsTo(PageControl& pages, int rowWidth) {
    QTabBar& bar = *pages.tabBar();
    auto* style = new TabRowStyle(bar.style()->name(), rowWidth);
    style->setParent(&pages);  // outlives the tab bar, which it styles
    bar.setStyle(style);
}

int TabRowWidth(const PageControl& pages, int padding) {
    const QTabBar& bar = *pages.tabBar();
    int width = 0;
    for (int i = 0; i < bar.count(); ++i) {
        // Uses the same measure as TabRowStyle, so the result compares directly with a rowWidth
        // given to FitTabsTo.
        if (bar.isTabVisible(i)) width += bar.fontMetrics().size(Qt::TextShowMnemonic, bar.tabText(i)).width() + padding;
    }
    return width;
}

void ElideAndWidenList(ComboBox& box, const std::vector<std::string>& items) {
    auto* style = new ElidingComboStyle(box.style()->name());
    // Parented to the box's parent when it has one, otherwise to the box, so the style is deleted
    // with them.
    style->setParent(box.parentWidget() != nullptr ? static_cast<QObject*>(box.parentWidget()) : &box);
    box.setStyle(style);

    QAbstractItemView& list = *box.view();
    const QFontMetrics metrics(list.font());
    int longest = 0;
    // Widths come from the list's font, which is the one the open list draws in.
    for (const std::string& item : items) longest = std::max(longest, metrics.horizontalAdvance(ToQString(item)));
    // An item's text has a margin on either side; a long list adds a scroll bar.
    const QStyle& listStyle = *list.style();
    const int textMargins = 2 * (listStyle.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
    const int scrollBar = listStyle.pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
    // The list is made wide enough for the longest text, both margins, a scroll bar and the frame
    // on each side. For example, with longest 200, focus margin 2, scroll bar 16 and frame 1, the
    // width is 200 + 6 + 16 + 2 = 224.
    list.setMinimumWidth(longest + textMargins + scrollBar + 2 * list.frameWidth());
}

}  // namespace ui
