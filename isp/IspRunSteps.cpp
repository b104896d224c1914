#include "isp/IspRunSteps.h"

#include "context/VexContext.h"

namespace vex {

namespace {
constexpr uint32_t kMonitorSettleMs = 100;
}  // namespace

void IspRunStart(VexContext& app) {
    app.link.ClearLinkCheck();
    IspRunStopMonitor(app);
    app.SendUsbRate(0);
}

void IspRunStopMonitor(VexContext& app) {
    if (app.DebugMonitorRunning()) {
        app.StopDebugMonitor();
        app.services.clock.Sleep(kMonitorSettleMs);
    }
}

void IspRunEnd(VexContext& app) {
    app.RestoreUsbRate();
    if (app.AutoStartAfterIsp() && app.bench.DebugPageActive != 0) {
        app.ShowMainWindow();
        app.StartDebugMonitor();
    }
}

}  // namespace vex
