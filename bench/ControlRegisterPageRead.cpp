// The Control Register page's read of one whole register page into the page
// image and the grid, over the printer port, DDCCI, USB or RS-232.

#include <array>

#include "bench/BenchState.h"
#include "bench/ControlRegisterPage.h"
#include "context/BoardAccess.h"
#include "device/RegisterBench.h"
#include "link/HexText.h"

namespace vex {

void ControlRegisterPage::ShowPageImageRow(int row) {
    const auto& image = bench_.PageImage;
    for (int c = 0; c < 16; ++c) sgCR->SetCells(c + 1, row + 1, HexByte(image[static_cast<size_t>(row * 16 + c)]));
}

void ControlRegisterPage::ShowPageImage() {
    for (int r = 0; r < 16; ++r) ShowPageImageRow(r);
}

bool ControlRegisterPage::RegReadPage(uint8_t page) {
    std::array<uint8_t, 256>& image = bench_.PageImage;

    // The status repaints before the bus is taken: no window event may be
    // handled while the page read holds the bus.
    lbStatus->SetCaption(kStatusReading);
    board_.ProcessMessages();

    const PageReadResult read = ReadRegisterPage(
        board_.link, page, image, [this](int row) { ShowPageImageRow(row); },
        [this, &image] {
            bench_.PageShadow = image;
            if (Timinginfo->Checked()) {
                const int input = image[0x49] & 0x03;
                if (input != 3) ComboBox4->SetItemIndex(input);
            }
            ShowPageImage();
            if (LooksLikeDeadBus(image)) {
                board_.models.TypeLock[1] = 0;
            } else if (Timinginfo->Checked()) {
                ShowTimingInfo();
            }
        });
    // Marks follow the new image (and the previous one a Read kept), also
    // on cells whose text stayed the same: they all repaint.
    sgCR->viewport()->update();
    lbStatus->SetCaption(read.ok ? kStatusDone : kStatusFailed);
    return read.ok;
}

}  // namespace vex
