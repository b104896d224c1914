#pragma once
// The steps every ISP bank run takes around its bus work. The start ends the
// register bench's link check, stops the debug-message monitor (and lets
// the board settle when it was running) and puts the USB bridge at rate
// byte 0. The end, taken only by a run that reached its verdict, gives the
// bridge the user's rate again and restarts the monitor when "Auto Start
// After ISP" is checked and the "Debug Message" page was showing.

namespace vex {

class VexContext;

void IspRunStart(VexContext& app);
void IspRunEnd(VexContext& app);
// The monitor stopped, and the board given time to settle when it was running.
void StopMonitorForIsp(VexContext& app);

}  // namespace vex
