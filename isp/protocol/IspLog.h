#pragma once
// The run log of an ISP run, without widgets: a fixed number of lines and
// the running line index. A text replaces the line at the index; a progress
// text rewrites its line in place; a text for a line past the last is
// dropped. Its tone tells how the run went so far. Beside the lines it
// carries what the user is to be told at the moment it happens (a notice).
// The window's view (IspRunLog) listens and shows every change at once.

#include <functional>
#include <string>
#include <vector>

namespace vex {

// What a run or a load tells the user beside its lines: a failure in one
// line in the "Err message" window, or a message box (a file that cannot be
// read or taken, a load that the run needs).
struct IspNotice {
    enum class Kind { Hint, Message };
    Kind kind;
    std::string text;
};

class IspLog {
public:
    // Running until a failure; Confirmed after a read-back that matched.
    enum class Tone { Running, Failed, Confirmed };
    // Called after each change with the line that changed, -1 for every
    // line or the tone.
    using Listener = std::function<void(int line)>;
    // Called with each notice as it is told.
    using NoticeListener = std::function<void(const IspNotice& notice)>;

    explicit IspLog(int lineCount);

    // Line 0, every line blank, Running.
    void Begin();
    // Every line blank; the index stays.
    void Clear();
    // Replaces the current line and moves to the next.
    void Put(const std::string& text);
    // Replaces the current line and stays on it.
    void Rewrite(const std::string& text);
    void Advance(int lines = 1) { line_ += lines; }
    int Line() const { return line_; }
    void SetLine(int line) { line_ = line; }

    Tone CurrentTone() const { return tone_; }
    void SetTone(Tone tone);

    int LineCount() const { return static_cast<int>(lines_.size()); }
    const std::vector<std::string>& Lines() const { return lines_; }

    void Listen(Listener listener) { listener_ = std::move(listener); }

    // Tells the user text now: in the "Err message" window (Hint) or in a
    // message box (Message).
    void Hint(const std::string& text) { Tell({IspNotice::Kind::Hint, text}); }
    void Message(const std::string& text) { Tell({IspNotice::Kind::Message, text}); }
    void ListenForNotices(NoticeListener listener) { noticeListener_ = std::move(listener); }

    // While one is alive, notices wait and are told in order when the last
    // one ends: a run keeps the printer port from the other programs, so
    // what it tells comes after it lets the port go, not in a box that
    // waits for the user while it holds the port.
    class HeldNotices {
    public:
        explicit HeldNotices(IspLog& log) : log_(log) { ++log_.held_; }
        ~HeldNotices() { log_.EndHold(); }
        HeldNotices(const HeldNotices&) = delete;
        HeldNotices& operator=(const HeldNotices&) = delete;

    private:
        IspLog& log_;
    };

private:
    void Changed(int line);
    void Tell(const IspNotice& notice);
    void EndHold();

    std::vector<std::string> lines_;
    int line_ = 0;
    Tone tone_ = Tone::Running;
    Listener listener_;
    NoticeListener noticeListener_;
    int held_ = 0;
    std::vector<IspNotice> waiting_;
};

}  // namespace vex
