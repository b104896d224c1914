#pragma once
// Another program holding the printer port: a child process that claims a
// simulated port's lock file (as every program on the simulated board claims
// it, platform::ClaimBetweenPrograms) and keeps it until Release() or the
// object ends. The child does nothing but open, claim, say so on a pipe and
// wait for the pipe to close.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "platform/LockFileClaim.h"

namespace testing_support {

class PortHolder {
public:
    explicit PortHolder(const std::filesystem::path& lockFile) {
        int held[2];
        int release[2];
        if (::pipe(held) != 0 || ::pipe(release) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(held[0]);
            ::close(release[1]);
            const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            int error = 0;
            if (fd < 0 || platform::ClaimBetweenPrograms(fd, std::chrono::minutes(1), error) !=
                              platform::TimedClaimResult::Granted) {
                ::_exit(2);
            }
            const char yes = 'y';
            if (::write(held[1], &yes, 1) != 1) ::_exit(3);
            char ignored;
            while (::read(release[0], &ignored, 1) > 0) {
            }
            ::_exit(0);  // the lock goes with the process
        }
        ::close(held[1]);
        ::close(release[0]);
        release_ = release[1];
        char answer = 0;
        holding_ = child_ > 0 && ::read(held[0], &answer, 1) == 1 && answer == 'y';
        ::close(held[0]);
    }
    ~PortHolder() { Release(); }
    PortHolder(const PortHolder&) = delete;
    PortHolder& operator=(const PortHolder&) = delete;

    // The child holds the port.
    bool Holding() const { return holding_; }

    // The child lets go and ends.
    void Release() {
        if (release_ >= 0) ::close(release_);
        release_ = -1;
        if (child_ > 0) ::waitpid(child_, nullptr, 0);
        child_ = -1;
        holding_ = false;
    }

private:
    pid_t child_ = -1;
    int release_ = -1;
    bool holding_ = false;
};

}  // namespace testing_support
