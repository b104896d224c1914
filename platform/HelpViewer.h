#pragma once
// Compiled HTML help files (.chm) read with chmlib: the file's title and
// default page, the context map that turns a context number into a topic
// page, and the pages themselves. Showing them is up to the windows.
//
// A help file is only ever opened as a regular file: a path that names
// anything else (a folder, a device, a pipe) is refused before chmlib sees
// it. A damaged file, an unknown context number or a missing page gives a
// failure result; nothing here throws.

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
    HelpViewer();
    ~HelpViewer();
    HelpViewer(const HelpViewer&) = delete;
    HelpViewer& operator=(const HelpViewer&) = delete;

    // Opens the help file, closing the one open before. false with a message
    // naming the file when it is missing, not a regular file or not a
    // compiled help file; no file is open then.
    bool Open(const std::filesystem::path& file, std::string* error);
    void Close();
    bool IsOpen() const;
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
    // top. nullopt when there is no such page.
    std::optional<std::string> ReadPage(std::string_view path) const;

    // A page path in the form TopicOf gives ("/dir/page.htm", a "#anchor"
    // kept); empty when it names no page or climbs above the top.
    static std::string NormalPagePath(std::string_view path);

private:
    struct Archive;

    std::optional<std::string> ReadObject(const std::string& path, size_t limit) const;
    void ReadSystemInfo();
    void ReadContextMap();

    std::unique_ptr<Archive> archive_;
    std::filesystem::path file_;
    std::string title_;
    std::string defaultPage_;
    // Context number and page path, in file order.
    std::vector<std::pair<uint32_t, std::string>> contexts_;
};

}  // namespace platform
