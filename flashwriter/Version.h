#pragma once
// The one version source of flashpen: its numbers, the "V310" text of the
// Setting window and the title its message boxes carry.

namespace flashpen {

inline constexpr int kVersionMajor = 3;
inline constexpr int kVersionMinor = 1;
inline constexpr int kVersionRevision = 0;
inline constexpr char kProgramTitle[] = "flashpen";

}  // namespace flashpen
