#pragma once

#include <cstdint>

namespace platform {

// The X key symbols the hot key code names; a Latin-1 key's symbol is its
// character code.
namespace keysym {
constexpr uint32_t kSpace = 0x0020;
constexpr uint32_t kControlL = 0xFFE3;
constexpr uint32_t kCapsLock = 0xFFE5;
constexpr uint32_t kAltL = 0xFFE9;
constexpr uint32_t kAltR = 0xFFEA;
constexpr uint32_t kNumLock = 0xFF7F;
}  // namespace keysym

}  // namespace platform
