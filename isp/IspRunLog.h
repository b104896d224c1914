#pragma once
// The run log of an ISP window: a read-only memo of a fixed number of lines.
// Each text replaces the line at the running line index; a progress text
// rewrites its line in place; a text for a line past the last is dropped.
// A run starts at line 0 with every line blank.

#include <string>
#include <vector>

#include "ui/Colors.h"

namespace ui {
class Memo;
}  // namespace ui

namespace vex {

class IspRunLog {
public:
    // The colour of a run's log text until a failure turns it red.
    static constexpr ui::BgrColor kRunColor = ui::Bgr(0, 102, 204);

    // Fills the memo with lineCount blank lines.
    IspRunLog(ui::Memo& memo, int lineCount);

    // Line 0, every line blank, the run colour.
    void Begin();
    // Replaces the current line and moves to the next.
    void Put(const std::string& text);
    // Replaces the current line and stays on it.
    void Rewrite(const std::string& text);
    void Advance(int lines = 1) { line_ += lines; }
    int Line() const { return line_; }
    void SetLine(int line) { line_ = line; }

    ui::BgrColor TextColor() const { return color_; }
    void SetTextColor(ui::BgrColor color);

    int LineCount() const { return static_cast<int>(lines_.size()); }
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    void Show();

    ui::Memo& memo_;
    std::vector<std::string> lines_;
    int line_ = 0;
    ui::BgrColor color_ = kRunColor;
};

}  // namespace vex
