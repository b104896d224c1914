#include "device/RegisterBench.h"

#include <algorithm>
#include <mutex>

#include "device/TimingRegisters.h"
#include "device/BoardBusLink.h"
#include "link/ScalerModels.h"

namespace vex {

namespace {

constexpr int kIndexPortWait = 10;
constexpr int kReadBackWait = 20;
// Register 0x52's bit 6 is set while a page is read.
constexpr uint8_t kReadControlRegister = timing_registers::kMeasureControl;
constexpr uint8_t kReadControlBit = timing_registers::kReadControlBit;
constexpr int kHaltSettle = 5;
constexpr int kPageRowWait = 120;

// Over frames: the index port's write frame, when there is one, and the
// MCU's time for it; false when the frame did not go out.
bool SendIndexFrame(BoardLink& link, std::optional<IndexSelect> index, int waitUnits) {
    if (!index) return true;
    const bool sent = link.SendWriteFrame(BoardLink::kScalerFrameAddress, index->indexPort, index->index);
    link.pacer().BusyWait(waitUnits);
    return sent;
}

// Over the debug slave: the index port's write, when there is one.
bool WriteIndex(BoardLink& link, std::optional<IndexSelect> index) {
    return !index || link.RegWrite(index->indexPort, index->index);
}

// False when the link reports the page register's write as failed.
bool WritePageSelect(BoardLink& link, uint8_t page) {
    const uint8_t reg = PageSelectRegisterFor(link.ScalerType());
    return reg == 0 || link.RegWrite(reg, page);
}

}  // namespace

bool WriteGridRegister(BoardBus bus, uint8_t reg, uint8_t value, std::optional<IndexSelect> index) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard lock(link.BusMutex());
    if (link.SpeaksFrames()) {
        BoardLink::FrameSession frames(link);
        const bool indexed = SendIndexFrame(link, index, kIndexPortWait);
        return link.SendWriteFrame(BoardLink::kScalerFrameAddress, reg, value) && indexed;
    }
    // The data port reaches the index that was written last.
    const bool indexed = WriteIndex(link, index);
    return link.RegWrite(reg, value) && indexed;
}

GridReadBack ReadGridRegister(BoardBus bus, uint8_t reg, std::optional<IndexSelect> index, bool takeReply,
                              const PageImage& image) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard lock(link.BusMutex());
    if (link.SpeaksFrames()) {
        BoardLink::FrameSession frames(link);
        const bool indexed = SendIndexFrame(link, index, kReadBackWait);
        const bool asked = link.SendReadFrame(BoardLink::kScalerFrameAddress, reg, 0x01);
        link.pacer().BusyWait(kReadBackWait);
        if (!indexed || !asked) return {true, std::nullopt};
        // The frame went out; a reply not taken is left to the next frame's purge.
        if (!takeReply) return {};
        const auto reply = link.ReadFrameReply(1);
        if (!reply || !reply->complete) return {true, std::nullopt};
        return {false, reply->payload[0]};
    }
    const bool indexed = WriteIndex(link, index);
    PageImage scratch = image;
    // A byte that did not come through is no register value.
    if (!link.RegReadAt(reg, 1, true, scratch) || !indexed) return {true, std::nullopt};
    return {false, scratch[reg]};
}

bool WriteAdjustedRegister(BoardBus bus, uint8_t reg, uint8_t value, int pauseUnits) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard lock(link.BusMutex());
    bool written = false;
    if (link.SpeaksFrames()) {
        BoardLink::FrameSession frames(link);
        written = link.FrameRegWrite(reg, value);
    } else {
        written = link.RegWrite(reg, value);
    }
    link.pacer().BusyWait(pauseUnits);
    return written;
}

bool LooksLikeDeadBus(const PageImage& image) {
    bool same = true;
    bool counting = true;
    for (int i = 1; i < 5; ++i) {
        same = same && image[i] == image[0];
        counting = counting && image[i] == image[i - 1] + 1;
    }
    return same || counting;
}

PageReadResult ReadRegisterPage(BoardBus bus, uint8_t page, PageImage& image,
                                const std::function<void()>& pageArrived) {
    BoardLink& link = LinkBehind(bus);
    // One page read is one bus operation: no other thread's transfer (or
    // port close on RS-232) falls between its halt, frames and restores.
    std::lock_guard lock(link.BusMutex());
    PageReadResult result;
    result.overFrames = link.SpeaksFrames();
    if (!link.RequestsWaitThemselves()) {
        link.McuStopOnLink();
        link.pacer().BusyWait(kHaltSettle);
    }

    // Bit 6 of register 0x52 is set while the page is read. A value that did
    // not come through is never written back to the chip. Over frames these
    // steps go the printer-port way, which need not reach a board that is
    // linked by its serial port only: they are no part of the read's status,
    // and a port that is not there or is another program's is not told.
    std::array<uint8_t, 1> control{};
    bool controlRead = false;
    bool controlSet = false;
    bool selected = false;
    {
        const BoardLink::PortStepsAside aside(link);
        controlRead = link.RegRead(kReadControlRegister, 1, true, control);
        controlSet =
            !controlRead || link.RegWrite(kReadControlRegister, static_cast<uint8_t>(control[0] | kReadControlBit));
        selected = WritePageSelect(link, page);
    }

    // The page is read aside: only a whole page becomes the image.
    PageImage read = image;
    if (result.overFrames) {
        // The status is the serial rows' own.
        BoardLink::FrameSession frames(link);
        result.ok = frames.Opened() &&
                    link.ReadFrameRows(BoardLink::kScalerFrameAddress, 16, kPageRowWait, [&](int row, const McuReply& reply) {
                        std::copy_n(reply.payload.begin(), 16, read.begin() + row * 16);
                    });
        if (result.ok) image = read;
        result.taken = result.ok;
        return result;
    }
    const bool pageRead = link.RegReadAt(0, 256, true, read);
    // A silent bus is told by what it gave, whether or not the read counts.
    result.deadBus = LooksLikeDeadBus(read);
    // Bytes that came through after the read bit or the page was not set
    // may be another page's.
    result.taken = pageRead && controlSet && selected;
    if (result.taken) {
        image = read;
        if (pageArrived) pageArrived();
    }
    const bool controlRestored = !pageRead || link.RegWrite(kReadControlRegister, read[kReadControlRegister]);
    const bool restored = WritePageSelect(link, page) && controlRestored;
    result.ok = controlRead && controlSet && selected && pageRead && restored;
    // The first access that failed: a read (0x52 or the page) or a write.
    result.writeFailed = controlRead && (!controlSet || !selected || (pageRead && !restored));
    return result;
}

}  // namespace vex
