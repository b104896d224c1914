// termios2 with BOTHER: the driver takes the speed as a number. Do not include
// <termios.h> here; its struct termios clashes with <asm/termbits.h>.

#include "platform/SerialCustomSpeed.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace platform {

bool SetCustomSerialSpeed(int fd, int baud, std::string& reason) {
    struct termios2 line {};
    if (::ioctl(fd, TCGETS2, &line) != 0) {
        reason = std::generic_category().message(errno);
        return false;
    }
    line.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    line.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    line.c_ispeed = static_cast<speed_t>(baud);
    line.c_ospeed = static_cast<speed_t>(baud);
    if (::ioctl(fd, TCSETS2, &line) != 0) {
        reason = std::generic_category().message(errno);
        return false;
    }
    // A driver writes back the speed it could really make; a UART tolerates
    // a few percent, more than that would garble every byte.
    struct termios2 actual {};
    if (::ioctl(fd, TCGETS2, &actual) != 0) {
        reason = std::generic_category().message(errno);
        return false;
    }
    const long off = std::labs(static_cast<long>(actual.c_ospeed) - baud);
    if (off * 100 > 3L * baud) {
        reason = "the driver gives " + std::to_string(actual.c_ospeed) + " baud instead";
        return false;
    }
    return true;
}

}  // namespace platform
