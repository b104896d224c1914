#pragma once
// The status texts both register pages show while a transfer runs, when it
// has ended well and when a read failed.

namespace vex {

inline constexpr const char* kReadingText = "Reading";
inline constexpr const char* kDoneText = "  O.K.";
inline constexpr const char* kReadFailedText = "  Read failed";

}  // namespace vex
