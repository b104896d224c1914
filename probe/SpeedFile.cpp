#include "probe/SpeedFile.h"

#include <algorithm>

#include "platform/FieldStream.h"
#include "probe/port/IicDelay.h"
#include "probe/port/IicPort.h"

namespace probe {

void Open_Speed_File(Iic& iic, const std::filesystem::path& file, std::ostream& warnings) {
    auto stream = platform::FieldStream::Open(file);
    bool read = stream && !stream->AtEnd();
    int16_t speed = iic.IicSpeed;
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
    Save_Speed_File(iic, file, warnings);
}

void Save_Speed_File(const Iic& iic, const std::filesystem::path& file, std::ostream& warnings) {
    SaveSettingsFile(file, OneValueFileText(iic.IicSpeed), warnings);
}

}  // namespace probe
