// The Control Register page's read of one whole register page into the page
// image and the grid, over the printer port, DDCCI, USB or RS-232.

#include <array>
#include <mutex>

#include "bench/ControlRegisterPage.h"
#include "bench/RegisterGrid.h"
#include "bench/StatusTexts.h"
#include "context/VexContext.h"
#include "link/HexText.h"
#include "link/ScalerModels.h"

namespace vex {

namespace {

constexpr uint8_t kReadControlRegister = 0x52;
constexpr uint8_t kReadControlBit = 0x40;
constexpr int kHaltSettle = 5;
constexpr int kPageRowReplyWait = 120;
constexpr const char* kFailed = "  Read failed";

void WritePageSelect(BoardLink& link, uint8_t page) {
    const uint8_t reg = PageSelectRegisterFor(link.ScalerType());
    if (reg != 0) link.RegWrite(reg, page);
}

// Registers 0-4 of a page read from a silent bus: all the same byte, or
// counting up by one (without a wrap from 0xFF to 0x00).
bool LooksLikeDeadBus(const std::array<uint8_t, 256>& image) {
    bool same = true;
    bool counting = true;
    for (int i = 1; i < 5; ++i) {
        same = same && image[i] == image[0];
        counting = counting && image[i] == image[i - 1] + 1;
    }
    return same || counting;
}

}  // namespace

bool ControlRegisterPage::ReadPageOverSerial() {
    BoardLink& link = app_.link;
    link.com.ComOpen();
    const bool complete = link.com.ComReadRows(Rs232Link::kScalerAddress, 16, kPageRowReplyWait,
                                               [this](int row, const ComReply& reply) {
                                                   TakeReplyRow(*sgCR, app_.bench.PageImage, row, reply);
                                               });
    link.com.ComClose();
    return complete;
}

void ControlRegisterPage::ShowPageImage() {
    const auto& image = app_.bench.PageImage;
    for (int r = 0; r < 16; ++r) {
        for (int c = 0; c < 16; ++c) sgCR->SetCells(c + 1, r + 1, HexByte(image[static_cast<size_t>(r * 16 + c)]));
    }
}

bool ControlRegisterPage::RegReadPage(uint8_t page) {
    BoardLink& link = app_.link;
    std::array<uint8_t, 256>& image = app_.bench.PageImage;

    // The status repaints before the bus is taken: no window event may be
    // handled while the page read holds the bus.
    lbStatus->SetCaption(kReadingText);
    app_.ProcessMessages();

    bool ok = true;
    {
        // One page read is one bus operation: no other thread's transfer (or
        // port close on RS-232) falls between its halt, frames and restores.
        std::lock_guard lock(link.BusMutex());
        const int commType = link.CommType();
        if (commType != kCommUsb) {
            if (commType == kCommRs232) {
                link.com.ComMcuStop();
            } else {
                link.McuStopBus();
            }
            link.pacer().BusyWait(kHaltSettle);
        }

        // Bit 6 of register 0x52 is set while the page is read. A value that
        // did not come through is never written back to the chip.
        std::array<uint8_t, 1> control{};
        const bool controlRead = link.RegRead(kReadControlRegister, 1, true, control);
        if (controlRead) link.RegWrite(kReadControlRegister, static_cast<uint8_t>(control[0] | kReadControlBit));
        ok = controlRead;
        WritePageSelect(link, page);

        if (commType == kCommRs232) {
            ok = ReadPageOverSerial() && ok;
        } else {
            const bool pageRead = link.RegReadAt(0, 256, true, image);
            ok = pageRead && ok;
            app_.bench.PageShadow = image;

            if (Timinginfo->Checked()) {
                const int input = image[0x49] & 0x03;
                if (input != 3) ComboBox4->SetItemIndex(input);
            }
            ShowPageImage();

            if (LooksLikeDeadBus(image)) {
                app_.bench.TypeLock[1] = 0;
            } else if (Timinginfo->Checked()) {
                ShowTimingInfo();
            }

            if (pageRead) link.RegWrite(kReadControlRegister, app_.bench.PageShadow[kReadControlRegister]);
            WritePageSelect(link, page);
        }
    }
    lbStatus->SetCaption(ok ? kDoneText : kFailed);
    return ok;
}

}  // namespace vex
