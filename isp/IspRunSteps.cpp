#include "isp/IspRunSteps.h"

#include "context/VexContext.h"

namespace vex {

namespace {
constexpr uint32_t kMonitorSettleMs = 100;
}  // namespace

void StopMonitorForIsp(VexContext& app) {
    if (!app.DebugMonitorRunning()) return;
    app.StopDebugMonitor();
    app.services.clock.Sleep(kMonitorSettleMs);
}

void IspRunStart(VexContext& app) {
    app.link.ClearLinkCheck();
    StopMonitorForIsp(app);
    app.SendUsbRate(0);
}

void IspRunEnd(VexContext& app) {
    app.RestoreUsbRate();
    if (app.AutoStartAfterIsp() && app.bench.DebugPageActive != 0) {
        app.ShowMainWindow();
        app.StartDebugMonitor();
    }
}

}  // namespace vex
