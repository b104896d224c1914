/*
 * Stops a running debug monitor, waits kMonitorSettleMs on the board clock, then sets the USB rate
 * to 0. At the end it restores the rate, and restarts the monitor only when auto-start is on and
 * the debug page is active.
 */
#include "isp/IspRunSteps.h"

#include "context/BoardAccess.h"
#include "context/IspCoordinator.h"
#include "context/MonitorControl.h"
#include "context/ProgramWindows.h"
#include "isp/IspServices.h"

namespace vex {

namespace {
constexpr uint32_t kMonitorSettleMs = 100;
}  // namespace

void StopMonitorForIsp(const IspServices& services) {
    if (!services.monitor.DebugMonitorRunning()) return;
    services.monitor.StopDebugMonitor();
    services.board.clock.Sleep(kMonitorSettleMs);
}

void IspRunStart(const IspServices& services) {
    StopMonitorForIsp(services);
    services.coordinator.SendUsbRate(0);
}

void IspRunEnd(const IspServices& services) {
    services.coordinator.RestoreUsbRate();
    if (services.monitor.AutoStartAfterIsp() && services.monitor.DebugPageActive()) {
        services.windows.ShowMainWindow();
        services.monitor.StartDebugMonitor();
    }
}

}  // namespace vex
