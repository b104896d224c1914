#pragma once
// Helpers for the platform tests: a scoped environment variable, running a
// piece of code without root rights, and whole-file reads and writes.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/FileContents.h"
#include "tests/support/Unprivileged.h"

namespace platform_test {

// Sets (or with nullopt unsets) an environment variable for the scope and
// restores the old state afterwards.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv();

private:
    std::string name_;
    std::optional<std::string> old_;
};

using testing_support::RunUnprivileged;

// The file's bytes, or "<missing>" when it cannot be read.
using testing_support::Contents;
using testing_support::WriteBytes;

}  // namespace platform_test
