/*
 * Each function forwards to one Qt call: processing pending events, or checking for an active
 * modal widget.
 */
#include "ui/Application.h"

#include <QApplication>

namespace ui {

void ProcessMessages() { QCoreApplication::processEvents(); }

bool ModalRunning() { return QApplication::activeModalWidget() != nullptr; }

}  // namespace ui
