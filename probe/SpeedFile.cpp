/*
 * Reads and writes the bus speed factor held in Iic::IicSpeed. A readable file sets it, and a file
 * that is missing, empty or holds a non-number is rewritten with the default.
 */
#include "probe/SpeedFile.h"

#include <algorithm>
#include <ostream>
#include <string>

#include "platform/FieldStream.h"
#include "probe/port/IicDelay.h"
#include "probe/port/IicPort.h"
#include "probe/port/SettingsFolder.h"

namespace probe {

void Open_Speed_File(Iic& iic, const std::filesystem::path& file, SettingsSaves& saves) {
    std::string refused;
    auto stream = platform::FieldStream::Open(file, &refused);
    // A file that is there but refused unread is told and left as it is.
    if (!refused.empty()) {
        saves.ReadRefused(file, refused + "; speed " + std::to_string(kDefaultIicSpeed) + " is used");
        iic.IicSpeed = kDefaultIicSpeed;
        return;
    }
    bool read = stream && !stream->AtEnd();
    int16_t speed = iic.IicSpeed;
    // Fields "3" then "12" leave speed 10, the last field clamped. A non-number anywhere discards
    // the earlier fields too. A stream that yields no field keeps the current IicSpeed.
    while (read) {
        const auto field = stream->Next();
        if (!field) break;
        const auto value = platform::StrictInt16(*field);
        if (!value) read = false;
        else speed = std::clamp<int16_t>(*value, 0, kMaxIicSpeed);
    }
    if (read) {
        iic.IicSpeed = speed;
        return;
    }
    iic.IicSpeed = kDefaultIicSpeed;
    Save_Speed_File(iic, file, saves);
}

void Save_Speed_File(const Iic& iic, const std::filesystem::path& file, SettingsSaves& saves) {
    saves.Save(file, OneValueFileText(iic.IicSpeed));
}

}  // namespace probe
