#pragma once
// A folder of firmware files for the ISP windows' tests: Intel HEX or raw
// files with a chosen last-write time, so that "Refresh" finds a known
// newest file.

#include <QDateTime>
#include <QFile>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/FileContents.h"
#include "tests/support/IntelHexText.h"
#include "tests/support/TempFolder.h"

namespace testing_support {

// Bytes that differ per seed, so banks cannot be mistaken for each other.
inline std::vector<uint8_t> SeededBytes(int seed, size_t size) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>(i * 7 + seed * 29 + (i >> 8) * 3 + 1);
    return data;
}

struct FirmwareFolder {
    FirmwareFolder() = default;
    // A folder whose paths the screenshots show (TempFolder).
    explicit FirmwareFolder(const std::string& nameInPictures) : folder(nameInPictures) {}

    TempFolder folder;

    std::string Path(const std::string& name) const { return (folder / name).string(); }

    // Writes the file and sets its last write to 2025-06-01 plus the given
    // minutes; returns its path.
    std::string Hex(const std::string& name, const std::vector<uint8_t>& data, int minutes = 0) {
        return Stamp(name, IntelHexOf(data), minutes);
    }
    std::string Raw(const std::string& name, const std::vector<uint8_t>& data, int minutes = 0) {
        return Stamp(name, std::string(data.begin(), data.end()), minutes);
    }
    std::string Stamp(const std::string& name, const std::string& contents, int minutes) {
        const std::string path = Path(name);
        WriteBytes(path, contents);
        QFile file(QString::fromStdString(path));
        if (file.open(QIODevice::ReadWrite))
            file.setFileTime(QDateTime(QDate(2025, 6, 1), QTime(8, 0)).addSecs(minutes * 60),
                             QFileDevice::FileModificationTime);
        return path;
    }
};

}  // namespace testing_support
