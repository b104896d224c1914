#include "ui/Application.h"

#include <QCoreApplication>

namespace ui {

void ProcessMessages() { QCoreApplication::processEvents(); }

}  // namespace ui
