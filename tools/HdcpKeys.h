#pragma once
// HDCP key files: reading a key file into the key data, the
// search for the first loadable one, the name of the next one, and the
// "KeyRecord.txt" line of every write. Keys are secrets: no key or value
// byte goes into a message, a log line or a file other than the EEPROM, and
// the buffers are zeroed when cleared and when they go.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "device/HdcpKeyData.h"

namespace vex {

// The name with its ASCII letters in lower case.
std::string HdcpLowerName(std::string name);

// The low 16 bits of a sum as four upper-case hex digits, high byte first.
std::string HdcpChecksumText(uint32_t sum);

// The file of that name in the folder: as spelled, else the one whose name
// differs only in case; nothing when there is none.
std::optional<std::filesystem::path> HdcpKeyFileOnDisk(const std::filesystem::path& folder, const std::string& name);

// Reads the named key file of the folder whole into text (key material: the
// caller wipes it). False when the name lacks "hdcpkey_" (in any case) or
// the file cannot be read: missing, not a regular file (a FIFO is refused
// unread), or larger than any key file (refused before it is read); then
// `error` (when given) says why a file that is there could not be read.
bool HdcpReadKeyFile(const std::filesystem::path& folder, const std::string& name, std::string& text,
                     std::string* error = nullptr);

// Takes 336 key records (a hex number, of which the low byte counts, and a
// word that is skipped) and up to 40 value characters from the whitespace-
// separated items of the text. On success the key bytes, the values (0
// where the file gives none) and HdcpKeySum are replaced; on failure
// nothing changes.
bool HdcpParseKeyFile(std::string_view text, HdcpKeyData& data);

enum class HdcpLoad { Loaded, Missing, Illegal, BadData };

// Checks that the named file exists, opens and parses it into data; the
// name becomes data.name whatever the outcome. onDisk receives the loaded
// file's path; error, for a file that is there and cannot be read
// (Illegal), why.
HdcpLoad HdcpLoadKeyFile(const std::filesystem::path& folder, const std::string& name, HdcpKeyData& data,
                         std::filesystem::path* onDisk = nullptr, std::string* error = nullptr);

// The first loadable key file of the folder ("hdcpkey_????????.txt" in any
// case, lowest name first), loaded into data; its name, or nothing.
std::optional<std::string> HdcpFindKeyFile(const std::filesystem::path& folder, HdcpKeyData& data);

// The name after "hdcpkey_" + 8 digits + ".txt" (any case), lower-cased;
// nothing for another name or after 99999999.
std::optional<std::string> HdcpNextKeyName(const std::string& name);

// One line of "KeyRecord.txt".
struct HdcpRecordLine {
    std::string fileName;
    std::string checksum;
    std::string date;
    std::string time;
    bool ok = false;
};

inline constexpr const char* kHdcpRecordFile = "KeyRecord.txt";

// What an append did: the whole line is in the file, or the file is byte for
// byte as before (a file the append created is gone again), or, when even
// cutting it back failed, it ends in part of the line. reason: why the
// append failed.
struct HdcpRecordAppend {
    enum Result { Appended, Unchanged, Torn } result = Appended;
    std::string reason;
};

// Appends the line to the folder's "KeyRecord.txt", flushed to disk; a
// write that fails part way (a full disk) is cut back off the file.
HdcpRecordAppend HdcpAppendKeyRecord(const std::filesystem::path& folder, const HdcpRecordLine& line);

}  // namespace vex
