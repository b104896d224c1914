#pragma once
// The program's steps around an ISP run's bus work, as the program object
// takes them for its runs (IspHost). The start stops the debug-message
// monitor (and lets the board settle when it was running) and puts the USB
// bridge at rate byte 0. The end, taken only by a run that reached its
// verdict, gives the bridge the user's rate again and restarts the monitor
// when "Auto Start After ISP" is checked and the "Debug Message" page was
// showing.

namespace vex {

struct IspServices;

void IspRunStart(const IspServices& services);
void IspRunEnd(const IspServices& services);
// The monitor stopped, and the board given time to settle when it was running.
void StopMonitorForIsp(const IspServices& services);

}  // namespace vex
