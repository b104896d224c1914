#pragma once
// The system-wide part of a hot key: only one program instance may hold a
// given hot key, as on Windows, where a second registration fails. The
// holder keeps an exclusive lock on a file in the system folder; the key
// itself is an application-wide shortcut of the window layer.

#include <filesystem>
#include <string>

namespace platform {

class HotKeyRegistration {
public:
    // name identifies the key, e.g. "vexbench-isp-2000".
    HotKeyRegistration(std::filesystem::path folder, std::string name);
    ~HotKeyRegistration();
    HotKeyRegistration(const HotKeyRegistration&) = delete;
    HotKeyRegistration& operator=(const HotKeyRegistration&) = delete;

    // false when another holder (in this or another process) has the key.
    bool Register();
    void Unregister();
    bool Registered() const { return fd_ >= 0; }

private:
    std::filesystem::path file_;
    int fd_ = -1;
};

}  // namespace platform
