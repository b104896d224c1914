#pragma once
// Helpers for the platform tests: a scoped environment variable, running a
// piece of code without root rights, and whole-file reads and writes.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "tests/support/FileContents.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/Unprivileged.h"

namespace platform_test {

using testing_support::ScopedEnv;
using testing_support::RunUnprivileged;

// The file's bytes, or "<missing>" when it cannot be read.
using testing_support::Contents;
using testing_support::WriteBytes;

}  // namespace platform_test
