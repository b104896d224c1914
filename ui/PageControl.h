#pragma once
// Tabbed pages. Setting the active page from the code runs nothing; when the
// user picks another tab, OnChanging runs first (it may refuse, and then the
// page stays), then the page changes and OnChange runs. While OnChanging
// runs, ActivePageIndex is still the page being left.

#include <QTabWidget>
#include <string>

#include "ui/Control.h"

namespace ui {

class PageControl;

class TabSheet : public Control<QWidget> {
public:
    explicit TabSheet(QWidget* parent = nullptr) : Control<QWidget>(parent) {}

    std::string Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    // -1 before the sheet is added to a page control.
    int PageIndex() const;
    // Whether its tab is shown.
    bool TabVisible() const;
    void SetTabVisible(bool visible);
    // Whether the user can pick its tab.
    bool TabEnabled() const;
    void SetTabEnabled(bool enabled);

private:
    friend class PageControl;
    std::string caption_;
    PageControl* pageControl_ = nullptr;
};

class PageControl : public Control<QTabWidget> {
public:
    explicit PageControl(QWidget* parent = nullptr);

    // Takes the sheet (its caption becomes the tab's text).
    void AddPage(TabSheet* page);
    int PageCount() const { return count(); }
    TabSheet* Page(int index) const;

    int ActivePageIndex() const { return activeIndex_; }
    // An index outside the pages is ignored.
    void SetActivePageIndex(int index);
    TabSheet* ActivePage() const { return Page(activeIndex_); }
    void SetActivePage(TabSheet* page);

    std::function<void(bool& allowChange)> OnChanging;
    Handler OnChange;

private:
    friend class TabSheet;
    void ShowPage(int index);
    void TabChanged(int index);

    int activeIndex_ = -1;
    bool settingPage_ = false;
};

}  // namespace ui
