/*
 * Writes the empty USB marker file atomically; a failed write is a line on standard error and a
 * step result with status 1.
 */
#include "setup/SetupActions.h"

#include <cstdio>
#include <string>

#include "platform/AtomicFile.h"
#include "setup/SetupPaths.h"

namespace setup {

StepResult MakeUsbMarker(const SetupPaths& paths) {
    std::string error;
    if (!platform::WriteFileAtomically(paths.usbMarker, {}, &error)) {
        std::fprintf(stderr, "drvprep: %s\n", error.c_str());
        return {1, error};
    }
    return {0};
}

}  // namespace setup
