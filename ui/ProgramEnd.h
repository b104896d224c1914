#pragma once
// Ends the program's event loop at once. Unlike a quit request, no window
// is asked to close first: no close handler runs.

namespace ui {

void EndProgramNow();

}  // namespace ui
