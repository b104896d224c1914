#pragma once
// "Speed.par": the bus speed factor as one number (" 2" and a line break).

#include <cstdint>
#include <filesystem>

namespace probe {

class Iic;
class SettingsSaves;

inline constexpr int16_t kDefaultIicSpeed = 2;
inline constexpr int16_t kMaxIicSpeed = 10;

// Sets IicSpeed from the file, the last field winning, clamped to 0..10.
// A missing or empty file or a field that is not a number gives speed 2,
// written afresh. A file that is there but refused unread (a FIFO, a
// folder, past the settings bound) gives speed 2, is told by saves and left
// as it is.
void Open_Speed_File(Iic& iic, const std::filesystem::path& file, SettingsSaves& saves);
// Creates or replaces the file; a failed write changes nothing and is told
// by saves.
void Save_Speed_File(const Iic& iic, const std::filesystem::path& file, SettingsSaves& saves);

}  // namespace probe
