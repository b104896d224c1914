#pragma once
// A device path the user cannot open, as a bench meets it: missing, or there
// and root's alone (mode 0; opened by "nobody" when the tests run as root).
// For the programs' messages about a port that does not open.

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "tests/support/Unprivileged.h"

namespace testing_support {

struct UnopenableDevice {
    const char* name;
    bool rootsAlone;     // there, and root's alone; else missing
    const char* reason;  // what the system says when the user opens it
};

inline constexpr UnopenableDevice kUnopenableDevices[] = {
    {"missing", false, "No such file or directory"},
    {"not permitted", true, "Permission denied"},
};

// Makes `path` as the case has it (a file no user but root may open, or
// nothing), then runs `open` as the user the case needs: the child of
// RunUnprivileged for a device that is root's alone. Qt must not paint in a
// child (its painting threads are not there): `open` processes no window
// events.
inline std::string OpenAsTheUser(const UnopenableDevice& device, const std::filesystem::path& path,
                                 const std::function<std::string()>& open) {
    std::filesystem::remove(path);
    if (!device.rootsAlone) return open();
    std::ofstream(path) << "";
    KeepFromOpening(path);
    return RunUnprivileged(open);
}

}  // namespace testing_support
