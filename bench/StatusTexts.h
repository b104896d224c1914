#pragma once
// The status texts the register pages show while a transfer runs and when it
// has ended well.

namespace vex {

inline constexpr const char* kReadingText = "Reading";
inline constexpr const char* kDoneText = "  O.K.";

}  // namespace vex
