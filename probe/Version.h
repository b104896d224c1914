#pragma once
// The one version source of ddcprobe: its number, the "V380" text the
// settings window shows, and the title its message boxes carry.

namespace probe {

inline constexpr int kVersionMajor = 3;
inline constexpr int kVersionMinor = 8;
inline constexpr int kVersionRevision = 0;
inline constexpr char kVersionText[] = "V380";  // "V" and the three numbers, no separators
inline constexpr char kProgramTitle[] = "Bench Desk V3.80";
inline constexpr char kVersionDate[] = "2007/12/20";

static_assert(kVersionMajor == 3 && kVersionMinor == 8 && kVersionRevision == 0,
              "kVersionText and kProgramTitle follow the version numbers");

}  // namespace probe
