#pragma once
// Who holds a hot key where no X server grabs it (platform/X11HotKey.h does
// where one does): only one program instance may hold a given key, and a
// second registration fails. The holder binds a socket in the abstract
// namespace, named after the key and the folder given: no file is made, and
// the kernel frees the name when the holder lets go or its process ends.

#include <filesystem>
#include <string>

namespace platform {

class HotKeyRegistration {
public:
    // name identifies the key, e.g. "vexbench-isp-2000"; folder (the
    // system folder) scopes it, so programs with different folders do not
    // share it.
    HotKeyRegistration(const std::filesystem::path& folder, std::string name);
    ~HotKeyRegistration();
    HotKeyRegistration(const HotKeyRegistration&) = delete;
    HotKeyRegistration& operator=(const HotKeyRegistration&) = delete;

    // false when another holder (in this or another process) has the key.
    // Any other failure (no descriptor left, say) is no other holder: the key
    // is held without that check, said once on standard error.
    bool Register();
    void Unregister();
    bool Registered() const { return fd_ >= 0 || unchecked_; }

private:
    std::string socketName_;
    bool HoldUnchecked(int error);

    int fd_ = -1;
    bool unchecked_ = false;
};

}  // namespace platform
