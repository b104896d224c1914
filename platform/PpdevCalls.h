#pragma once
// What the ppdev port asks of the system: opening and closing its device,
// the device's requests (PPCLAIM, PPRELEASE, the register reads and
// writes), and the node the programs of this tool set claim the port on
// between them. The system's calls in the programs; a model of the kernel's
// port in the tests, where no ppdev device can be opened.

#include <cstdint>
#include <string>

#include "platform/PortIo.h"

namespace platform {

class PpdevCalls {
public:
    virtual ~PpdevCalls() = default;
    // A descriptor, or -1 with errno.
    virtual int Open(const std::string& device) = 0;
    virtual void Close(int fd) = 0;
    // request with the byte it reads or writes (none for PPCLAIM and
    // PPRELEASE): 0, or -1 with errno.
    virtual int Request(int fd, unsigned long request, unsigned char* byte) = 0;
    // A real descriptor, open for writing, of the device's node, on which
    // the programs take their claim between them (ClaimBetweenPrograms) and
    // which the caller closes with close(2); -1 with errno. It makes no
    // request of the port.
    virtual int OpenNode(const std::string& device) = 0;
};

// open(2), close(2) and ioctl(2).
PpdevCalls& SystemPpdevCalls();

// OpenPpdevPortIo (PortIo.h) through these calls.
PortIoOpen OpenPpdevPortIo(const std::string& device, uint16_t base, PpdevCalls& calls);

}  // namespace platform
