#pragma once
// The tool bar's "Open File" and "Save File" on the Control Register and IIC
// Device tabs: page files (".ksx", the 256 bytes of the page image, raw) and
// register scripts (".pro", run against the chip, see RegisterScript.h), and
// the page-file load of the grid compare.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace vex {

class BoardAccess;
class Notices;
struct BenchState;
class TfMainForm;

class PageFiles {
public:
    static constexpr const char* kSaveFilter = "KSX bench desk(*.ksx)|*.ksx";
    static constexpr const char* kOpenFilter = "KSX bench desk(*.ksx)|*.ksx|KSX bench desk(*.pro)|*.pro";
    static constexpr const char* kOutputFilter = "Test Pattenl(*.pat)|*.pat|Registerl(*.pro)|*.pro";
    // The open dialog's filters: a page file or a script.
    static constexpr int kPageFileFilter = 1;
    static constexpr int kScriptFilter = 2;

    PageFiles(BoardAccess& board, Notices& notices, BenchState& bench, TfMainForm& frame);

    void tlOpenClick();
    void tlSaveClick();

    // Loads a page file chosen in the open dialog into BenchState.CompareImage:
    // -1 cancelled, 0 loaded, 1 anything else (the script filter was left
    // selected, the file could not be opened or holds fewer than 256 bytes);
    // only a whole file replaces the image.
    int32_t LoadCompareImage();

    // The filter each dialog showed last: the next run starts with it.
    int OpenDialog1FilterIndex = 1;
    int SaveDialog1FilterIndex = 1;
    int SaveDialog3FilterIndex = 1;

private:
    void LoadPageFile(const std::filesystem::path& path);
    void RunScript(const std::filesystem::path& path);
    // A page file or script that cannot be read (missing, unreadable, no
    // regular file, too large): the reader's error in a box.
    void SayCannotRead(const std::string& error);
    // Writes bytes over path without ever leaving a half-written file; says
    // so, naming the file, when it cannot.
    bool WriteOrSay(const std::filesystem::path& path, const std::string& bytes);
    void ShowPageImageIn(int tab);
    // Why the image is not the page or device the active tab's grid shows,
    // or nothing when it is.
    std::optional<std::string> ImageNotShown() const;

    BoardAccess& board_;
    Notices& notices_;
    BenchState& bench_;
    TfMainForm& frame_;
};

}  // namespace vex
