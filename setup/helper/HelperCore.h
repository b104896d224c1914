#pragma once
// The root work of drvprep, one verb per step:
//   port                 port access: module list, parport rule, modules loaded
//   usb VVVV PPPP        access rule for the USB bridge with this id
//   firmware             the bridge's firmware files into /var/lib/benchdesk,
//                        the stamp Brivane.spt last, once every file is in,
//                        and only from brivane.spt beside the helper (one of
//                        that name among the firmware files is skipped)
//   reenumerate          replays the USB devices' add events
// Sources are read only from the helper's own folder, and only regular files,
// never through a link (a link, FIFO or device among the firmware files
// fails the step, and no stamp is installed); every file is written whole,
// with a fixed mode, under a root prefix ("/" in use, a temporary tree in
// tests); other programs run by absolute path, without a shell. Standard
// library and POSIX only.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "setup/helper/ToolPackages.h"

namespace drvprep_helper {

struct HelperEnvironment {
    std::filesystem::path root;       // prefix of every file written
    std::filesystem::path ownFolder;  // where brivane.spt and firmware/ are read
    // Runs an absolute program with its arguments (first element the
    // program); the exit status, or -1 when it could not run.
    std::function<int(const std::vector<std::string>&)> run;
    std::ostream* errors = nullptr;  // one line per failure
};

// Exactly four lower-case hex digits.
bool IsUsbIdText(std::string_view text);

// Runs the verb in args (the command line after the program's name).
// 0 when every part of the step succeeded, 1 when a part failed, 2 for a
// command line that names no known verb or carries a bad argument (then
// nothing is written or run).
int RunHelper(const std::vector<std::string>& args, const HelperEnvironment& env);

// The files the verbs write, relative to the root prefix.
inline constexpr char kModulesFile[] = "etc/modules-load.d/benchdesk.conf";
inline constexpr char kParportRulesFile[] = "etc/udev/rules.d/60-benchdesk-parport.rules";
inline constexpr char kBridgeRulesFile[] = "etc/udev/rules.d/60-benchdesk-bridge.rules";
inline constexpr char kFirmwareFolder[] = "var/lib/benchdesk";

// The largest source file the helper copies. The bridge's firmware is a
// loader image of at most 64 KB (well under 200 KB as HEX text) and the
// stamp a few bytes; 4 MiB leaves ample room and refuses, before a byte is
// read, a file that cannot be firmware.
inline constexpr long long kMaxSourceFileBytes = 4LL * 1024 * 1024;

}  // namespace drvprep_helper
