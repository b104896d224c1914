#pragma once
// Finding a firmware set's files from its bank-0 file: the banked
// companions (".H01" to ".H07" beside ".H00") and the extend file, a short
// ".hex" last part recognised by its name.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class Dialogs;
}

namespace vex {

// What discovery asks of the file system. By default: the names of a
// folder's entries in the order the file system gives them, every entry,
// no name filter (an empty folder is the current one); an entry's existence;
// the number of characters a file yields read as text, up to a limit, a
// CR LF pair counting as one (nothing when it cannot be opened).
struct DiscoveryFiles {
    std::function<std::vector<std::string>(const std::string& folder)> list;
    std::function<bool(const std::string& path)> exists;
    std::function<std::optional<size_t>(const std::string& path, size_t limit)> textLength;

    static DiscoveryFiles Real();
};

// A path split at its last '/': the folder keeps the separator; a path
// without one has an empty folder.
struct PathParts {
    std::string folder;
    std::string name;
    static PathParts Of(const std::string& path);
};

// A bank-0 file and its companions. The bank-0 path contains ".H00" or
// ".h00"; the companion of bank k is the path with its last four characters
// replaced by ".h0k" when it contains ".h00", else ".H0k".
class BankFileSet {
public:
    static std::optional<BankFileSet> Of(const std::string& bank0Path);
    std::string Companion(int bank) const;

private:
    std::string base_;
    bool lowerCase_ = false;
};

// The extend file of a bank-0 file: candidates by name, and the name pattern
// that decides among several.
class ExtendFile {
public:
    enum class Window { SerialFlash, Ksx7310, Ksx7320 };
    static constexpr size_t kMaxCandidates = 20;

    // Whether the entry name may be an extend file for the window.
    static bool IsCandidate(const std::string& name, const std::string& bank0Name, Window window);
    // Up to 20 candidate names of the folder, in listing order.
    static std::vector<std::string> Candidates(const DiscoveryFiles& files, const std::string& folder,
                                               const std::string& bank0Name, Window window);

    // The pattern from the bank-0 name: KSX 7310 form (a ".hex" name) or
    // KSX 7320 form (a ".H00" name).
    static ExtendFile Pattern7310(const std::string& bank0Name);
    static ExtendFile Pattern7320(const std::string& bank0Name);
    bool Matches(const std::string& candidate) const;

    const std::string& Prefix() const { return prefix_; }
    const std::string& Suffix() const { return suffix_; }

private:
    std::string prefix_;
    std::string suffix_;
};

// "Serial Flash": banks 1-7 from the companions, then the extend file for
// the first bank without one. bankPaths[k] is bank k's path; [0] is not
// touched. False only for a path without ".H00"/".h00" (after the message
// "Please select *.H00 file!!"), the paths then unchanged.
bool IspFindBankFiles6690(const std::string& bank0Path, std::array<std::string, 8>& bankPaths,
                          ui::Dialogs& dialogs, const DiscoveryFiles& files = DiscoveryFiles::Real());

// "KSX 7310 ISP": the extend file for bank 1; true when one was chosen.
bool IspFindExtendFile7310(const std::string& bank0Path, std::string& extendPath,
                           const DiscoveryFiles& files = DiscoveryFiles::Real());

// "KSX 7320 ISP": bank 1 from the companion, bank 2 from the extend file;
// true when both were found.
bool IspFindBankFiles7320(const std::string& bank0Path, std::string& bank1Path, std::string& extendPath,
                          ui::Dialogs& dialogs, const DiscoveryFiles& files = DiscoveryFiles::Real());

}  // namespace vex
