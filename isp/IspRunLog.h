#pragma once
// The run log as an ISP window shows it: a read-only memo that shows an
// IspLog's lines as they change, in the run colour until the run fails (red)
// or a read-back matched (blue), and the log's notices told to the user the
// moment they come: a hint in the "Err message" window, a message in a
// message box.

#include <optional>
#include <string>
#include <vector>

#include "isp/protocol/IspLog.h"
#include "ui/Colors.h"

namespace ui {
class Memo;
}  // namespace ui

namespace vex {

class Notices;

// Tells the user every notice of log through notices from now on.
void ShowIspNotices(IspLog& log, Notices& notices);

class IspRunLog {
public:
    // The colour of a run's log text until a failure turns it red.
    static constexpr ui::BgrColor kRunColor = ui::Bgr(0, 102, 204);

    // Shows the log in the memo, and its notices, from now on.
    IspRunLog(ui::Memo& memo, IspLog& log, Notices& notices);

    ui::BgrColor TextColor() const;
    const std::vector<std::string>& Lines() const { return log_.Lines(); }

private:
    void Show();

    ui::Memo& memo_;
    IspLog& log_;
    std::optional<ui::BgrColor> shownColor_;
};

}  // namespace vex
