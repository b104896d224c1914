#pragma once
// The status texts the register pages and the access-port window show while
// a transfer runs, when it has ended well, when a read or write failed and
// when a write was refused.

namespace vex {

inline constexpr const char* kReadingText = "Reading";
inline constexpr const char* kDoneText = "  O.K.";
inline constexpr const char* kReadFailedText = "  Read failed";
inline constexpr const char* kWriteFailedText = "  Write failed";
// A write refused because a cell it would send holds no value: it is blank,
// as a read that failed or nothing yet left it, or its text is no hex byte.
inline constexpr const char* kNoValueText = "  Not sent: no value";

}  // namespace vex
