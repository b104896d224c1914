#pragma once
// The help files of the tests (tests/fixtures/help) and the help reader the
// build made, or a script around it that a test can slow or kill. A test
// that opens help files places the reader beside its program, as the
// install does. The target that includes this defines
// BENCHDESK_HELP_READER and BENCHDESK_HELP_FIXTURE.

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "platform/HelpViewer.h"
#include "tests/support/FileContents.h"

namespace testing_support {

inline std::filesystem::path BuiltHelpReader() { return BENCHDESK_HELP_READER; }
inline std::filesystem::path HelpFixture() { return BENCHDESK_HELP_FIXTURE; }

// Links the built help reader into a program's folder.
inline void PlaceHelpReaderIn(const std::filesystem::path& programFolder) {
    std::filesystem::create_symlink(BuiltHelpReader(), platform::HelpViewer::ReaderIn(programFolder));
}

// Places a script in a program's folder as its help reader, around the
// built one: it runs the shell lines before and then becomes the built
// reader (same process), so that a test can count, slow or kill the real
// reader. The lines below are for before.
inline std::filesystem::path WrapHelpReaderIn(const std::filesystem::path& programFolder, const std::string& before) {
    const auto reader = platform::HelpViewer::ReaderIn(programFolder);
    std::filesystem::remove(reader);
    WriteBytes(reader, "#!/bin/sh\n" + before + "\nexec '" + BuiltHelpReader().string() + "' \"$@\"\n");
    std::filesystem::permissions(reader, std::filesystem::perms::owner_all);
    return reader;
}

// Each reader started adds its process id as a line to file.
inline std::string NoteReaderIn(const std::filesystem::path& file) { return "echo $$ >> '" + file.string() + "'"; }
// The process ids of the readers noted in file, in the order they started.
inline std::vector<pid_t> ReadersNotedIn(const std::filesystem::path& file) {
    std::vector<pid_t> readers;
    std::istringstream lines(Contents(file));
    for (long pid = 0; lines >> pid;) readers.push_back(static_cast<pid_t>(pid));
    return readers;
}
// The first reader started after the marker file was made does what the
// shell command says (and removes the marker): "exec sleep 60" hangs it
// until it is killed, "kill -KILL $$" kills it.
inline std::string OnceMarked(const std::filesystem::path& marker, const std::string& command) {
    return "if rm '" + marker.string() + "' 2>/dev/null; then " + command + "; fi";
}

// One byte of the project's help file changed: at an offset, from what the
// file holds there to another value.
struct HelpFixtureByte {
    size_t at;
    unsigned char from;
    unsigned char to;
};

// The project's help file with bytes changed; empty when it does not hold
// what a change expects (the file was rebuilt: find the inputs again).
inline std::string HelpFixtureChanged(std::initializer_list<HelpFixtureByte> changes) {
    std::string bytes = Contents(HelpFixture());
    for (const HelpFixtureByte& change : changes) {
        if (change.at >= bytes.size() || static_cast<unsigned char>(bytes[change.at]) != change.from) return {};
        bytes[change.at] = static_cast<char>(change.to);
    }
    return bytes;
}

// The project's help file with its LZX window size (in the control data of
// its compressed section) set to 0: one changed byte on which chmlib
// divides by zero as it opens the file.
inline std::string HelpFixtureWithWindowSizeZero() {
    std::string bytes = Contents(HelpFixture());
    const size_t control = bytes.find("LZXC");
    if (control == std::string::npos || control + 16 > bytes.size()) return {};
    // "LZXC", version, reset interval, then the window size (32-bit).
    bytes.replace(control + 12, 4, std::string(4, '\0'));
    return bytes;
}

// What reading a help file came to: open to the end, or why not.
struct HelpReading {
    bool open = false;
    std::string error;  // the viewer's message when it is not
    bool readerBroke = false;
};

// Reads a help file as the register help does, through the built reader:
// opened, then the pages of the project's context numbers (which damaged
// copies of its help file keep), the default page, the start page and the
// file's own tables of topics and addresses.
inline HelpReading ReadAsTheRegisterHelpDoes(const std::filesystem::path& file,
                                             std::chrono::milliseconds bound = platform::HelpViewer::kAnswerBound) {
    constexpr uint32_t kContexts[] = {0x6001A, 0x60031, 0xA0031, 0xA21A0, 0xB14CA};
    constexpr const char* kPages[] = {"/start.htm", "/#TOPICS", "/#URLTBL", "/#URLSTR"};
    platform::HelpViewer help(BuiltHelpReader(), bound);
    HelpReading reading;
    if (help.Open(file, &reading.error)) {
        for (const uint32_t context : kContexts)
            if (const auto page = help.TopicOf(context)) help.ReadPage(*page);
        if (!help.DefaultPage().empty()) help.ReadPage(help.DefaultPage());
        for (const char* page : kPages) help.ReadPage(page);
    }
    reading.open = help.IsOpen();
    if (!reading.open) reading.error = help.LastError();
    reading.readerBroke = help.ReaderBroke();
    return reading;
}

}  // namespace testing_support
