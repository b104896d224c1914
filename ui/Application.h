#pragma once
// Lets the user-interface thread handle its pending events (repaints, input,
// timers) in the middle of a long handler.

namespace ui {

void ProcessMessages();

}  // namespace ui
