/*
 * Makes the running event loop return 0 from exec; windows get no close event.
 */
#include "ui/ProgramEnd.h"

#include <QCoreApplication>

namespace ui {

void EndProgramNow() { QCoreApplication::exit(0); }

}  // namespace ui
