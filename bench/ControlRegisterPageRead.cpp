// The Control Register page's read of one whole register page into the page
// image and the grid, over the printer port, DDCCI, USB or RS-232.

#include <array>

#include "bench/BenchState.h"
#include "bench/BitEditorWindow.h"
#include "bench/ControlRegisterPage.h"
#include "bench/RegisterGrid.h"
#include "context/BoardAccess.h"
#include "device/RegisterBench.h"

namespace vex {

bool ControlRegisterPage::RegReadPage(uint8_t page, bool* shown) {
    std::array<uint8_t, 256>& image = bench_.PageImage;

    // The status repaints before the bus is taken: no window event may be
    // handled while the page read holds the bus.
    lbStatus->SetCaption(kStatusReading);
    board_.ProcessMessages();

    bool timingRead = true;
    bool timingShown = false;
    const PageReadResult read = ReadRegisterPage(board_.bus, page, image, [this, &image, &timingRead, &timingShown] {
        bench_.PageShadow = image;
        if (Timinginfo->Checked()) {
            const int input = image[0x49] & 0x03;
            if (input != 3) ComboBox4->SetItemIndex(input);
        }
        if (!LooksLikeDeadBus(image) && Timinginfo->Checked()) {
            timingRead = ShowTimingInfo();
            timingShown = true;
        }
    });
    // A silent bus resets the model's auto-lock by what it gave, even when
    // the read does not count.
    if (read.deadBus) board_.models.TypeLock[1] = 0;
    // A page that was not read whole shows no value; the image, and the
    // copy the timing panel decodes, keep the page read last.
    if (shown != nullptr) *shown = read.taken;
    // Until a page comes whole the chip may be on another page than the
    // one shown.
    pageReadFailed_ = !read.taken;
    if (read.taken) {
        bench_.PageImageHolds = ImageOrigin::Page(board_.bus.ScalerType(), page);
        ShowImage(*sgCR, image);
    } else {
        ShowNoValues(*sgCR);
    }
    // The timing panel shows this page's timing or none, as after Read: a
    // page not read whole, one that looks like a dead bus, and a page read
    // over RS-232 (which refreshes no timing) leave it empty, not showing
    // the page shown before.
    if (!timingShown) ClearTimingPanel();
    FollowNewImage();
    // The timing reads come before the restores: a failed one is the first.
    const bool ok = read.ok && timingRead;
    lbStatus->SetCaption(ok ? kStatusDone : read.writeFailed && timingRead ? kStatusWriteFailed : kStatusFailed);
    return ok;
}

void ControlRegisterPage::FollowNewImage() {
    // The bit editor shows what its register's cell now holds.
    if (bitEditor != nullptr) bitEditor->FollowGrid();
    // Marks follow the new image (and the previous one a Read kept), also
    // on cells whose text stayed the same: they all repaint.
    sgCR->viewport()->update();
}

bool ControlRegisterPage::HaltRefused() {
    if (!board_.bus.PortRefusedInAction()) return false;
    // Shown as a page read that sent nothing: no values, the timing panel
    // empty, and the page shown not read whole.
    pageReadFailed_ = true;
    ShowNoValues(*sgCR);
    ClearTimingPanel();
    FollowNewImage();
    lbStatus->SetCaption(kStatusFailed);
    return true;
}

}  // namespace vex
