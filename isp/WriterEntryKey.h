#pragma once
// The two-byte key that puts a KSX7310 writer MCU into its writer ISP mode:
// [Writer] EntryKey of vexbench.ini, four hex digits, high byte first. The
// key is a secret of the writer firmware: it is never logged or shown.

#include <cstdint>

namespace platform {
class IniFile;
}

namespace vex {

inline constexpr uint16_t kDefaultWriterEntryKey = 0x5AC3;

// The setting's key; the default when it is missing or not four hex digits.
uint16_t ReadWriterEntryKey(const platform::IniFile& ini);

}  // namespace vex
