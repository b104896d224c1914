#include "platform/HotKey.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/AsciiText.h"

namespace platform {

namespace {

// FNV-1a: a short, stable stand-in for a folder path of any length.
uint64_t FolderDigest(const std::string& text) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

}  // namespace

HotKeyRegistration::HotKeyRegistration(const std::filesystem::path& folder, std::string name)
    : socketName_("benchdesk-hotkey/" + std::move(name) + "/" +
                  HexText(FolderDigest(folder.lexically_normal().string()), 16)) {}

HotKeyRegistration::~HotKeyRegistration() { Unregister(); }

bool HotKeyRegistration::Register() {
    if (Registered()) return true;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A leading NUL puts the name in the abstract namespace.
    const size_t length = std::min(socketName_.size(), sizeof(address.sun_path) - 1);
    std::memcpy(address.sun_path + 1, socketName_.data(), length);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return HoldUnchecked(errno);
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    // The name is bound once: a second bind fails (EADDRINUSE), even inside
    // the same process.
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        const int error = errno;
        ::close(fd);
        return error == EADDRINUSE ? false : HoldUnchecked(error);
    }
    fd_ = fd;
    return true;
}

bool HotKeyRegistration::HoldUnchecked(int error) {
    std::fprintf(stderr, "hot key: cannot check for another holder of %s: %s; the key is taken here\n",
                 socketName_.c_str(), std::strerror(error));
    unchecked_ = true;
    return true;
}

void HotKeyRegistration::Unregister() {
    unchecked_ = false;
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace platform
