#pragma once
// The newest firmware file of a folder, as the ISP windows' "Refresh" takes
// it: the newest entry whose name contains a marker (".H00", ".hex"), judged
// by the packed FAT date of its last write.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vex {

// A FAT date and time: bits 25-31 years since 1980, 21-24 month, 16-20 day,
// 11-15 hours, 5-10 minutes, 0-4 seconds / 2. A time outside 1980-2107
// packs as 0.
std::uint32_t PackFatDate(int year, int month, int day, int hour, int minute, int second);

// What the rule asks of an entry: its size and FAT date, nothing when it is
// no regular file that can be opened for reading.
struct FirmwareFileStamp {
    std::uint64_t size = 0;
    std::uint32_t fatDate = 0;
};

// The rule's view of the file system. By default: a folder's entry names in
// the order the file system gives them; the stamp from the local time of the
// file's last write.
struct NewestFileSource {
    std::function<std::vector<std::string>(const std::string& folder)> list;
    std::function<std::optional<FirmwareFileStamp>(const std::string& path)> stamp;

    static NewestFileSource Real();
};

// The folder of bankZeroPath (up to its last '/') + the name of the newest
// entry whose name contains marker (exact case) and which is larger than
// 65,536 bytes. Dates compare unsigned; a date of 0 never wins, on equal
// dates the entry listed first stays. Empty when nothing counts, and for a
// path without a folder (the current folder is never listed).
std::string NewestFirmwareFile(const std::string& bankZeroPath, const std::string& marker,
                               const NewestFileSource& source = NewestFileSource::Real());

}  // namespace vex
