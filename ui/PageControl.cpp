/*
 * Keeps the active page index separate from the tab Qt shows, so that only a user's tab pick runs
 * OnChanging and OnChange. Every change the code makes runs under ScopedFlag on settingPage_,
 * directly or through ShowPage. TabChanged ignores currentChanged while that flag is set. TabSheet
 * reaches into its PageControl as a friend to set tab text, visibility and enabled state, and then
 * puts Qt back on activeIndex_.
 */
#include "ui/PageControl.h"

#include "ui/ScopedFlag.h"
#include "ui/Text.h"

namespace ui {

void TabSheet::SetCaption(const std::string& caption) {
    caption_ = caption;
    CaptionChanged(WithoutMnemonic(ToQString(caption)));
    // The tab text gets the caption as given, while CaptionChanged gets it without the mnemonic.
    if (pageControl_) pageControl_->setTabText(PageIndex(), ToQString(caption));
}

int TabSheet::PageIndex() const { return pageControl_ ? pageControl_->indexOf(this) : -1; }

bool TabSheet::TabVisible() const { return pageControl_ ? pageControl_->isTabVisible(PageIndex()) : true; }

void TabSheet::SetTabVisible(bool visible) {
    if (!pageControl_) return;
    ScopedFlag setting(pageControl_->settingPage_);
    pageControl_->setTabVisible(PageIndex(), visible);
    // Hiding the active page's tab may make Qt show another page; the active
    // page stays what the code set.
    pageControl_->ShowPage(pageControl_->activeIndex_);
}

bool TabSheet::TabEnabled() const { return pageControl_ ? pageControl_->isTabEnabled(PageIndex()) : true; }

void TabSheet::SetTabEnabled(bool enabled) {
    if (!pageControl_) return;
    ScopedFlag setting(pageControl_->settingPage_);
    pageControl_->setTabEnabled(PageIndex(), enabled);
    // Disabling the current tab may also move Qt's current tab; ShowPage puts it back on
    // activeIndex_.
    pageControl_->ShowPage(pageControl_->activeIndex_);
}

PageControl::PageControl(QWidget* parent) : Control<QTabWidget>(parent) {
    connect(this, &QTabWidget::currentChanged, this, [this](int index) { TabChanged(index); });
}

void PageControl::AddPage(TabSheet* page) {
    ScopedFlag setting(settingPage_);
    page->pageControl_ = this;
    addTab(page, ToQString(page->caption_));
    // The first page added becomes active at whatever index Qt made current; later pages leave
    // activeIndex_ alone.
    if (activeIndex_ < 0) activeIndex_ = currentIndex();
}

// widget() gives null past the last page, and dynamic_cast gives null for a page that is not a
// TabSheet.
TabSheet* PageControl::Page(int index) const { return index >= 0 ? dynamic_cast<TabSheet*>(widget(index)) : nullptr; }

void PageControl::SetActivePageIndex(int index) {
    if (index < 0 || index >= count()) return;
    activeIndex_ = index;
    ShowPage(index);
}

void PageControl::SetActivePage(TabSheet* page) { SetActivePageIndex(indexOf(page)); }

void PageControl::ShowPage(int index) {
    ScopedFlag setting(settingPage_);
    setCurrentIndex(index);
}

void PageControl::TabChanged(int index) {
    // Echoes of changes made by the code, and picking the tab that is already active, run no
    // handler.
    if (settingPage_ || index == activeIndex_) return;
    if (OnChanging) {
        bool allowChange = true;
        // allowChange starts true; the handler sets it false to refuse, and then Qt is put back on
        // the old page and OnChange does not run.
        OnChanging(allowChange);
        if (!allowChange) {
            ShowPage(activeIndex_);
            return;
        }
    }
    // activeIndex_ is updated before OnChange, so the handler sees the new ActivePageIndex.
    activeIndex_ = index;
    if (OnChange) OnChange();
}

}  // namespace ui
