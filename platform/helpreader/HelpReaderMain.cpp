// help-reader: opens one compiled help file with chmlib and hands its
// objects to the program that started it (HelpReaderProtocol.h). chmlib
// trusts the file: a damaged one can make it divide by zero or read outside
// its memory, and so it runs here, where that ends only this process (and a
// hang in it only this process, which the program kills).

#include <chm_lib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/helpreader/HelpReaderProtocol.h"

namespace {

static_assert(help_reader::kMaxPathBytes <= CHM_MAX_PATHLEN);

bool ReadAll(void* into, size_t count) {
    auto* at = static_cast<char*>(into);
    while (count > 0) {
        const ssize_t got = ::read(STDIN_FILENO, at, count);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        count -= static_cast<size_t>(got);
    }
    return true;
}

bool WriteAll(const void* from, size_t count) {
    const auto* at = static_cast<const char*>(from);
    while (count > 0) {
        const ssize_t put = ::write(STDOUT_FILENO, at, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        at += put;
        count -= static_cast<size_t>(put);
    }
    return true;
}

bool Answer(char code) { return WriteAll(&code, 1); }

int CountObject(chmFile* /*file*/, chmUnitInfo* /*unit*/, void* count) {
    ++*static_cast<size_t*>(count);
    return CHM_ENUMERATOR_CONTINUE;
}

// chmlib takes an object whose part of the directory cannot be read (a file
// cut short in it) for one the file does not hold. So the directory is read
// whole once, at the start: a file whose directory is cut or lists nothing
// gives no page and is no help file, and afterwards an object not found is
// really not in the file.
bool DirectoryReadsWhole(chmFile* file) {
    size_t objects = 0;
    return chm_enumerate(file, CHM_ENUMERATE_ALL, CountObject, &objects) != 0 && objects > 0;
}

// Answers one request for the object at path.
bool Serve(chmFile* file, const std::string& path) {
    chmUnitInfo unit{};
    if (path.find('\0') != std::string::npos || chm_resolve_object(file, path.c_str(), &unit) != CHM_RESOLVE_SUCCESS)
        return Answer(help_reader::kNoObject);
    if (unit.length > help_reader::kMaxObjectBytes) return Answer(help_reader::kDamagedObject);
    std::vector<unsigned char> bytes(static_cast<size_t>(unit.length));
    if (!bytes.empty() &&
        chm_retrieve_object(file, &unit, bytes.data(), 0, static_cast<LONGINT64>(bytes.size())) !=
            static_cast<LONGINT64>(bytes.size()))
        return Answer(help_reader::kDamagedObject);
    const auto length = static_cast<uint32_t>(bytes.size());
    return Answer(help_reader::kObject) && WriteAll(&length, sizeof length) && WriteAll(bytes.data(), bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    chmFile* file = chm_open(argv[1]);
    if (file == nullptr || !DirectoryReadsWhole(file)) {
        if (file != nullptr) chm_close(file);
        Answer(help_reader::kNotHelpFile);
        return 1;
    }
    if (!Answer(help_reader::kOpened)) return 1;
    for (;;) {
        uint32_t length = 0;
        if (!ReadAll(&length, sizeof length)) break;  // the program is done
        if (length == 0 || length > help_reader::kMaxPathBytes) break;
        std::string path(length, '\0');
        if (!ReadAll(path.data(), length) || !Serve(file, path)) break;
    }
    chm_close(file);
    return 0;
}
