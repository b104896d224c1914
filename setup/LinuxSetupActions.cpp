#include "setup/LinuxSetupActions.h"

#include <iostream>

#include "platform/StartProgram.h"
#include "platform/AsciiText.h"

namespace setup {

namespace {

std::string HexId(uint16_t id) { return platform::HexText(id, 4, platform::HexCase::Lower); }

std::string Joined(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
    return line;
}

}  // namespace

SystemServices RealSystemServices() {
    SystemServices services;
    services.run = platform::RunProgram;
    services.start = platform::StartProgram;
    services.owner = platform::FileOwnerOf;
    services.errors = &std::cerr;
    return services;
}

LinuxSetupActions::LinuxSetupActions(SetupPaths paths, std::optional<UsbId> bridge, SystemServices services)
    : paths_(std::move(paths)), bridge_(bridge), services_(std::move(services)) {}

void LinuxSetupActions::Report(const std::string& line) {
    if (services_.errors != nullptr) *services_.errors << "drvprep: " << line << std::endl;
}

std::string LinuxSetupActions::RootOnlyProblem(const std::filesystem::path& path, bool folder) {
    const std::optional<platform::FileOwner> owner = services_.owner ? services_.owner(path) : std::nullopt;
    if (!owner) return path.string() + " is missing";
    if (folder && !owner->folder) return path.string() + " is not a folder";
    if (!folder && !owner->regularFile) return path.string() + " is not a regular file";
    if (owner->uid != 0) return path.string() + " is not owned by root";
    if (owner->writableByOthers) return path.string() + " is writable by others than root";
    return {};
}

std::optional<int> LinuxSetupActions::RunHelper(const std::vector<std::string>& verb) {
    const std::string step = verb.front();
    std::string problem = RootOnlyProblem(paths_.helper.parent_path(), true);
    if (problem.empty()) problem = RootOnlyProblem(paths_.helper, false);
    if (!problem.empty()) {
        Report(step + " step skipped: " + problem);
        return std::nullopt;
    }
    std::vector<std::string> arguments{paths_.helper.string()};
    arguments.insert(arguments.end(), verb.begin(), verb.end());
    std::string error;
    const std::optional<int> status = services_.run ? services_.run(kPkexec, arguments, &error) : std::nullopt;
    if (!status) {
        Report(step + " step skipped: " + (error.empty() ? std::string("cannot start ") + kPkexec : error));
    } else if (*status != 0) {
        Report(step + " step failed: " + Joined(arguments) + " ended with status " + std::to_string(*status));
    }
    return status;
}

std::optional<int> LinuxSetupActions::RunPort95() { return RunHelper({"port"}); }

std::optional<int> LinuxSetupActions::RunSetupBat() {
    if (!bridge_) {
        Report("usb step skipped: hardware.ini names no [USB] Bridge");
        return 0;
    }
    return RunHelper({"usb", HexId(bridge_->first), HexId(bridge_->second)});
}

std::optional<int> LinuxSetupActions::RunFirmwareBat() {
    // Without its stamp an install has no firmware to bring up (the helper
    // refuses a firmware folder that comes without one); asking for the
    // password for it at every start would only fail again.
    const bool stampShipped = services_.owner && services_.owner(paths_.firmwareStampToInstall).has_value();
    if (!stampShipped) {
        Report("firmware step skipped: no brivane.spt in " + paths_.firmwareStampToInstall.parent_path().string());
        return 0;
    }
    return RunHelper({"firmware"});
}

void LinuxSetupActions::RemoveDevices() {}

bool LinuxSetupActions::RefreshOemInfs() { return false; }

std::optional<int> LinuxSetupActions::ReenumerateDevices() { return RunHelper({"reenumerate"}); }

void LinuxSetupActions::WaitNoPendingInstallEvents(uint32_t ms) {
    const std::vector<std::string> arguments{"settle", "--timeout=" + std::to_string(ms / 1000)};
    std::string error;
    const std::optional<int> status = services_.run ? services_.run(kUdevadm, arguments, &error) : std::nullopt;
    if (!status) {
        Report("wait for device events skipped: " + error);
    } else if (*status != 0) {
        Report(std::string(kUdevadm) + " " + Joined(arguments) + " ended with status " + std::to_string(*status));
    }
}

void LinuxSetupActions::LaunchMain() {
    std::string error;
    if (!services_.start || !services_.start(paths_.mainProgram, {}, &error)) {
        Report(error.empty() ? "cannot start " + paths_.mainProgram.string() : error);
    }
}

}  // namespace setup
