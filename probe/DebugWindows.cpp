// The two register debug windows: the common window with each MCU's
// protocol, item table and current item.

#include "probe/Debug830Window.h"
#include "probe/DebugWindowProtocol.h"
#include "probe/KSX7310DebugWindow.h"
#include "probe/ProbeProgram.h"

namespace probe {

KSX7310Debug::KSX7310Debug(ProbeProgram& program)
    : RegisterDebugWindow(program, "Debug KSX7310", std::make_unique<KsxWindowProtocol>(program.Items, program.Master),
                          program.KsxItemIndex, false) {}

Ksx7310DebugCommands& KSX7310Debug::Commands() { return static_cast<KsxWindowProtocol&>(Protocol()).Commands(); }

Debug830::Debug830(ProbeProgram& program)
    : RegisterDebugWindow(program, "Debug PLQ830 PLQ840",
                          std::make_unique<PlqWindowProtocol>(program.Items, program.Master, program.DebugPort),
                          program.PlqItemIndex, true) {}

PlqDebugCommands& Debug830::Commands() { return static_cast<PlqWindowProtocol&>(Protocol()).Commands(); }

}  // namespace probe
