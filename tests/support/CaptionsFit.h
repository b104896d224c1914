#pragma once
// Layout checks in the font in use: every visible control's caption fits
// its control, and radio items are not squeezed below their circle or text.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <string>

#include "ui/Form.h"
#include "ui/Panel.h"

namespace testing_support {

// The width a control's text needs, 0 for controls without one.
inline int NeededWidth(const QWidget& widget) {
    if (const auto* button = qobject_cast<const QRadioButton*>(&widget)) return button->sizeHint().width();
    if (const auto* box = qobject_cast<const QCheckBox*>(&widget)) return box->sizeHint().width();
    if (const auto* label = qobject_cast<const QLabel*>(&widget)) {
        return label->text().isEmpty() ? 0 : label->sizeHint().width();
    }
    if (const auto* button = qobject_cast<const QPushButton*>(&widget)) {
        if (button->text().isEmpty()) return 0;
        const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
        return button->fontMetrics().size(Qt::TextShowMnemonic, button->text()).width() + 2 * margin;
    }
    if (const auto* panel = dynamic_cast<const ui::Panel*>(&widget)) {
        if (panel->Caption().empty()) return 0;
        return panel->fontMetrics().size(Qt::TextShowMnemonic, QString::fromStdString(panel->Caption())).width() +
               2 * panel->BevelWidth() + 4;
    }
    if (const auto* group = qobject_cast<const QGroupBox*>(&widget)) {
        return group->title().isEmpty() ? 0 : group->fontMetrics().size(Qt::TextShowMnemonic, group->title()).width();
    }
    return 0;
}

inline void ExpectCaptionsFit(QWidget& window, const std::string& name) {
    // Controls on pages not shown yet are laid out when shown.
    for (QLayout* layout : window.findChildren<QLayout*>()) layout->activate();
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        widget->ensurePolished();
        const int needed = NeededWidth(*widget);
        if (needed == 0 || widget->isHidden()) continue;
        SCOPED_TRACE(name + ": " + widget->metaObject()->className() + " " +
                     widget->property("text").toString().toStdString());
        EXPECT_GE(widget->width(), needed);
        if (qobject_cast<QRadioButton*>(widget)) {
            const int circle = widget->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorHeight, nullptr, widget);
            EXPECT_GE(widget->height(), std::max(circle, widget->fontMetrics().height()));
        }
    }
}

// Every window of the program that exists now.
inline void ExpectEveryFormsCaptionsFit() {
    int forms = 0;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (dynamic_cast<ui::Form*>(top) == nullptr) continue;
        ++forms;
        ExpectCaptionsFit(*top, top->windowTitle().toStdString());
    }
    EXPECT_GT(forms, 0);
}

}  // namespace testing_support
