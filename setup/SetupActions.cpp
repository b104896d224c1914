#include "setup/SetupActions.h"

#include <cstdio>
#include <string>

#include "platform/AtomicFile.h"
#include "setup/SetupPaths.h"

namespace setup {

bool MakeUsbMarker(const SetupPaths& paths) {
    std::string error;
    if (!platform::WriteFileAtomically(paths.usbMarker, {}, &error)) {
        std::fprintf(stderr, "drvprep: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace setup
