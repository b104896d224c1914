#pragma once
// The system programs drvprep and its helper run, and the Debian package
// that brings each: what drvprep tells when one it starts is not there.

#include <string>
#include <string_view>

namespace drvprep_helper {

inline constexpr char kPkexec[] = "/usr/bin/pkexec";
inline constexpr char kUdevadm[] = "/bin/udevadm";
inline constexpr char kModprobe[] = "/sbin/modprobe";

struct ToolPackage {
    std::string_view program;
    std::string_view package;
};

inline constexpr ToolPackage kToolPackages[] = {
    {kPkexec, "pkexec"},
    {kUdevadm, "udev"},
    {kModprobe, "kmod"},
};

// "PROGRAM is not installed: it comes with the package "P" (sudo apt-get
// install P)" for a program of the table; empty for any other.
inline std::string MissingToolRemedy(std::string_view program) {
    for (const ToolPackage& tool : kToolPackages) {
        if (tool.program != program) continue;
        const std::string package(tool.package);
        return std::string(program) + " is not installed: it comes with the package \"" + package +
               "\" (sudo apt-get install " + package + ")";
    }
    return {};
}

}  // namespace drvprep_helper
