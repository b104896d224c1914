/*
 * Finds the newest firmware file in the folder of bank zero's path for the Refresh button.
 * NewestFileSource holds two functions: one lists a folder's entry names and one stamps a path
 * with its size and packed FAT date, or gives nothing. Real() takes the listing from the bank-file
 * discovery and stamps only files that open as regular files for reading. NewestFirmwareFile
 * filters the entries by marker and size, then keeps the highest FAT date.
 */
#include "isp/NewestFirmwareFile.h"

#include <QDateTime>
#include <QFileInfo>
#include <fcntl.h>

#include "isp/BankFileDiscovery.h"
#include "platform/RegularFile.h"
#include "ui/Text.h"

namespace vex {

namespace {

// The size test is strict, so a file of exactly 65,536 bytes is skipped.
constexpr std::uint64_t kMinimumSizeExclusive = 65536;

}  // namespace

std::uint32_t PackFatDate(int year, int month, int day, int hour, int minute, int second) {
    // Seven year bits hold 0 to 127, which is 1980 to 2107.
    if (year < 1980 || year > 2107) return 0;
    // Seconds are halved, so 20 and 21 seconds pack the same. For example, 2024-03-05 14:30:20
    // packs as (44<<25)|(3<<21)|(5<<16)|(14<<11)|(30<<5)|10.
    return static_cast<std::uint32_t>(year - 1980) << 25 | static_cast<std::uint32_t>(month & 0x0F) << 21 |
           static_cast<std::uint32_t>(day & 0x1F) << 16 | static_cast<std::uint32_t>(hour & 0x1F) << 11 |
           static_cast<std::uint32_t>(minute & 0x3F) << 5 | static_cast<std::uint32_t>((second / 2) & 0x1F);
}

NewestFileSource NewestFileSource::Real() {
    NewestFileSource source;
    source.list = DiscoveryFiles::Real().list;
    source.stamp = [](const std::string& path) -> std::optional<FirmwareFileStamp> {
        // A file counts when it can be read: a regular file only, opened
        // without ever waiting on a FIFO in a firmware folder.
        const platform::RegularFile file = platform::RegularFile::Open(path, O_RDONLY);
        if (!file.IsOpen()) return std::nullopt;
        // The time is taken as local time, so the packed date depends on the machine's time zone.
        const QDateTime written = QFileInfo(ui::ToQString(path)).lastModified().toLocalTime();
        const QDate date = written.date();
        const QTime time = written.time();
        // The size comes from the status of the descriptor that was opened, not from a second
        // look-up by path.
        return FirmwareFileStamp{static_cast<std::uint64_t>(file.Status().st_size),
                                 PackFatDate(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                                             time.second())};
    };
    return source;
}

std::string NewestFirmwareFile(const std::string& bankZeroPath, const std::string& marker,
                               const NewestFileSource& source) {
    const std::string folder = PathParts::Of(bankZeroPath).folder;
    if (folder.empty()) return {};
    std::string newest;
    std::uint32_t best = 0;
    for (const auto& name : source.list(folder)) {
        if (name.find(marker) == std::string::npos) continue;
        const auto stamp = source.stamp(folder + name);
        if (!stamp || stamp->size <= kMinimumSizeExclusive) continue;
        if (stamp->fatDate > best) {
            best = stamp->fatDate;
            newest = folder + name;
        }
    }
    return newest;
}

}  // namespace vex
