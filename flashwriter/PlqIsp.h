#pragma once
// The ISP protocol of the PLQ830M and PLQ840M over the bit-level master:
// entering and leaving ISP mode, erasing all or a range of 128-byte pages,
// programming 256-byte pages (one image, or two banks on the PLQ840M),
// reading a page back, and the whole program action with the chip's CRC.
//
// Addresses come from security.cod: A (entry 0) for data, A OR 2 for
// commands, E (entry 2) for the entry write of codes 2 to L (entry 1 gives
// L, 1 to 4). Every write clears bit 0 of its address byte.
//
// Outcomes go to the window's two status lines, black or red; the "quit isp
// mode" option and the H/W CRC box are callbacks of the window.
//
// A transfer whose acknowledges could not be read (a port read failed) is
// no answer of the chip: the step stops there, nothing of the command is
// sent after it, and it is never taken as a refusal that means success
// (a quit that left ISP mode, a page erased). A CRC that was not read shows
// no value.
//
// An action whose claim of the port was refused (another program holds it)
// sent nothing: it ends at that transfer, leaves the chip, IspActive and
// the last quit as they were and writes no status text, as the port's own
// notice tells the user what happened.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {
class Clock;
}

namespace flashwriter {

struct FlashPen;
class Tongxun;

enum class StatusLine { Mode, Operation };  // Label2, Label3
enum class TextColour { Keep, Black, Red };

class PlqStatus {
public:
    virtual ~PlqStatus() = default;
    virtual void Show(StatusLine line, const std::string& text, TextColour colour) = 0;
    // Redraws the line at once, so the user sees it while the bus works.
    virtual void Repaint(StatusLine line) = 0;
};

struct PlqWindowHooks {
    // Selects (true) or deselects the "quit isp mode" option button.
    std::function<void(bool)> setQuitOption;
    // Shows the chip's CRC in the H/W CRC box; nothing when it was not read.
    std::function<void(std::optional<int32_t>)> showHwCrc;
};

class PlqIsp {
public:
    static constexpr int kChip830 = 0;
    static constexpr int kChip840 = 1;
    static constexpr const char* kEnterLinkFailed = "go to isp: link failed";
    static constexpr const char* kQuitLinkFailed = "quit isp: link failed";
    static constexpr const char* kQuitRefused = "isp mode is not out";

    // What a quit did: the chip left ISP mode (it refused the command's
    // last byte), it stayed (it acknowledged it), or nobody knows: the link
    // failed, or a chip known to be in ISP mode did not answer at all.
    // NotSent: the port's claim was refused, so no quit went out.
    enum class Quit { Out, Stayed, LinkFailed, NotSent };

    PlqIsp(FlashPen& pen, Tongxun& tongxun, platform::Clock& clock, PlqStatus& status, PlqWindowHooks hooks);

    bool enter_isp();
    // A quit whose link failed keeps IspActive and deselects the option,
    // as one the chip stayed in ISP mode for; one not sent deselects it too.
    Quit quit_isp();
    // What the last quit sent since the last entry gave; nothing when none was sent.
    std::optional<Quit> LastQuit() const { return lastQuit_; }
    bool erase_all();
    // The acknowledge of the last data write, which means failure here;
    // false when no page was erased, a page command was not acknowledged or
    // a transfer was lost (those two say "page erase fail" too).
    bool erase_pages(int32_t startAddress, int32_t endAddress);
    void program_code(int32_t highest);
    // False when a page command was not acknowledged or a page's transfer
    // was lost: bank 0 ended there.
    bool program_bank0(int32_t highest);
    void program_bank1(int32_t highest);
    // Reads page p into IspRecvBuf 0 to 255; false when the command or the
    // read was not acknowledged (the buffer is then kept).
    bool read_page(int32_t page);
    // The whole program action. An erase all that fails ends it there: no
    // page goes over flash that was not erased, no CRC is judged, and the
    // chip stays in ISP mode, as the mode line shows. A PLQ840M bank 0 that
    // fails ends the programming as a failed one (no bank 1).
    void program_chip();

private:
    enum class PageLoop { Code, Bank0, Bank1 };
    // The action's claim of the port was refused: nothing of it was sent.
    bool Refused() const;
    int Address() const;
    int CommandAddress() const;
    bool WriteCommand(int code, int argument);
    bool WriteData(int count);
    // The chip answers a quit, and the data of a page erase, by refusing
    // their last byte: whether the last write of count bytes after its
    // address was refused there and nowhere before (a board that fell
    // silent refuses the address already) and its acknowledges were read.
    bool RefusedAtItsLastByte(int count) const;
    // The page loop of the three programming procedures; false when a page
    // command was not acknowledged or a page's transfer was lost.
    bool ProgramPages(PageLoop kind, int32_t highest, bool& lastData);
    void FinishProgramming(bool ok);
    void ShowProgress(PageLoop kind, int q);
    void Line(StatusLine line, const std::string& text, TextColour colour, bool repaint = false);

    FlashPen& pen_;
    Tongxun& tongxun_;
    platform::Clock& clock_;
    PlqStatus& status_;
    PlqWindowHooks hooks_;
    std::optional<Quit> lastQuit_;
};

}  // namespace flashwriter
