#pragma once
// A printer port on a USB adapter that was pulled out while its device stays
// open, for the ppdev backend's system calls (platform::PpdevCalls): the
// device opens, every PPCLAIM fails with ENXIO (no such device), and every
// other request fails as one made without the port (EINVAL). Claims counts
// the PPCLAIMs made, so a test sees that each press tried the port.

#include <linux/ppdev.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <string>

#include "platform/PpdevCalls.h"

namespace testing_support {

class UnpluggedParport final : public platform::PpdevCalls {
public:
    int Open(const std::string&) override { return nextFd_++; }
    // No node to claim between programs: the port goes straight to PPCLAIM.
    int OpenNode(const std::string&) override { return -1; }
    void Close(int) override {}
    int Request(int, unsigned long request, unsigned char*) override {
        if (request == PPCLAIM) ++claims_;
        errno = request == PPCLAIM ? ENXIO : EINVAL;
        return -1;
    }

    int Claims() const { return claims_; }

private:
    int nextFd_ = 100;
    int claims_ = 0;
};

}  // namespace testing_support
