/*
 * Sends OSD address-and-data triples under the bus mutex after two MCU halts. It uses frame writes
 * inside an opened FrameSession when the link speaks frames, and plain register writes otherwise.
 */
#include "device/OsdWrites.h"

#include <mutex>
#include <optional>
#include <utility>

#include "device/RegisterRun.h"
#include "device/BoardBusLink.h"

namespace vex {

namespace {
constexpr int kWriteWait = 10;
constexpr int kOsdHaltWait = 5;
}  // namespace

std::string WriteOsd(BoardBus bus, const std::vector<OsdWrite>& writes, bool wholeRecord) {
    BoardLink& link = LinkBehind(bus);
    std::lock_guard lock(link.BusMutex());
    RegisterRun run(link);
    link.McuStopOnLink();
    link.pacer().BusyWait(kOsdHaltWait);
    link.McuStopOnLink();
    const bool frames = link.SpeaksFrames();
    std::optional<BoardLink::FrameSession> session;
    if (frames) {
        session.emplace(link);
        if (!session->Opened()) return BoardLink::FrameSession::kNotOpened;
    }
    if (wholeRecord) link.pacer().BusyWait(kWriteWait);
    // Each write is three port writes (high address, low address, data), each followed by a
    // 10-unit busy-wait. The first failure returns the run's failure text; success returns an
    // empty string.
    for (const OsdWrite& write : writes) {
        for (const auto& [port, value] : {std::pair{kOsdAddressHighPort, write.addressHigh},
                                          std::pair{kOsdAddressLowPort, write.addressLow},
                                          std::pair{kOsdDataPort, write.data}}) {
            if (!(frames ? run.FrameWrite(port, value) : run.Write(port, value))) return run.FailureText();
            link.pacer().BusyWait(kWriteWait);
        }
    }
    if (frames && wholeRecord) link.pacer().BusyWait(kWriteWait);
    return {};
}

}  // namespace vex
