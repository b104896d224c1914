#pragma once
// Helpers for the platform tests: a scratch folder, a scoped environment
// variable, and running a piece of code without root rights.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform_test {

// A fresh empty folder, removed with everything in it at the end of the test.
class ScratchFolder {
public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // The names of the files now in the folder, sorted.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path path_;
};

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

// Runs `body` in a child process that, when the tests run as root, has first
// given up root for the "nobody" user; returns what `body` returned, or a
// text starting with "child failed" when the child could not run it.
std::string RunUnprivileged(const std::function<std::string()>& body);

// The file's bytes, or "<missing>" when it cannot be read.
std::string Contents(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

}  // namespace platform_test
