#pragma once
// Compiled HTML help files (.chm): the file's title and default page, the
// context map that turns a context number into a topic page, and the pages
// themselves. Showing them is up to the windows.
//
// chmlib checks nothing in the file it reads: one changed byte can make it
// divide by zero or read outside its memory. So chmlib never runs in the
// program: each open file has its own help reader, the program
// "help-reader" beside the running one (platform/helpreader), which hands
// over the objects asked for and is killed with the file. Whatever goes
// wrong with the reader closes only the file, and says why. Only what the
// reader found in the file condemns it (FileDamaged): the reader refused
// it, could not give an object whole, crashed on it or answered nonsense.
// A reader that did not answer in time (a loaded machine, a cold or
// network disk), was killed from outside or ended without failing says so,
// naming the reader, and a new reader may read the same file again.
//
// A help file is only ever opened as a regular file: a path that names
// anything else (a folder, a device, a pipe) is refused before the reader
// sees it. A damaged file, an unknown context number or a missing page gives
// a failure result; nothing here throws.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class HelpViewer {
public:
    // How long the reader may take to open the file or to answer one
    // request; a reader that takes longer is killed.
    static constexpr std::chrono::milliseconds kAnswerBound{5000};

    // With the help reader beside the running program.
    HelpViewer();
    // With the help reader given (ReaderIn a program's folder).
    explicit HelpViewer(std::filesystem::path reader, std::chrono::milliseconds answerBound = kAnswerBound);
    // The help reader of the programs in folder.
    static std::filesystem::path ReaderIn(const std::filesystem::path& folder);
    ~HelpViewer();
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    // Opens the help file, closing the one open before. false with a message
    // naming the file when it is missing, not a regular file, not a
    // compiled help file (its reader refused it or broke on it), when the
    // reader did not answer in time or ended, or when it cannot be started;
    // no file is open then.
    bool Open(const std::filesystem::path& file, std::string* error);
    void Close();
    // False after a failed Open, once a read found the file damaged or its
    // reader failed, and once the reader has ended since (killed while the
    // file lay open: LastError says so).
    bool IsOpen() const;
    // Why the file is not open: the message of the failed Open, or of the
    // read that closed it ("Cannot open the help file PATH: not a compiled
    // help file", "...: the help reader READER did not answer within 5 s",
    // "...: the help reader READER ended (killed by SIGKILL)"); empty while
    // the file is open or none was asked for.
    const std::string& LastError() const { return error_; }
    // The reader did not serve the file: it ended, answered nonsense or took
    // too long on it.
    bool ReaderBroke() const { return failure_.readerBroke; }
    // What closed the file is evidence against the file itself ("not a
    // compiled help file"): the reader refused it, crashed on it or answered
    // nonsense, or an object the file lists could not be read whole. The
    // same bytes will do the same again; a reader that took too long or was
    // killed tells nothing about the file.
    bool FileDamaged() const { return failure_.fileDamaged; }
    const std::filesystem::path& File() const { return file_; }

    // The title and default page the file was compiled with; empty when it
    // names none.
    const std::string& Title() const { return title_; }
    const std::string& DefaultPage() const { return defaultPage_; }

    // The topic page of a context number, as a path inside the file
    // ("/reg-6001a.htm"); nullopt when no file is open or its map has no
    // such number.
    std::optional<std::string> TopicOf(uint32_t context) const;

    // The bytes of a page by its path inside the file; a leading "/" is
    // optional, "." and ".." steps are resolved and may not climb out of the
    // top. nullopt when there is no such page, or when the file turns out
    // damaged there or its reader fails or has ended (the file is closed
    // then, and LastError says so).
    std::optional<std::string> ReadPage(std::string_view path) const;

    // A page path in the form TopicOf gives ("/dir/page.htm", a "#anchor"
    // kept); empty when it names no page or climbs above the top.
    static std::string NormalPagePath(std::string_view path);

private:
    class Reader;
    // Why the file closed: the reason of the message, and what it says of
    // the reader and the file.
    struct Failure {
        std::string why;
        bool readerBroke = false;
        bool fileDamaged = false;
    };

    std::optional<std::string> ReadObject(const std::string& path) const;
    // Closes the file, with the reason.
    void Fail(const Failure& failure) const;
    void ReadSystemInfo();
    void ReadContextMap();

    std::filesystem::path readerProgram_;
    std::chrono::milliseconds answerBound_;
    // The open file's reader; mutable since a read that finds the file
    // damaged, or a reader that fails or has ended, closes the file.
    mutable std::unique_ptr<Reader> reader_;
    mutable std::string error_;
    mutable Failure failure_;  // what error_ tells
    std::filesystem::path file_;
    std::string title_;
    std::string defaultPage_;
    // Context number and page path, in file order.
    std::vector<std::pair<uint32_t, std::string>> contexts_;
};

}  // namespace platform
