#include "device/OsdWrites.h"

#include <mutex>
#include <optional>
#include <utility>

#include "link/BoardLink.h"

namespace vex {

namespace {
constexpr int kWriteWait = 10;
constexpr int kOsdHaltWait = 5;
}  // namespace

void WriteOsd(BoardLink& link, const std::vector<OsdWrite>& writes, bool wholeRecord) {
    std::lock_guard lock(link.BusMutex());
    link.McuStopOnLink();
    link.pacer().BusyWait(kOsdHaltWait);
    link.McuStopOnLink();
    const bool frames = link.SpeaksFrames();
    std::optional<BoardLink::FrameSession> session;
    if (frames) session.emplace(link);
    if (wholeRecord) link.pacer().BusyWait(kWriteWait);
    for (const OsdWrite& write : writes) {
        for (const auto& [port, value] : {std::pair{kOsdAddressHighPort, write.addressHigh},
                                          std::pair{kOsdAddressLowPort, write.addressLow},
                                          std::pair{kOsdDataPort, write.data}}) {
            if (frames) {
                link.FrameRegWrite(port, value);
            } else {
                link.RegWrite(port, value);
            }
            link.pacer().BusyWait(kWriteWait);
        }
    }
    if (frames && wholeRecord) link.pacer().BusyWait(kWriteWait);
}

}  // namespace vex
