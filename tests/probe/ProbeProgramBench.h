#pragma once
// The probe program on the simulated wiring (the pin bench), with a settings
// folder "Edid Init" of its own, which may hold copies of the files that
// come with the program, its own system folder, scripted dialogs, the
// warnings it writes and the count of its ends.

#include <filesystem>
#include <initializer_list>
#include <sstream>

#include "probe/ProbeProgram.h"
#include "tests/probe/PinBench.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestDialogs.h"

namespace probe_test {

struct ProbeProgramBench {
    // shippedFiles: names of the files of probe/EdidInit copied into the
    // settings folder.
    explicit ProbeProgramBench(std::initializer_list<const char*> shippedFiles) {
        for (const char* name : shippedFiles) {
            std::filesystem::copy_file(std::filesystem::path(PROBE_SETTINGS_SOURCE) / name, settings / name);
        }
    }

    testing_support::TempFolder folder;
    std::filesystem::path settings = (std::filesystem::create_directories(folder / "Edid Init"), folder / "Edid Init");
    std::filesystem::path system = (std::filesystem::create_directories(folder / "sys"), folder / "sys");
    PinBench bench;
    testing_support::TestDialogs dialogs;
    std::ostringstream warnings;
    int ends = 0;
    probe::ProbeProgram program{probe::ProbeServices{dialogs, bench.ports, bench.clock, bench.loop, settings, system,
                                                     warnings, [this] { ++ends; }, {}, {}}};
};

}  // namespace probe_test
