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

#include <cstdint>
#include <functional>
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
    // Shows the chip's CRC in the H/W CRC box.
    std::function<void(int32_t)> showHwCrc;
};

class PlqIsp {
public:
    static constexpr int kChip830 = 0;
    static constexpr int kChip840 = 1;

    PlqIsp(FlashPen& pen, Tongxun& tongxun, platform::Clock& clock, PlqStatus& status, PlqWindowHooks hooks);

    bool enter_isp();
    // True when the chip acknowledged the quit, which means it stayed in ISP mode.
    bool quit_isp();
    bool erase_all();
    // The acknowledge of the last data write, which means failure here;
    // false when no page was erased or a page command was not acknowledged.
    bool erase_pages(int32_t startAddress, int32_t endAddress);
    void program_code(int32_t highest);
    void program_bank0(int32_t highest);
    void program_bank1(int32_t highest);
    // Reads page p into IspRecvBuf 0 to 255; false when the command or the
    // read was not acknowledged (the buffer is then kept).
    bool read_page(int32_t page);
    void program_chip();

private:
    enum class PageLoop { Code, Bank0, Bank1 };
    int Address() const;
    int CommandAddress() const;
    bool WriteCommand(int code, int argument);
    bool WriteData(int count);
    // The page loop of the three programming procedures; false when a page
    // command was not acknowledged.
    bool ProgramPages(PageLoop kind, int32_t highest, bool& lastData);
    void FinishProgramming(bool ok);
    void ShowProgress(PageLoop kind, int q);
    void Line(StatusLine line, const std::string& text, TextColour colour, bool repaint = false);

    FlashPen& pen_;
    Tongxun& tongxun_;
    platform::Clock& clock_;
    PlqStatus& status_;
    PlqWindowHooks hooks_;
};

}  // namespace flashwriter
