#include "setup/SetupActions.h"

#include <cstdio>
#include <string>

#include "platform/AtomicFile.h"
#include "setup/SetupPaths.h"

namespace setup {

bool RunSetupBatAndMark(SetupActions& actions, const SetupPaths& paths) {
    if (actions.RunSetupBat() != 0) return false;
    std::string error;
    if (!platform::WriteFileAtomically(paths.usbMarker, {}, &error)) {
        std::fprintf(stderr, "drvprep: %s\n", error.c_str());
        return false;
    }
    return true;
}

}  // namespace setup
