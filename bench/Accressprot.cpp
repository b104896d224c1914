/*
 * Builds the access-port window's frame: its caption and client size, holding the bench it was
 * given.
 */
#include "bench/Accressprot.h"

#include "link/VexBench.h"

namespace vex {

// The base form takes its dialogs from the bench's services.
TForm_AccressPort::TForm_AccressPort(VexBench& app) : ui::Form(app.services.dialogs), app_(app) {
    SetCaption("Form_AccressPort");
    SetClientSize(580, 200);
}

}  // namespace vex
