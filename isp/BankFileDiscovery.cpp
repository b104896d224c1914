/*
 * Finds a firmware set's files from its bank-0 path, reaching the file system only through
 * DiscoveryFiles. BankFileSet turns a ".H00" or ".h00" path into companion names. ExtendFile
 * filters a folder listing into at most kMaxCandidates names and, when there is more than one,
 * builds a prefix and suffix pattern from the bank-0 name to choose between them. The serial-flash
 * search tries companions 1 to 7 and then looks for an extend file of at least kExtendMinimum text
 * characters. The 7310 and 7320 searches both go through FindExtendFile.
 */
#include "isp/BankFileDiscovery.h"

#include <filesystem>
#include <system_error>

#include "isp/protocol/FirmwareFile.h"
#include "ui/Dialogs.h"

namespace vex {

namespace {

constexpr const char* kSelectH00 = "Please select *.H00 file!!";
constexpr size_t kExtendMinimum = 2048;

// Only ASCII letters are lowered, so other bytes compare exactly as they stand.
std::string Lower(std::string text) {
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The text without its last four characters (empty when it is shorter).
std::string WithoutLastFour(const std::string& text) { return text.substr(0, text.size() < 4 ? 0 : text.size() - 4); }

}  // namespace

DiscoveryFiles DiscoveryFiles::Real() {
    DiscoveryFiles files;
    files.list = [](const std::string& folder) {
        std::vector<std::string> names;
        std::error_code ec;
        // An empty folder lists "."; an error when opening or advancing the iterator ends the
        // listing with the names read so far instead of throwing.
        std::filesystem::directory_iterator it(folder.empty() ? "." : folder, ec), end;
        for (; !ec && it != end; it.increment(ec)) names.push_back(it->path().filename().string());
        return names;
    };
    files.exists = [](const std::string& path) {
        std::error_code ec;
        // Because symlink_status is used, a dangling link counts as existing; on error the status
        // is "not found", which gives false.
        return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    };
    files.textLength = [](const std::string& path, size_t limit) -> std::optional<size_t> {
        const auto bytes = ReadFirmwareFile(path);
        if (!bytes) return std::nullopt;
        size_t count = 0;
        // Each pass counts one character, and a CR directly followed by LF also steps over the LF:
        // "a\r\nb" gives 3. A lone CR counts as one character.
        for (size_t at = 0; count < limit && at < bytes->size(); ++at, ++count) {
            if ((*bytes)[at] == '\r' && at + 1 < bytes->size() && (*bytes)[at + 1] == '\n') ++at;
        }
        return count;
    };
    return files;
}

PathParts PathParts::Of(const std::string& path) {
    // Only '/' splits the path, so a backslash stays inside the name.
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {"", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

std::optional<BankFileSet> BankFileSet::Of(const std::string& bank0Path) {
    BankFileSet set;
    // ".h00" is tested first, so a path containing both spellings gets lower-case companions. The
    // base always drops the last four characters: "fw.H00" with bank 2 gives "fw.H02".
    set.lowerCase_ = Contains(bank0Path, ".h00");
    if (!set.lowerCase_ && !Contains(bank0Path, ".H00")) return std::nullopt;
    set.base_ = WithoutLastFour(bank0Path);
    return set;
}

std::string BankFileSet::Companion(int bank) const {
    return base_ + (lowerCase_ ? ".h0" : ".H0") + std::to_string(bank);
}

bool ExtendFile::IsCandidate(const std::string& name, const std::string& bank0Name, Window window) {
    // Serial flash does not skip the bank-0 name, but that name still has to pass the ".hex" test
    // below.
    if (window != Window::SerialFlash && name == bank0Name) return false;
    // ".hex" is matched case-sensitively in the name as given, while the words below are matched
    // in lower case.
    if (!Contains(name, ".hex")) return false;
    const std::string lower = Lower(name);
    // The word must end the name but for four characters, and occur nowhere earlier.
    for (const std::string word : {"extend", "e", "ex", "ext", "exte", "exten"}) {
        // The first occurrence of the word must be followed by exactly four characters. For
        // "fware.hex", the first "e" is at index 4, and 4 + 1 + 4 = 9 is the name's length, so the
        // name is a candidate.
        if (name.size() <= word.size() + 3) continue;
        const auto at = lower.find(word);
        if (at != std::string::npos && at + word.size() + 4 == name.size()) return true;
    }
    // For the 7310 only, these spellings anywhere in the name also qualify, case-sensitively, e.g.
    // "fw_EXT_v2.hex".
    if (window == Window::Ksx7310) {
        for (const char* word : {"Extend", "extend", "EXTEND", "Ext", "EXT", "Exte", "EXTE", "Exten", "EXTEN"})
            if (Contains(name, word)) return true;
    }
    return false;
}

std::vector<std::string> ExtendFile::Candidates(const DiscoveryFiles& files, const std::string& folder,
                                                const std::string& bank0Name, Window window) {
    std::vector<std::string> candidates;
    for (const auto& name : files.list(folder)) {
        if (!IsCandidate(name, bank0Name, window)) continue;
        candidates.push_back(name);
        // Files listed after the twentieth candidate are never considered.
        if (candidates.size() == kMaxCandidates) break;
    }
    return candidates;
}

namespace {

// Cuts the name at the first occurrence of each word in turn, a later word
// that occurs overriding an earlier cut; npos when none occurs.
std::pair<size_t, size_t> CutAtLast(const std::string& name, std::initializer_list<const char*> words) {
    std::pair<size_t, size_t> cut{std::string::npos, 0};
    for (const std::string word : words) {
        const auto at = name.find(word);
        if (at != std::string::npos) cut = {at, word.size()};
    }
    return cut;
}

}  // namespace

ExtendFile ExtendFile::Pattern7310(const std::string& bank0Name) {
    auto cut = CutAtLast(bank0Name, {"Series", "SERIES", "series"});
    if (cut.first == std::string::npos) {
        // Unlike CutAtLast, the first shorter word found wins: "ABSe1.hex" is cut at "Se" into
        // prefix "AB" and suffix "1.hex".
        for (const std::string word : {"Serie", "Seri", "Ser", "Se"}) {
            const auto at = bank0Name.find(word);
            if (at != std::string::npos) {
                cut = {at, word.size()};
                break;
            }
        }
    }
    ExtendFile pattern;
    if (cut.first == std::string::npos) {
        // Without any series word: "fw.hex" gives prefix "fw" and suffix ".hex", which matches
        // "fw_ext.hex".
        pattern.prefix_ = WithoutLastFour(bank0Name);
        pattern.suffix_ = ".hex";
    } else {
        pattern.prefix_ = bank0Name.substr(0, cut.first);
        // The rest of the name is kept whole, ".hex" included: "PanelSeriesA.hex" gives "Panel"
        // and "A.hex", which matches "Panel_extA.hex".
        pattern.suffix_ = bank0Name.substr(cut.first + cut.second);
    }
    return pattern;
}

ExtendFile ExtendFile::Pattern7320(const std::string& bank0Name) {
    const auto cut = CutAtLast(bank0Name, {"Series", "SERIES", "series"});
    ExtendFile pattern;
    if (cut.first == std::string::npos) {
        pattern.prefix_ = WithoutLastFour(bank0Name);
        pattern.suffix_ = ".hex";
    } else {
        pattern.prefix_ = bank0Name.substr(0, cut.first);
        // The ".H00" tail is swapped for ".hex": "PanelSeriesA.H00" gives "Panel" and "A.hex".
        pattern.suffix_ = WithoutLastFour(bank0Name.substr(cut.first + cut.second)) + ".hex";
    }
    return pattern;
}

bool ExtendFile::Matches(const std::string& candidate) const {
    const std::string lower = Lower(candidate);
    for (const char* word : {"_extend", "_exten", "_exte", "_ext", "_ex", "_e", "extend", "exten", "exte", "ext",
                             "ex", "e"}) {
        // The whole lower-cased name must equal prefix + word + suffix; a name with extra text
        // anywhere fails.
        if (lower == Lower(prefix_) + word + Lower(suffix_)) return true;
    }
    return false;
}

namespace {

// Among several candidates, the first in listing order the pattern matches.
std::optional<std::string> FirstMatching(const std::vector<std::string>& candidates, const ExtendFile& pattern) {
    for (const auto& candidate : candidates)
        if (pattern.Matches(candidate)) return candidate;
    return std::nullopt;
}

}  // namespace

bool IspFindBankFiles6690(const std::string& bank0Path, std::array<std::string, 8>& bankPaths,
                          ui::Dialogs& dialogs, const DiscoveryFiles& files) {
    const auto set = BankFileSet::Of(bank0Path);
    if (!set) {
        // The message is shown before bankPaths is cleared, so on this path no entry changes.
        dialogs.ShowMessage(kSelectH00);
        return false;
    }
    // Banks 1-7 are cleared first, so paths from an earlier set cannot survive a shorter one.
    for (int k = 1; k < 8; ++k) bankPaths[k].clear();
    int bank = 1;
    for (; bank < 8; ++bank) {
        const std::string companion = set->Companion(bank);
        // The search stops at the first missing companion. With H01 and H02 present and H03
        // missing, bank 3 takes the extend file and banks 4-7 stay empty, even if H04 exists.
        if (!files.exists(companion)) break;
        bankPaths[bank] = companion;
    }
    // When all seven companions are found, no extend file is searched for.
    if (bank == 8) return true;

    const auto parts = PathParts::Of(bank0Path);
    const auto candidates = ExtendFile::Candidates(files, parts.folder, parts.name, ExtendFile::Window::SerialFlash);
    auto longEnough = [&](const std::string& name) {
        // Reading stops at 2048 characters; a file that is shorter or unreadable is not taken.
        const auto length = files.textLength(parts.folder + name, kExtendMinimum);
        return length && *length >= kExtendMinimum;
    };
    if (candidates.size() == 1) {
        // A single candidate that is too short leaves the bank empty, yet the function still
        // returns true.
        if (longEnough(candidates[0])) bankPaths[bank] = parts.folder + candidates[0];
    } else {
        // With several candidates, the first in listing order whose lower-cased name starts with
        // the bank-0 name minus four characters and is long enough wins: "FW.H00" gives stem "fw",
        // which accepts "fw_ext.hex".
        const std::string stem = Lower(WithoutLastFour(parts.name));
        for (const auto& candidate : candidates) {
            if (Lower(candidate).starts_with(stem) && longEnough(candidate)) {
                bankPaths[bank] = parts.folder + candidate;
                break;
            }
        }
    }
    return true;
}

namespace {

// The extend file beside bank 0: the only candidate, else the first one the
// chip's name pattern matches.
bool FindExtendFile(const std::string& bank0Path, ExtendFile::Window window,
                    ExtendFile (*patternOf)(const std::string&), std::string& extendPath, const DiscoveryFiles& files) {
    const auto parts = PathParts::Of(bank0Path);
    const auto candidates = ExtendFile::Candidates(files, parts.folder, parts.name, window);
    if (candidates.empty()) return false;
    const auto chosen =
        candidates.size() == 1 ? std::optional(candidates[0]) : FirstMatching(candidates, patternOf(parts.name));
    if (!chosen) return false;
    extendPath = parts.folder + *chosen;
    return true;
}

}  // namespace

bool IspFindExtendFile7310(const std::string& bank0Path, std::string& extendPath, const DiscoveryFiles& files) {
    // Cleared first, so a false result always leaves it empty.
    extendPath.clear();
    return FindExtendFile(bank0Path, ExtendFile::Window::Ksx7310, &ExtendFile::Pattern7310, extendPath, files);
}

bool IspFindBankFiles7320(const std::string& bank0Path, std::string& bank1Path, std::string& extendPath,
                          ui::Dialogs& dialogs, const DiscoveryFiles& files) {
    bank1Path.clear();
    extendPath.clear();
    const auto set = BankFileSet::Of(bank0Path);
    if (!set) {
        dialogs.ShowMessage(kSelectH00);
        return false;
    }
    bank1Path = set->Companion(1);
    // A missing companion clears both outputs and returns false with no message and no extend-file
    // search.
    if (!files.exists(bank1Path)) {
        bank1Path.clear();
        return false;
    }
    return FindExtendFile(bank0Path, ExtendFile::Window::Ksx7320, &ExtendFile::Pattern7320, extendPath, files);
}

}  // namespace vex
