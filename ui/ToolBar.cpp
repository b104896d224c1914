/*
 * Keeps entries_ in step with the bar's items. Each AddButton adds a QToolButton and an entry with
 * its tag; each AddSeparator adds an empty entry, so Layout lists both in order. Every query and
 * change by tag goes through Find, which returns the first button with that tag.
 */
#include "ui/ToolBar.h"

#include <QToolButton>

#include "ui/Text.h"
#include "ui/ToolBarButton.h"

namespace ui {

ToolBar::ToolBar(QWidget* parent) : Control<QToolBar>(parent) {
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // Names Qt's own overflow button on this bar for screen readers.
    NameToolBarExtension(*this);
}

void ToolBar::AddButton(const std::string& tag, const std::string& caption, QStyle::StandardPixmap image) {
    auto* button = new QToolButton(this);
    button->setText(ToQString(caption));
    button->setIcon(style()->standardIcon(image));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    // A click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    // The trimmed caption is read aloud, so " Open " reads "Open".
    button->setAccessibleName(ToQString(caption).trimmed());
    addWidget(button);
    // The tag is copied into the lambda and outlives the caller's string.
    connect(button, &QToolButton::clicked, this, [this, tag] {
        if (OnButtonClick) OnButtonClick(tag);
    });
    entries_.push_back({tag, button});
}

void ToolBar::AddSeparator() {
    addSeparator();
    entries_.push_back({});
}

QToolButton* ToolBar::Find(const std::string& tag) const {
    for (const Entry& entry : entries_) {
        // The null check skips separators; an empty tag matches only a button that was added with
        // one.
        if (entry.button != nullptr && entry.tag == tag) return entry.button;
    }
    return nullptr;
}

std::vector<std::string> ToolBar::Layout() const {
    std::vector<std::string> layout;
    // For example, buttons a and b, a separator, then c, give {"a", "b", "|", "c"}.
    for (const Entry& entry : entries_) layout.push_back(entry.button != nullptr ? entry.tag : "|");
    return layout;
}

std::string ToolBar::ButtonCaption(const std::string& tag) const {
    const QToolButton* button = Find(tag);
    return button != nullptr ? ToStdString(button->text()) : std::string();
}

bool ToolBar::ButtonHasImage(const std::string& tag) const {
    const QToolButton* button = Find(tag);
    return button != nullptr && !button->icon().isNull();
}

bool ToolBar::ButtonEnabled(const std::string& tag) const {
    const QToolButton* button = Find(tag);
    return button != nullptr && button->isEnabled();
}

void ToolBar::SetButtonEnabled(const std::string& tag, bool enabled) {
    if (QToolButton* button = Find(tag)) button->setEnabled(enabled);
}

void ToolBar::ClickButton(const std::string& tag) {
    QToolButton* button = Find(tag);
    // click() emits clicked, so OnButtonClick runs as for a mouse click.
    if (button != nullptr && button->isEnabled()) button->click();
}

}  // namespace ui
