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
// A file that cannot be read, is empty or holds a field that is not a
// number gives speed 2 and is written afresh.
void Open_Speed_File(Iic& iic, const std::filesystem::path& file, SettingsSaves& saves);
// Creates or replaces the file; a failed write changes nothing and is told
// by saves.
void Save_Speed_File(const Iic& iic, const std::filesystem::path& file, SettingsSaves& saves);

}  // namespace probe
