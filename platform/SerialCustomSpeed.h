#pragma once
// Line speeds that have no Bnnn constant in <termios.h> (14400 baud). Linux
// sets them through the termios2 ioctls, whose header cannot be included
// together with <termios.h>, so they live in a file of their own.

#include <string>

namespace platform {

// Sets input and output speed of the open terminal fd to baud. false with the
// reason when the driver refuses it or settles on a speed more than 3 % off.
bool SetCustomSerialSpeed(int fd, int baud, std::string& reason);

}  // namespace platform
