/*
 * The Linux install steps, done through an injected SystemServices: every program run, program
 * start, owner lookup and error line goes through its members, and an empty function counts as a
 * failure. The root work goes through RunHelper, which first checks that the helper and its folder
 * belong to root and that only root may write them, then runs pkexec and turns the outcome into a
 * StepResult. Each skip or failure is written to the error stream with a "drvprep: " prefix and is
 * also returned as the reason for the user's box.
 */
#include "setup/LinuxSetupActions.h"

#include <iostream>
#include <string_view>

#include "platform/StartProgram.h"
#include "platform/AsciiText.h"

namespace setup {

namespace {

// Four hex digits in lower case, for example 0x1a2b gives "1a2b".
std::string HexId(uint16_t id) { return platform::HexText(id, 4, platform::HexCase::Lower); }

std::string Joined(const std::vector<std::string>& words) {
    std::string line;
    // Words joined by single spaces with none in front: {"a", "b"} gives "a b", and no words give
    // an empty line.
    for (const std::string& word : words) line += (line.empty() ? "" : " ") + word;
    return line;
}

// The lines a program wrote on its standard error, blank ones left out and
// the helper's own prefix taken off (the box says which step they belong to).
std::vector<std::string> OutputLines(const std::string& output) {
    constexpr std::string_view kHelperPrefix = "drvprep-helper: ";
    std::vector<std::string> lines;
    for (std::string_view line : platform::SplitLines(output)) {
        if (platform::TrimBlanks(line).empty()) continue;
        // Only a prefix at the line's very start is taken off, and the rest passes through
        // VisibleText before it is kept.
        if (line.starts_with(kHelperPrefix)) line.remove_prefix(kHelperPrefix.size());
        lines.push_back(platform::VisibleText(line));
    }
    return lines;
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
    // With no error stream set, the line is dropped; std::endl flushes, so each line appears as
    // soon as it is reported.
    if (services_.errors != nullptr) *services_.errors << "drvprep: " << line << std::endl;
}

std::string LinuxSetupActions::RootOnlyProblem(const std::filesystem::path& path, bool folder) {
    // Without an owner lookup every path reads as missing. The checks run in order and only the
    // first problem found is returned, so a root-owned file that others may write gives "... is
    // writable by others than root".
    const std::optional<platform::FileOwner> owner = services_.owner ? services_.owner(path) : std::nullopt;
    if (!owner) return path.string() + " is missing";
    if (folder && !owner->folder) return path.string() + " is not a folder";
    if (!folder && !owner->regularFile) return path.string() + " is not a regular file";
    if (owner->uid != 0) return path.string() + " is not owned by root";
    if (owner->writableByOthers) return path.string() + " is writable by others than root";
    return {};
}

// What to do about a system program that could not be started: install its
// package, when it is not there at all.
std::string LinuxSetupActions::MissingToolRemedy(const char* program) {
    // A program counts as there when its owner can be looked up; without a lookup function every
    // tool counts as absent and the package remedy is given.
    const bool there = services_.owner && services_.owner(program).has_value();
    return there ? std::string() : drvprep_helper::MissingToolRemedy(program);
}

StepResult LinuxSetupActions::RunHelper(const std::vector<std::string>& verb) {
    const std::string step = verb.front();
    // The folder is checked before the helper itself, and a problem with the folder is the one
    // reported.
    std::string problem = RootOnlyProblem(paths_.helper.parent_path(), true);
    if (problem.empty()) problem = RootOnlyProblem(paths_.helper, false);
    if (!problem.empty()) {
        Report(step + " step skipped: " + problem);
        // A skip carries no status, so Succeeded() is false and the caller notes the step as not
        // installed.
        return {std::nullopt, "skipped: " + problem};
    }
    // The helper path comes first, then the verb's words: for {"usb", "1a2b", "3c4d"} pkexec gets
    // the helper, usb, 1a2b and 3c4d.
    std::vector<std::string> arguments{paths_.helper.string()};
    arguments.insert(arguments.end(), verb.begin(), verb.end());
    std::string error;
    std::string output;
    const std::optional<int> status =
        services_.run ? services_.run(kPkexec, arguments, &error, &output) : std::nullopt;
    // The helper's lines (or pkexec's: a refused password) still reach
    // standard error, and they are the reason the user is shown.
    const std::vector<std::string> lines = OutputLines(output);
    // The whole output is echoed unfiltered; only the returned reason uses the cleaned lines.
    if (services_.errors != nullptr) *services_.errors << output << std::flush;
    if (!status) {
        // When the run service gave no error text, a generic "cannot start" line naming pkexec is
        // used.
        std::string why = error.empty() ? std::string("cannot start ") + kPkexec : error;
        const std::string remedy = MissingToolRemedy(kPkexec);
        Report(step + " step skipped: " + why + (remedy.empty() ? "" : "; " + remedy));
        return {std::nullopt, "skipped: " + why + (remedy.empty() ? "" : "\n" + remedy)};
    }
    // Status 0 returns with no reason, whatever the helper printed.
    if (*status == 0) return {0};
    const std::string ended = Joined(arguments) + " ended with status " + std::to_string(*status);
    Report(step + " step failed: " + ended);
    std::string reason;
    for (const std::string& line : lines) reason += (reason.empty() ? "" : "\n") + line;
    // The cleaned helper lines form the reason, one per line; with none, the command line and its
    // status are used.
    return {status, reason.empty() ? ended : reason};
}

StepResult LinuxSetupActions::RunPort95() { return RunHelper({"port"}); }

StepResult LinuxSetupActions::RunSetupBat() {
    if (!bridge_) {
        Report("usb step skipped: hardware.ini names no [USB] Bridge");
        // A missing bridge id is reported but returns 0, so this step does not keep the marker
        // from being written.
        return {0};
    }
    return RunHelper({"usb", HexId(bridge_->first), HexId(bridge_->second)});
}

StepResult LinuxSetupActions::RunFirmwareBat() {
    // Without its stamp an install has no firmware to bring up (the helper
    // refuses a firmware folder that comes without one); asking for the
    // password for it at every start would only fail again.
    const bool stampShipped = services_.owner && services_.owner(paths_.firmwareStampToInstall).has_value();
    if (!stampShipped) {
        Report("firmware step skipped: no brivane.spt in " + paths_.firmwareStampToInstall.parent_path().string());
        return {0};
    }
    return RunHelper({"firmware"});
}

void LinuxSetupActions::RemoveDevices() {}

// Always false: no loader package is installed on Linux.
bool LinuxSetupActions::RefreshOemInfs() { return false; }

StepResult LinuxSetupActions::ReenumerateDevices() { return RunHelper({"reenumerate"}); }

void LinuxSetupActions::WaitNoPendingInstallEvents(uint32_t ms) {
    // udevadm takes whole seconds, so 15000 ms becomes --timeout=15 and any value under 1000 ms
    // becomes --timeout=0.
    const std::vector<std::string> arguments{"settle", "--timeout=" + std::to_string(ms / 1000)};
    std::string error;
    const std::optional<int> status =
        services_.run ? services_.run(kUdevadm, arguments, &error, nullptr) : std::nullopt;
    // These failures are only reported; the caller goes on either way.
    if (!status) {
        const std::string remedy = MissingToolRemedy(kUdevadm);
        Report("wait for device events skipped: " + error + (remedy.empty() ? "" : "; " + remedy));
    } else if (*status != 0) {
        Report(std::string(kUdevadm) + " " + Joined(arguments) + " ended with status " + std::to_string(*status));
    }
}

StepResult LinuxSetupActions::LaunchMain() {
    std::string error;
    // An empty start service counts as a failed start; the program is started with no arguments.
    if (services_.start && services_.start(paths_.mainProgram, {}, &error)) return {0};
    // A failed start that gave no error text gets a generic one naming the program.
    if (error.empty()) error = "Cannot start " + paths_.mainProgram.string();
    Report(error);
    return {std::nullopt, error};
}

}  // namespace setup
