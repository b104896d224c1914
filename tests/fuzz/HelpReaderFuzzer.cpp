// libFuzzer target: a help file of any bytes, read through
// platform::HelpViewer and the real help reader as the register help reads
// one. Whatever the bytes, this process must neither end nor hang (the
// reader may break on them, never the program), and every input gets an
// answer: the file open, or a message naming it. Seed it with
// tests/fixtures/help (README, "Fuzzing").
//
// BENCHDESK_FUZZ_KEEP=FOLDER keeps there each input that broke the reader
// (named by a hash of its bytes), for the regression table of the help
// tests.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>

#include "tests/support/HelpFiles.h"

namespace {

const std::filesystem::path& InputFile() {
    static const std::filesystem::path file = [] {
        std::string folder = (std::filesystem::temp_directory_path() / "help-fuzz-XXXXXX").string();
        if (::mkdtemp(folder.data()) == nullptr) std::abort();
        return std::filesystem::path(folder) / "input.chm";
    }();
    return file;
}

void Write(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Write(InputFile(), bytes);
    const testing_support::HelpReading reading =
        testing_support::ReadAsTheRegisterHelpDoes(InputFile(), std::chrono::milliseconds(2000));
    if (!reading.open && reading.error.rfind("Cannot open the help file " + InputFile().string() + ": ", 0) != 0)
        std::abort();
    if (reading.readerBroke) {
        if (const char* keep = std::getenv("BENCHDESK_FUZZ_KEEP"))
            Write(std::filesystem::path(keep) / (std::to_string(std::hash<std::string_view>{}(bytes)) + ".chm"), bytes);
    }
    return 0;
}
