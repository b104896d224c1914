#pragma once
// Files a file box must refuse without reading them (a sparse file of 1 GB,
// a FIFO with no writer, a socket) and the meter that shows it did: the
// bytes this process read, how far its peak memory grew, and the time taken.

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// A number from one of this process's /proc files: "rchar:" of io (bytes
// read), "VmHWM:" of status (peak resident kB); -1 when it is not there.
inline long ProcNumber(const char* file, const std::string& key) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(key.size()));
    }
    return -1;
}

// A file of `bytes` bytes that takes almost no disk space: `head`, then NUL
// bytes (a head that would be read as good data shows a reader took none).
inline std::filesystem::path MakeSparseFile(const std::filesystem::path& path,
                                            std::uintmax_t bytes = std::uintmax_t{1} << 30,
                                            std::string_view head = {}) {
    {
        std::ofstream out(path, std::ios::binary);
        out << head;
    }
    std::filesystem::resize_file(path, bytes);
    return path;
}

// A FIFO no one writes to: an open without O_NONBLOCK waits on it forever.
inline std::filesystem::path MakeFifo(const std::filesystem::path& path) {
    if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("cannot make the FIFO " + path.string());
    return path;
}

// A socket bound at `path` (the socket itself is closed again; the node
// stays, as a server that ended leaves it).
inline std::filesystem::path MakeSocket(const std::filesystem::path& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = path.string();
    if (name.size() >= sizeof address.sun_path) throw std::runtime_error("socket path too long: " + name);
    std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    if (!bound) throw std::runtime_error("cannot make the socket " + name);
    return path;
}

// A settings file a reader must refuse unread, with the reason it gives.
struct UnreadableFile {
    std::filesystem::path path;
    const char* reason;
    // Whether it is still as it was made.
    bool Unchanged() const {
        namespace fs = std::filesystem;
        if (fs::is_directory(path)) return fs::is_empty(path);
        if (fs::is_fifo(path)) return true;
        return fs::is_regular_file(path) && fs::file_size(path) == std::uintmax_t{1} << 30;
    }
};

// The ways a settings file can be there and still be refused unread: a
// folder, a FIFO no one writes, and a 1 GB file (past the settings bound)
// whose head would read as good data.
enum class UnreadableKind { Folder, Fifo, Huge };
inline constexpr UnreadableKind kUnreadableKinds[] = {UnreadableKind::Folder, UnreadableKind::Fifo,
                                                      UnreadableKind::Huge};

inline const char* KindName(UnreadableKind kind) {
    switch (kind) {
        case UnreadableKind::Folder: return "a folder";
        case UnreadableKind::Fifo: return "a FIFO";
        case UnreadableKind::Huge: return "a 1 GB file";
    }
    return "";
}

inline UnreadableFile MakeUnreadableFile(const std::filesystem::path& path, UnreadableKind kind,
                                         std::string_view head = {}) {
    switch (kind) {
        case UnreadableKind::Folder:
            std::filesystem::create_directory(path);
            return {path, "Is a directory"};
        case UnreadableKind::Fifo:
            MakeFifo(path);
            return {path, "not a regular file"};
        case UnreadableKind::Huge:
            MakeSparseFile(path, std::uintmax_t{1} << 30, head);
            return {path, "larger than 1048576 bytes"};
    }
    return {path, ""};
}

// One file of each kind in folder ("folder.EXT", "fifo.EXT", "huge.EXT").
inline std::vector<UnreadableFile> MakeUnreadableSettingsFiles(const std::filesystem::path& folder,
                                                               const std::string& extension, std::string_view head) {
    return {MakeUnreadableFile(folder / ("folder" + extension), UnreadableKind::Folder),
            MakeUnreadableFile(folder / ("fifo" + extension), UnreadableKind::Fifo),
            MakeUnreadableFile(folder / ("huge" + extension), UnreadableKind::Huge, head)};
}

// What happened since the meter was made.
class ReadMeter {
public:
    ReadMeter()
        : read_(ProcNumber("/proc/self/io", "rchar:")),
          peak_(ProcNumber("/proc/self/status", "VmHWM:")),
          start_(std::chrono::steady_clock::now()) {}

    long BytesRead() const { return ProcNumber("/proc/self/io", "rchar:") - read_; }
    long PeakGrowthKb() const { return ProcNumber("/proc/self/status", "VmHWM:") - peak_; }
    double Seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    // A refusal comes at once; the bound only has to tell it from a read
    // that blocks (a FIFO no one writes) or a wait, with room for a machine
    // busy with other test processes, where a window's start alone took over
    // a second.
    static constexpr double kAtOnceSeconds = 3.0;
    // Read nothing worth counting, the peak memory grew by less than 2 MB,
    // and it came at once.
    bool RefusedUnread() const {
        return BytesRead() < 64 * 1024 && PeakGrowthKb() < 2048 && Seconds() < kAtOnceSeconds;
    }
    std::string Report() const {
        return std::to_string(BytesRead()) + " bytes read, peak +" + std::to_string(PeakGrowthKb()) + " kB, " +
               std::to_string(Seconds()) + " s";
    }

private:
    long read_;
    long peak_;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace testing_support
