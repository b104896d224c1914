/*
 * Runs ISP on a PLQ chip over the IIC port through Tongxun: entering with the security code,
 * erasing, programming, reading pages and quitting. Each public step holds an IicPort::Operation
 * for its whole length. When the port refuses that operation, the step stops and mostly shows
 * nothing. Commands are two bytes sent to the command address, and data goes to the base address
 * from IspSendBuf. Results appear on the Mode and Operation status lines, and the window's hooks
 * receive the quit outcome and the hardware CRC. program_chip chains the steps: erase, a settle
 * wait, the lead byte, page programming, the CRC read and quit, and then the CRC verdict.
 */
#include "flashwriter/PlqIsp.h"

#include <algorithm>

#include "flashwriter/FlashPen.h"
#include "flashwriter/HexText.h"
#include "flashwriter/Tongxun.h"
#include "platform/AsciiText.h"
#include "platform/Clock.h"
#include "probe/port/IicDelay.h"
#include "probe/port/IicPort.h"

namespace flashwriter {

namespace {

constexpr int kQuit = 0x48;
constexpr int kEraseAll = 0x68;
constexpr int kPageErase = 0x30;
constexpr int kProgramBank0 = 0xA0;
constexpr int kProgramBank1 = 0xA1;
constexpr int kPageRead = 0x00;
constexpr int kLead = 0xD0;
constexpr int kErasePageSize = 128;
constexpr int kPageSize = 256;
constexpr int kLastPage = 255;
constexpr int kEraseAllDelays = 101;
constexpr int kPageEraseDelays = 501;
constexpr uint32_t kBlankSettleMs = 1000;

// Half of q in the same form: " 7.5" for 15.
std::string BasicStrHalf(int q) { return platform::SignPlaceText(q / 2) + (q % 2 != 0 ? ".5" : ""); }

// Rounds toward minus infinity: FloorDiv(300, 128) is 2 and FloorDiv(-1, 128) is -1, so a negative
// highest address yields no pages.
int FloorDiv(int32_t value, int32_t by) { return value >= 0 ? value / by : -((-value + by - 1) / by); }

}  // namespace

PlqIsp::PlqIsp(FlashPen& pen, Tongxun& tongxun, platform::Clock& clock, PlqStatus& status, PlqWindowHooks hooks)
    : pen_(pen), tongxun_(tongxun), clock_(clock), status_(status), hooks_(std::move(hooks)) {}

// The device address is the low byte of the first security code. The command address sets bit 1 of
// it, so 0x50 becomes 0x52.
int PlqIsp::Address() const { return pen_.SecurityCode[0] & 0xFF; }

int PlqIsp::CommandAddress() const { return Address() | 2; }

// The status line is repainted only on request; the long page loops ask for it so progress shows
// while they run.
void PlqIsp::Line(StatusLine line, const std::string& text, TextColour colour, bool repaint) {
    status_.Show(line, text, colour);
    if (repaint) status_.Repaint(line);
}

bool PlqIsp::WriteCommand(int code, int argument) {
    pen_.IspSendBuf[0] = static_cast<uint8_t>(code);
    pen_.IspSendBuf[1] = static_cast<uint8_t>(argument);
    return tongxun_.IicWriteBlock(CommandAddress(), 2, true);
}

bool PlqIsp::WriteData(int count) { return tongxun_.IicWriteBlock(Address(), count, true); }

bool PlqIsp::Refused() const { return tongxun_.Port().OperationRefused(); }

// True only when the acknowledge was read and the refusal fell at position count. Callers treat
// that as the chip declining the final byte of a write.
bool PlqIsp::RefusedAtItsLastByte(int count) const {
    return !tongxun_.LastTransferLost() && tongxun_.LastRefusedByte() == count;
}

bool PlqIsp::enter_isp() {
    const probe::IicPort::Operation operation(tongxun_.Port());
    // An active ISP session is reported in black and nothing is sent.
    if (pen_.IspActive) {
        Line(StatusLine::Mode, "isp mode is already exist", TextColour::Black);
        return false;
    }
    const int codes = pen_.SecurityCode[1];
    bool acknowledged = false;
    // Only a write sent can be lost: a count out of range sends nothing.
    bool lost = false;
    // SecurityCode[1] gives how many codes there are. codes - 1 bytes, taken from SecurityCode[3]
    // on, go to the address in SecurityCode[2]. For example, 3 sends SecurityCode[3] and [4], and
    // 1 sends an address with no data.
    if (codes >= 1 && codes <= 4) {
        for (int i = 0; i < codes - 1; ++i)
            pen_.IspSendBuf[static_cast<size_t>(i)] = static_cast<uint8_t>(pen_.SecurityCode[static_cast<size_t>(3 + i)]);
        acknowledged = tongxun_.IicWriteBlock(pen_.SecurityCode[2] & 0xFF, codes - 1, true);
        // A refused operation changes neither IspActive nor the status lines.
        if (Refused()) return false;
        lost = !acknowledged && tongxun_.LastTransferLost();
    }
    pen_.IspActive = acknowledged;
    // A new session clears the record of how the last quit went.
    if (acknowledged) lastQuit_.reset();
    if (lost) {
        Line(StatusLine::Mode, kEnterLinkFailed, TextColour::Red);
    } else if (acknowledged) {
        Line(StatusLine::Mode, "isp mode is exist", TextColour::Black);
    } else {
        Line(StatusLine::Mode, "isp mode is no exist", TextColour::Red);
    }
    return acknowledged;
}

PlqIsp::Quit PlqIsp::quit_isp() {
    const probe::IicPort::Operation operation(tongxun_.Port());
    const bool acknowledged = WriteCommand(kQuit, 0x00);
    if (Refused()) {
        // The chip is as it was; the option shows no quit taken.
        if (hooks_.setQuitOption) hooks_.setQuitOption(false);
        return Quit::NotSent;
    }
    // Out: the chip took the command and refused its 0x00, or, not known to
    // be in ISP mode, did not answer at its command address, as no chip
    // outside ISP mode does. A chip in ISP mode that did not answer at all
    // (a board that fell silent) may still be in it.
    const bool out = !acknowledged && (RefusedAtItsLastByte(2) || (!pen_.IspActive && !tongxun_.LastTransferLost() &&
                                                                   tongxun_.LastRefusedByte() == 0));
    // A lost quit leaves IspActive as it was.
    if (!acknowledged && !out) {
        lastQuit_ = Quit::LinkFailed;
        Line(StatusLine::Mode, kQuitLinkFailed, TextColour::Red);
        if (hooks_.setQuitOption) hooks_.setQuitOption(false);
        return Quit::LinkFailed;
    }
    if (acknowledged) {
        lastQuit_ = Quit::Stayed;
        Line(StatusLine::Mode, kQuitRefused, TextColour::Red);
        if (hooks_.setQuitOption) hooks_.setQuitOption(false);
        return Quit::Stayed;
    }
    lastQuit_ = Quit::Out;
    // Only this outcome clears IspActive.
    pen_.IspActive = false;
    Line(StatusLine::Mode, "isp mode is out", TextColour::Black);
    if (hooks_.setQuitOption) hooks_.setQuitOption(true);
    return Quit::Out;
}

bool PlqIsp::erase_all() {
    const probe::IicPort::Operation operation(tongxun_.Port());
    // The command's acknowledge is not looked at, but one that was lost or
    // not sent gets no data write after it.
    if (!WriteCommand(kEraseAll, 0x00) && (Refused() || tongxun_.LastTransferLost())) return false;
    pen_.IspSendBuf[0] = 0x00;
    pen_.IspSendBuf[1] = 0x00;
    const bool acknowledged = WriteData(2);
    // The delays run even when the data write was not acknowledged.
    for (int i = 0; i < kEraseAllDelays; ++i) tongxun_.Timing().Delay();
    return acknowledged;
}

bool PlqIsp::erase_pages(int32_t startAddress, int32_t endAddress) {
    const probe::IicPort::Operation operation(tongxun_.Port());
    // An end of 0 means the whole range. Since erase pages are 128 bytes and the page field stops
    // at 255, that range ends at page 255, i.e. addresses 0..0x7FFF.
    if (endAddress == 0) endAddress = 0xFFFF;
    // The page field is one byte: pages past 255 are out of its reach.
    const int first = std::max(0, FloorDiv(startAddress, kErasePageSize));
    const int last = std::min(kLastPage, FloorDiv(endAddress, kErasePageSize));
    // lastAck keeps only the final page's data-write result. When the start lies past page 255, no
    // page is sent and "page erase ok" is shown.
    bool lastAck = false;
    for (int page = first; page <= last; ++page) {
        if (!WriteCommand(kPageErase, page)) {
            if (!Refused()) Line(StatusLine::Operation, "page erase fail", TextColour::Red);
            return false;
        }
        pen_.IspSendBuf[0] = 0x00;
        pen_.IspSendBuf[1] = 0x00;
        // The chip does not acknowledge the last byte of the data of a page
        // it erases; a write refused before it (by a board that fell
        // silent) or whose acknowledge could not be read is no such refusal.
        lastAck = WriteData(2);
        if (!lastAck && !RefusedAtItsLastByte(2)) {
            Line(StatusLine::Operation, "page erase fail", TextColour::Red);
            return false;
        }
        for (int i = 0; i < kPageEraseDelays; ++i) tongxun_.Timing().Delay();
    }
    // A final page whose last data byte was acknowledged is shown as a failure, since the chip is
    // expected to decline that byte.
    if (lastAck) {
        Line(StatusLine::Operation, "page erase fail", TextColour::Red);
    } else {
        Line(StatusLine::Operation, "page erase ok", TextColour::Black);
    }
    return lastAck;
}

void PlqIsp::ShowProgress(PageLoop kind, int q) {
    std::string value;
    // Two banks share one 0..100 bar: bank 0 shows q/2 (0..50) and bank 1 shows (q+100)/2
    // (50..100). For example, q=30 shows 65 for bank 1.
    switch (kind) {
        case PageLoop::Code:
            value = platform::SignPlaceText(q);
            break;
        case PageLoop::Bank0:
            value = BasicStrHalf(q);
            break;
        case PageLoop::Bank1:
            value = BasicStrHalf(q + 100);
            break;
    }
    Line(StatusLine::Operation, "finish  " + value + "%", TextColour::Keep, true);
}

bool PlqIsp::ProgramPages(PageLoop kind, int32_t highest, bool& lastData) {
    const firmware::BankImage& image =
        kind == PageLoop::Code ? pen_.ImageBuf : (kind == PageLoop::Bank0 ? pen_.Bank0Buf : pen_.Bank1Buf);
    const int command = kind == PageLoop::Bank1 ? kProgramBank1 : kProgramBank0;
    // A highest address of 0x12FF gives pages 0..18. A highest of -1 gives no pages, and lastData
    // stays false.
    const int lastPage = std::min(kLastPage, FloorDiv(highest, kPageSize));
    int k = 0;
    lastData = false;
    for (int page = 0; page <= lastPage; ++page) {
        if (!WriteCommand(command, page)) return false;
        // Byte 0 of each data write is 0x00, and the page's bytes follow from index 1, so gathered
        // + 1 bytes are sent.
        pen_.IspSendBuf[0] = 0x00;
        int gathered = 0;
        for (int i = 0; i < kPageSize; ++i) {
            const int32_t a = page * kPageSize + i;
            // The last page may be partial; "finish" is shown when the highest address is passed.
            if (a > highest) {
                Line(StatusLine::Operation, "finish", TextColour::Keep, true);
                break;
            }
            // q is the percent of the highest address reached: with highest 999, address 500 gives
            // 50. A highest of 0 or less counts as 100.
            const int q = highest <= 0 ? 100 : static_cast<int>(int64_t{a} * 100 / highest);
            // Progress shows only when q equals the next multiple of 10 exactly. For example, with
            // highest 7, q goes 0, 14, 28 and never equals 10, so only 0% is shown.
            if (q == 10 * k) {
                ShowProgress(kind, q);
                ++k;
            }
            pen_.IspSendBuf[static_cast<size_t>(i + 1)] = image.Data[static_cast<size_t>(a)];
            ++gathered;
        }
        lastData = WriteData(gathered + 1);
        // Only a lost write stops the loop. A data write that was refused but not lost goes on to
        // the next page.
        if (!lastData && tongxun_.LastTransferLost()) return false;
    }
    return true;
}

void PlqIsp::FinishProgramming(bool ok) {
    if (ok) {
        Line(StatusLine::Operation, "programcode ok", TextColour::Black, true);
    } else {
        Line(StatusLine::Operation, "programcode fail", TextColour::Red, true);
    }
    // The hardware CRC is read and the ISP quit is attempted whether or not programming succeeded.
    const bool crcRead = tongxun_.ReadHwCrc();
    if (hooks_.showHwCrc) hooks_.showHwCrc(crcRead ? std::optional<int32_t>(pen_.HwCrc) : std::nullopt);
    quit_isp();
}

void PlqIsp::program_code(int32_t highest) {
    bool lastData = false;
    // The code image counts as written only when every page was sent and the last page's data was
    // acknowledged.
    const bool pagesSent = ProgramPages(PageLoop::Code, highest, lastData);
    FinishProgramming(pagesSent && lastData);
}

bool PlqIsp::program_bank0(int32_t highest) {
    bool lastData = false;
    // Bank 0 succeeds when its pages were sent; its last acknowledge is not looked at.
    return ProgramPages(PageLoop::Bank0, highest, lastData);
}

void PlqIsp::program_bank1(int32_t highest) {
    bool lastData = false;
    const bool pagesSent = ProgramPages(PageLoop::Bank1, highest, lastData);
    FinishProgramming(pagesSent && lastData);
}

bool PlqIsp::read_page(int32_t page) {
    const probe::IicPort::Operation operation(tongxun_.Port());
    bool ok = WriteCommand(kPageRead, page);
    if (ok) {
        pen_.IspSendBuf[0] = 0x00;
        // The command address gets the page-read command with the page number. Then one 0x00 byte
        // goes to the data address, and 256 bytes are read back.
        ok = tongxun_.IicWriteRead(Address(), 1, kPageSize);
    }
    // A refused port operation shows no failure line.
    if (!ok && !Refused()) Line(StatusLine::Operation, "Page Read fail", TextColour::Red);
    return ok;
}

void PlqIsp::program_chip() {
    const probe::IicPort::Operation operation(tongxun_.Port());
    // Both status lines are cleared before the new run writes to them.
    Line(StatusLine::Mode, "", TextColour::Keep);
    Line(StatusLine::Operation, "", TextColour::Keep);
    if (!pen_.IspActive) {
        Line(StatusLine::Mode, "program:isp mode is not exist", TextColour::Red, true);
        return;
    }
    Line(StatusLine::Mode, "program:isp mode is exist", TextColour::Black, true);
    // Pages programmed over flash not erased would AND the image into the
    // old bytes, and a CRC verdict would judge that mix.
    if (!erase_all()) {
        if (!Refused()) Line(StatusLine::Operation, "Blank fail", TextColour::Red, true);
        return;
    }
    Line(StatusLine::Operation, "Blank ok", TextColour::Black, true);
    const uint32_t start = clock_.TickCount();
    // The wait lasts until 1000 ms have passed by the tick difference, each time sleeping only the
    // remainder. The unsigned subtraction stays correct when the tick counter wraps.
    for (uint32_t waited = 0; waited < kBlankSettleMs; waited = clock_.TickCount() - start) clock_.Sleep(kBlankSettleMs - waited);
    pen_.IspSendBuf[0] = static_cast<uint8_t>(kLead);
    // The acknowledge of the lead byte is not looked at.
    tongxun_.IicWriteBlock(CommandAddress(), 1, true);
    // The PLQ830M writes ImageBuf up to ImageMax. Other chips write the two banks.
    if (pen_.ChipSelect == kChip830) {
        program_code(pen_.ImageMax);
    } else {
        // Bank 1 is not programmed behind a bank 0 that failed.
        if (program_bank0(pen_.Bank0Max)) {
            program_bank1(pen_.Bank1Max);
        } else {
            FinishProgramming(false);
        }
    }
    // The verdict comes after FinishProgramming has read the hardware CRC and tried to quit ISP.
    if (tongxun_.CrcMatch()) {
        Line(StatusLine::Operation, "Write Ok", TextColour::Black);
    } else {
        Line(StatusLine::Operation, "CRC Error", TextColour::Red);
    }
    // The hardware CRC is cleared and marked unanswered, so a later check cannot use this run's
    // value.
    pen_.HwCrc = 0;
    pen_.HwCrcAnswered = false;
}

}  // namespace flashwriter
