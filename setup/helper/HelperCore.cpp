#include "setup/helper/HelperCore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <system_error>

namespace drvprep_helper {

namespace {

namespace fs = std::filesystem;

void Report(const HelperEnvironment& env, const std::string& line) {
    if (env.errors != nullptr) *env.errors << "drvprep-helper: " << line << '\n';
}

// Writes the file whole: a temporary file beside it, flushed, then renamed
// over it, so that a reader never sees half a file. mtime, when given, is
// set on the new file before it takes the name.
bool WriteWhole(const HelperEnvironment& env, const fs::path& target, const std::string& bytes,
                const struct timespec* mtime = nullptr) {
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec) {
        Report(env, "cannot create " + target.parent_path().string() + ": " + ec.message());
        return false;
    }
    std::string temporary = target.string() + ".XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        Report(env, "cannot write " + target.string() + ": " + std::strerror(errno));
        return false;
    }
    size_t done = 0;
    bool ok = ::fchmod(fd, 0644) == 0;
    while (ok && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += static_cast<size_t>(n);
    }
    if (ok && mtime != nullptr) {
        const struct timespec times[2] = {*mtime, *mtime};
        ok = ::futimens(fd, times) == 0;
    }
    ok = ok && ::fsync(fd) == 0;
    const int savedErrno = errno;
    ok = (::close(fd) == 0) && ok;
    if (ok && ::rename(temporary.c_str(), target.c_str()) == 0) return true;
    Report(env, "cannot write " + target.string() + ": " + std::strerror(ok ? errno : savedErrno));
    ::unlink(temporary.c_str());
    return false;
}

// Copies a regular file of the own folder, keeping its modification time.
bool CopyWithTime(const HelperEnvironment& env, const fs::path& source, const fs::path& target) {
    struct stat info {};
    std::ifstream in(source, std::ios::binary);
    if (!in || ::stat(source.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        Report(env, "cannot read " + source.string());
        return false;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Report(env, "cannot read " + source.string());
        return false;
    }
    return WriteWhole(env, target, bytes, &info.st_mtim);
}

bool Run(const HelperEnvironment& env, const std::vector<std::string>& command) {
    const int status = env.run ? env.run(command) : -1;
    if (status == 0) return true;
    std::string line = command.front();
    for (size_t i = 1; i < command.size(); ++i) line += " " + command[i];
    Report(env, line + " failed (status " + std::to_string(status) + ")");
    return false;
}

int Port(const HelperEnvironment& env) {
    bool ok = WriteWhole(env, env.root / kModulesFile, "parport_pc\nppdev\n");
    ok = WriteWhole(env, env.root / kParportRulesFile,
                    "KERNEL==\"parport[0-9]*\", GROUP=\"lp\", MODE=\"0660\", TAG+=\"uaccess\"\n") && ok;
    // The rule must be known before ppdev makes the device nodes.
    ok = Run(env, {kUdevadm, "control", "--reload"}) && ok;
    ok = Run(env, {kModprobe, "parport_pc"}) && ok;
    ok = Run(env, {kModprobe, "ppdev"}) && ok;
    return ok ? 0 : 1;
}

int Usb(const HelperEnvironment& env, const std::string& vendor, const std::string& product) {
    const std::string rule = "SUBSYSTEM==\"usb\", ATTR{idVendor}==\"" + vendor + "\", ATTR{idProduct}==\"" + product +
                             "\", MODE=\"0660\", TAG+=\"uaccess\"\n";
    bool ok = WriteWhole(env, env.root / kBridgeRulesFile, rule);
    ok = ok && Run(env, {kUdevadm, "control", "--reload"});
    return ok ? 0 : 1;
}

int Firmware(const HelperEnvironment& env) {
    const fs::path target = env.root / kFirmwareFolder;
    bool ok = CopyWithTime(env, env.ownFolder / "brivane.spt", target / "Brivane.spt");
    std::error_code ec;
    const fs::path files = env.ownFolder / "firmware";
    if (!fs::is_directory(files, ec)) return ok ? 0 : 1;
    for (fs::directory_iterator it(files, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        ok = CopyWithTime(env, it->path(), target / it->path().filename()) && ok;
    }
    if (ec) {
        Report(env, "cannot list " + files.string() + ": " + ec.message());
        ok = false;
    }
    return ok ? 0 : 1;
}

int Reenumerate(const HelperEnvironment& env) {
    return Run(env, {kUdevadm, "trigger", "--action=add", "--subsystem-match=usb"}) ? 0 : 1;
}

}  // namespace

bool IsUsbIdText(std::string_view text) {
    if (text.size() != 4) return false;
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

int RunHelper(const std::vector<std::string>& args, const HelperEnvironment& env) {
    if (args.size() == 1 && args[0] == "port") return Port(env);
    if (args.size() == 1 && args[0] == "firmware") return Firmware(env);
    if (args.size() == 1 && args[0] == "reenumerate") return Reenumerate(env);
    if (args.size() == 3 && args[0] == "usb") {
        if (IsUsbIdText(args[1]) && IsUsbIdText(args[2])) return Usb(env, args[1], args[2]);
        Report(env, "usb needs a vendor and a product id of four lower-case hex digits");
        return 2;
    }
    Report(env, "usage: drvprep-helper port | usb VVVV PPPP | firmware | reenumerate");
    return 2;
}

}  // namespace drvprep_helper
