#pragma once
// A tool bar whose buttons are found by their tags: each button has a tag,
// a caption under its image and an enabled state; separators split the
// buttons into groups. A click on an enabled button runs OnButtonClick with
// its tag.

#include <QStyle>
#include <QToolBar>
#include <functional>
#include <string>
#include <vector>

#include "ui/Control.h"

class QToolButton;

namespace ui {

class ToolBar : public Control<QToolBar> {
public:
    explicit ToolBar(QWidget* parent = nullptr);

    // A tag used twice names the first button only.
    void AddButton(const std::string& tag, const std::string& caption, QStyle::StandardPixmap image);
    void AddSeparator();

    bool HasButton(const std::string& tag) const { return Find(tag) != nullptr; }
    // The tags in order, a separator as "|".
    std::vector<std::string> Layout() const;
    // An unknown tag reads "" and disabled, and ignores changes.
    std::string ButtonCaption(const std::string& tag) const;
    bool ButtonHasImage(const std::string& tag) const;
    bool ButtonEnabled(const std::string& tag) const;
    void SetButtonEnabled(const std::string& tag, bool enabled);
    // As the user clicks it: nothing happens on a disabled button.
    void ClickButton(const std::string& tag);

    std::function<void(const std::string& tag)> OnButtonClick;

private:
    struct Entry {
        std::string tag;  // empty: a separator
        QToolButton* button = nullptr;
    };
    QToolButton* Find(const std::string& tag) const;

    std::vector<Entry> entries_;
};

}  // namespace ui
