#pragma once
// The PLQ ISP window's page box: a multi-line text box that keeps its text
// exactly as set (lines end in CR LF) and shows each key pressed in it to
// OnKeyDown first; a key the handler clears goes no further.

#include <string>

#include "ui/Keys.h"
#include "ui/Memo.h"

namespace flashpen {

class PageBox : public ui::Memo {
public:
    using ui::Memo::Memo;

    const std::string& PageText() const { return text_; }
    void SetPageText(const std::string& text);

    ui::KeyDownHandler OnKeyDown;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::string text_;
};

}  // namespace flashpen
