#include "tools/HdcpKeys.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <system_error>
#include <vector>

#include "platform/AsciiText.h"
#include "platform/AtomicFile.h"
#include "platform/RegularFile.h"

namespace vex {

namespace {

constexpr const char* kKeyWord = "hdcpkey_";
constexpr size_t kKeyWordLength = 8;
constexpr size_t kNumberLength = 8;
constexpr size_t kKeyFileNameLength = 20;  // "hdcpkey_" + 8 + ".txt"
constexpr uint32_t kLastNumber = 99999999;
// A key file holds a few kilobytes; a file far larger is no key file and is
// refused before a byte of it is read.
constexpr size_t kKeyFileLimit = size_t{1} << 20;

// Overwrites a text that held key material before it goes.
void WipeText(std::string& text) {
    volatile char* p = text.data();
    for (size_t i = 0; i < text.size(); ++i) p[i] = 0;
    text.clear();
}

// The whitespace-separated items of a text one after the other, as a
// stream's >> takes them, without copying the key material.
class Items {
public:
    explicit Items(std::string_view text) : text_(text) {}

    // The next item; empty at the end.
    std::string_view Next() {
        SkipBlanks();
        const size_t start = at_;
        while (at_ < text_.size() && !Blank(text_[at_])) ++at_;
        return text_.substr(start, at_ - start);
    }
    // The next character that is not blank; nothing at the end.
    std::optional<char> NextChar() {
        SkipBlanks();
        if (at_ >= text_.size()) return std::nullopt;
        return text_[at_++];
    }

private:
    static bool Blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
    void SkipBlanks() {
        while (at_ < text_.size() && Blank(text_[at_])) ++at_;
    }

    std::string_view text_;
    size_t at_ = 0;
};

// The low byte of a hex number with an optional 0x prefix; nothing for a
// text that is not such a number.
std::optional<uint8_t> LowByteOfHex(std::string_view text) {
    size_t at = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) at = 2;
    if (at >= text.size()) return std::nullopt;
    unsigned value = 0;
    for (; at < text.size(); ++at) {
        const int digit = platform::HexDigitOf(text[at]);
        if (digit < 0) return std::nullopt;
        value = (value * 16 + static_cast<unsigned>(digit)) & 0xFF;
    }
    return static_cast<uint8_t>(value);
}

bool IsKeyFilePattern(const std::string& name) {
    const std::string lower = HdcpLowerName(name);
    return lower.size() == kKeyFileNameLength && lower.compare(0, kKeyWordLength, kKeyWord) == 0 &&
           lower.compare(kKeyFileNameLength - 4, 4, ".txt") == 0;
}

}  // namespace

std::string HdcpLowerName(std::string name) {
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

std::string HdcpChecksumText(uint32_t sum) { return platform::HexText(sum & 0xFFFF, 4); }

std::optional<std::filesystem::path> HdcpKeyFileOnDisk(const std::filesystem::path& folder, const std::string& name) {
    namespace fs = std::filesystem;
    // Only a plain name: the file is always one of the key folder.
    if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return std::nullopt;
    std::error_code ec;
    const fs::path spelled = folder / name;
    if (fs::is_regular_file(spelled, ec)) return spelled;
    const std::string wanted = HdcpLowerName(name);
    std::vector<fs::path> matches;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (HdcpLowerName(it->path().filename().string()) == wanted && it->is_regular_file(ec)) matches.push_back(it->path());
    }
    if (matches.empty()) return std::nullopt;
    std::sort(matches.begin(), matches.end());
    return matches.front();
}

bool HdcpReadKeyFile(const std::filesystem::path& folder, const std::string& name, std::string& text,
                     std::string* error) {
    if (HdcpLowerName(name).find(kKeyWord) == std::string::npos) return false;
    const auto path = HdcpKeyFileOnDisk(folder, name);
    if (!path) return false;
    // A FIFO put in the file's place or a huge file would hold the window:
    // only a regular file within the bound is read.
    return platform::ReadWholeFile(*path, text, error, kKeyFileLimit);
}

bool HdcpParseKeyFile(std::string_view text, HdcpKeyData& data) {
    HdcpKeyData read;  // wiped when it goes
    Items items(text);
    for (int k = 0; k < HdcpKeyData::kKeyBytes; ++k) {
        const std::string_view number = items.Next();
        const std::string_view word = items.Next();
        const auto byte = word.empty() ? std::nullopt : LowByteOfHex(number);
        if (!byte) return false;
        read.HdcpKeyBytes[static_cast<size_t>(k)] = *byte;
    }
    for (int k = 0; k < HdcpKeyData::kValueBytes; ++k) {
        const std::optional<char> value = items.NextChar();
        if (!value) break;
        read.HdcpKeyValues[static_cast<size_t>(k)] = static_cast<uint8_t>(*value);
    }
    data.HdcpKeyBytes = read.HdcpKeyBytes;
    data.HdcpKeyValues = read.HdcpKeyValues;
    data.HdcpKeySum = data.Sum();
    return true;
}

HdcpLoad HdcpLoadKeyFile(const std::filesystem::path& folder, const std::string& name, HdcpKeyData& data,
                         std::filesystem::path* onDisk, std::string* error) {
    data.name = name;
    const auto path = HdcpKeyFileOnDisk(folder, name);
    if (!path) return HdcpLoad::Missing;
    std::string text;
    if (!HdcpReadKeyFile(folder, name, text, error)) return HdcpLoad::Illegal;
    const bool parsed = HdcpParseKeyFile(text, data);
    WipeText(text);
    if (!parsed) return HdcpLoad::BadData;
    if (onDisk) *onDisk = *path;
    return HdcpLoad::Loaded;
}

std::optional<std::string> HdcpFindKeyFile(const std::filesystem::path& folder, HdcpKeyData& data) {
    namespace fs = std::filesystem;
    std::error_code ec;
    std::vector<std::string> names;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (IsKeyFilePattern(name) && it->is_regular_file(ec)) names.push_back(name);
    }
    // The lowest number first, whatever the case of the names.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string la = HdcpLowerName(a);
        const std::string lb = HdcpLowerName(b);
        return la != lb ? la < lb : a < b;
    });
    for (const std::string& name : names) {
        std::string text;
        const bool loaded = HdcpReadKeyFile(folder, name, text) && HdcpParseKeyFile(text, data);
        WipeText(text);
        if (loaded) {
            data.name = name;
            return name;
        }
    }
    return std::nullopt;
}

std::optional<std::string> HdcpNextKeyName(const std::string& name) {
    if (!IsKeyFilePattern(name)) return std::nullopt;
    const std::string digits = name.substr(kKeyWordLength, kNumberLength);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
    const uint32_t number = static_cast<uint32_t>(std::stoul(digits));
    if (number >= kLastNumber) return std::nullopt;
    char next[kNumberLength + 1];
    std::snprintf(next, sizeof next, "%08u", number + 1);
    return HdcpLowerName(std::string(kKeyWord) + next + name.substr(kKeyWordLength + kNumberLength));
}

HdcpRecordAppend HdcpAppendKeyRecord(const std::filesystem::path& folder, const HdcpRecordLine& line) {
    const std::filesystem::path path = folder / kHdcpRecordFile;
    const std::string text = line.fileName + "\t" + line.checksum + "\t" + line.date + "\t" + line.time + "\t" +
                             (line.ok ? "OK" : "NG") + "\n";
    // Opened as a regular file only: a FIFO or device in its place is
    // refused at once, never waited on.
    bool created = false;
    platform::RegularFile file = platform::RegularFile::Open(path, O_WRONLY | O_APPEND);
    if (!file.IsOpen() && file.Missing()) {
        file = platform::RegularFile::Open(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL);
        created = file.IsOpen();
    }
    if (!file.IsOpen()) return {HdcpRecordAppend::Unchanged, file.Reason()};
    const off_t before = file.Status().st_size;
    int failure = 0;
    for (size_t done = 0; done < text.size() && failure == 0;) {
        const ssize_t n = ::write(file.Descriptor(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) failure = n < 0 ? errno : EIO;
        else done += static_cast<size_t>(n);
    }
    // The record is the only trace of a consumed key: it must be on disk.
    if (failure == 0 && ::fsync(file.Descriptor()) != 0) failure = errno;
    if (failure == 0) {
        failure = file.Close();
        if (failure == 0) return {};
        file = platform::RegularFile::Open(path, O_WRONLY);
    }
    // Cut the part of the line that went in back off, so the next line does
    // not join it.
    bool restored = file.IsOpen() && ::ftruncate(file.Descriptor(), before) == 0;
    file.Close();
    if (restored && created) restored = ::unlink(path.c_str()) == 0;
    return {restored ? HdcpRecordAppend::Unchanged : HdcpRecordAppend::Torn, std::strerror(failure)};
}

}  // namespace vex
