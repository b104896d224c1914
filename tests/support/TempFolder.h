#pragma once
// A fresh empty folder for one test, removed with everything in it at the
// end, files the test made read-only included. Others may read it, so a
// child process that gave up root can reach it.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace testing_support {

class TempFolder {
public:
    TempFolder() : path_(Fresh()) { OpenToOthers(); }
    // For files whose paths a window shows: while the screenshots are
    // rendered (BENCHDESK_SCREENSHOTS set, one program at a time) the folder
    // has this fixed name in the temporary folder, so every render shows the
    // same paths; test runs, which may run side by side, get a fresh one.
    explicit TempFolder(const std::string& nameInPictures) : path_(RenderFolder(nameInPictures)) {
        if (path_.empty()) {
            path_ = Fresh();
        } else {
            std::filesystem::remove_all(path_);
            std::filesystem::create_directories(path_);
        }
        OpenToOthers();
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder() {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (const auto& entry : fs::recursive_directory_iterator(path_, ec)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(path_, ec);
    }

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

    // The names of the entries now in the folder, sorted.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    static std::filesystem::path Fresh() {
        std::string pattern = (std::filesystem::temp_directory_path() / "benchdesk-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder like " + pattern);
        return pattern;
    }

    static std::filesystem::path RenderFolder(const std::string& name) {
        const char* render = ::getenv("BENCHDESK_SCREENSHOTS");
        if (render == nullptr || *render == '\0') return {};
        return std::filesystem::temp_directory_path() / name;
    }

    void OpenToOthers() {
        using std::filesystem::perms;
        std::filesystem::permissions(path_, perms::owner_all | perms::group_read | perms::group_exec |
                                                perms::others_read | perms::others_exec);
    }

    std::filesystem::path path_;
};

}  // namespace testing_support
