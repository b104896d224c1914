#pragma once
// The status texts the register pages and the access-port window show while
// a transfer runs, when it has ended well and when a read or write failed.

namespace vex {

inline constexpr const char* kReadingText = "Reading";
inline constexpr const char* kDoneText = "  O.K.";
inline constexpr const char* kReadFailedText = "  Read failed";
inline constexpr const char* kWriteFailedText = "  Write failed";

}  // namespace vex
