#pragma once
// Lets the user-interface thread handle its pending events (repaints, input,
// timers) in the middle of a long handler.

namespace ui {

void ProcessMessages();

// True while a modal window or message box runs: the handler that showed it
// waits there and goes on once it ends.
bool ModalRunning();

}  // namespace ui
