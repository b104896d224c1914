#include "isp/IspRunEntry.h"

#include <utility>

#include "context/AdvancedSettings.h"
#include "context/BoardAccess.h"
#include "device/BusRun.h"
#include "isp/IspRunGuard.h"
#include "isp/IspServices.h"
#include "isp/protocol/IspLog.h"

namespace vex {

IspRunEntry::IspRunEntry(ui::Form& window, const IspServices& services, IspLog& log, std::function<bool()> spaceRuns,
                         std::function<void()> runButton)
    : board_(services.board),
      advanced_(services.advanced),
      coordinator_(services.coordinator),
      log_(log),
      spaceRuns_(std::move(spaceRuns)),
      runButton_(std::move(runButton)),
      space_(window, [this] { SpacePressed(); }) {}

void IspRunEntry::Start(const std::function<void()>& action) {
    if (!board_.StartBusActionWithoutNotice()) return;
    IspRunGuard guard(coordinator_);
    if (!guard.Acquired()) return;
    running_ = true;
    {
        // What the run tells in a box or the "Err message" window comes
        // after the run let the printer port go (the run's end before the
        // notices' end): none waits for the user while the other programs
        // are kept from the port.
        const IspLog::HeldNotices notices(log_);
        // The run is one bus operation, though the windows repaint between
        // its steps: no other program's byte comes between them.
        const BusRun run(board_.bus);
        action();
    }
    running_ = false;
}

void IspRunEntry::SpacePressed() {
    if (advanced_.IspHotKeyEnabled() && spaceRuns_()) runButton_();
}

}  // namespace vex
