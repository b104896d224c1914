#pragma once
// The system as drvprep's Linux backend sees it: owners and modes by path,
// every program run or started recorded, and the runs answered by a status
// and what they write on standard error, or by a function that plays the
// program.

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/FileOwner.h"
#include "setup/LinuxSetupActions.h"

namespace testing_support {

struct Started {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    bool operator==(const Started&) const = default;
};

// uid, folder, regular file, writable by others
inline const platform::FileOwner kRootFolder{0, true, false, false};
inline const platform::FileOwner kRootFile{0, false, true, false};

class FakeSystem {
public:
    // The install folder and its drvprep-helper belong to root.
    explicit FakeSystem(const std::filesystem::path& installFolder = "/opt/bench") {
        owners[installFolder.string()] = kRootFolder;
        owners[(installFolder / "drvprep-helper").string()] = kRootFile;
    }

    setup::SystemServices Services() {
        setup::SystemServices services;
        services.run = [this](const std::filesystem::path& program, const std::vector<std::string>& arguments,
                              std::string* error, std::string* errorOutput) -> std::optional<int> {
            runs.push_back({program, arguments});
            std::string output = runOutput;
            std::optional<int> status = runStatus;
            if (play) status = play(runs.back(), output);
            if (!status && error) *error = "Cannot start " + program.string();
            // What a program says goes where its caller asked, as RunProgram does.
            if (errorOutput != nullptr) {
                *errorOutput = status ? output : "";
            } else if (status) {
                uncaptured << output;
            }
            return status;
        };
        services.start = [this](const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                std::string*) {
            starts.push_back({program, arguments});
            return startWorks;
        };
        services.owner = [this](const std::filesystem::path& path) -> std::optional<platform::FileOwner> {
            auto it = owners.find(path.string());
            if (it == owners.end()) return std::nullopt;
            return it->second;
        };
        services.errors = &errors;
        return services;
    }

    std::map<std::string, platform::FileOwner> owners;
    std::optional<int> runStatus = 0;
    // What every run writes on its standard error.
    std::string runOutput;
    // When set, answers every run in place of runStatus, and may write
    // errorOutput (runOutput when it is called).
    std::function<std::optional<int>(const Started&, std::string& errorOutput)> play;
    bool startWorks = true;
    std::vector<Started> runs;
    std::vector<Started> starts;
    std::ostringstream errors;
    // What runs wrote that their caller did not take.
    std::ostringstream uncaptured;
};

}  // namespace testing_support
