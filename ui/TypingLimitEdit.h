#pragma once
// An edit with focus hooks whose character limit holds for typing only: a
// text set by the code stays whole, so a two-character box can show "12D".

#include "ui/FocusHooks.h"

namespace ui {

class TypingLimitEdit : public FocusEdit {
public:
    using FocusEdit::FocusEdit;

    // 0: no limit.
    int TypingLimit() const { return typingLimit_; }
    void SetTypingLimit(int characters) { typingLimit_ = characters < 0 ? 0 : characters; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool WouldPassLimit(const QKeyEvent& key) const;

    int typingLimit_ = 0;
};

}  // namespace ui
