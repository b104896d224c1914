#include "platform/HelpViewer.h"

#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <csignal>
#include <cstring>
#include <system_error>
#include <vector>

#include "platform/Folders.h"
#include "platform/StartProgram.h"
#include "platform/helpreader/HelpReaderProtocol.h"

namespace platform {

namespace {

uint32_t LittleEndian32(const std::string& bytes, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

uint16_t LittleEndian16(const std::string& bytes, size_t at) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// The text up to the first NUL of a stored string field.
std::string FieldText(std::string_view field) { return std::string(field.substr(0, field.find('\0'))); }

constexpr const char* kNotHelpFile = "not a compiled help file";

// Signals a program ends by through its own fault.
bool IsFaultSignal(int signal) {
    switch (signal) {
    case SIGSEGV:
    case SIGBUS:
    case SIGFPE:
    case SIGILL:
    case SIGABRT:
    case SIGTRAP:
    case SIGSYS:
        return true;
    default:
        return false;
    }
}

// The name of a signal as the user knows it ("SIGKILL").
std::string SignalName(int signal) {
    const char* name = ::sigabbrev_np(signal);
    return name != nullptr ? std::string("SIG") + name : "signal " + std::to_string(signal);
}

}  // namespace

// The reader of the open file, and every exchange with it. A failed
// exchange says why: the reader is then of no further use.
class HelpViewer::Reader {
public:
    Reader(std::unique_ptr<ConnectedProgram> program, std::string name, std::chrono::milliseconds bound)
        : program_(std::move(program)), name_(std::move(name)), bound_(bound) {}

    // The reader's first answer: kOpened or kNotHelpFile; nullopt when it
    // failed (failure says how).
    std::optional<char> Opened(Failure* failure) {
        char answer = 0;
        if (!Receive(&answer, 1, Deadline(), failure)) return std::nullopt;
        if (answer == help_reader::kOpened || answer == help_reader::kNotHelpFile) return answer;
        *failure = Nonsense();
        return std::nullopt;
    }

    // What one request came to: the object's bytes in object, none, a
    // damaged one, or a reader that failed (failure says how).
    enum class Answer { Object, None, Damaged, Failed };
    Answer Request(const std::string& path, std::string* object, Failure* failure) {
        const auto deadline = Deadline();
        const auto length = static_cast<uint32_t>(path.size());
        std::string request(sizeof length, '\0');
        std::memcpy(request.data(), &length, sizeof length);
        request += path;
        if (!Exchanged(program_->Send(request, deadline), deadline, failure)) return Answer::Failed;
        char answer = 0;
        if (!Receive(&answer, 1, deadline, failure)) return Answer::Failed;
        if (answer == help_reader::kNoObject) return Answer::None;
        if (answer == help_reader::kDamagedObject) return Answer::Damaged;
        uint32_t size = 0;
        if (answer != help_reader::kObject) {
            *failure = Nonsense();
            return Answer::Failed;
        }
        if (!Receive(reinterpret_cast<char*>(&size), sizeof size, deadline, failure)) return Answer::Failed;
        if (size > help_reader::kMaxObjectBytes) {
            *failure = Nonsense();
            return Answer::Failed;
        }
        object->assign(size, '\0');
        return Receive(object->data(), object->size(), deadline, failure) ? Answer::Object : Answer::Failed;
    }

    // The reader has ended since its last answer (killed while the file lay
    // open); failure says how.
    bool HasEnded(Failure* failure) const {
        const std::optional<int> status = program_->EndStatus();
        if (!status) return false;
        *failure = EndedAs(status);
        return true;
    }

private:
    ConnectedProgram::Deadline Deadline() const { return std::chrono::steady_clock::now() + bound_; }

    bool Receive(char* into, size_t count, ConnectedProgram::Deadline deadline, Failure* failure) {
        return Exchanged(program_->Receive(into, count, deadline), deadline, failure);
    }

    bool Exchanged(ConnectedProgram::Exchange exchange, ConnectedProgram::Deadline deadline, Failure* failure) const {
        switch (exchange) {
        case ConnectedProgram::Exchange::Done:
            return true;
        case ConnectedProgram::Exchange::Ended:
            // How it ended, once it has: it closed the connection as it went.
            *failure = EndedAs(program_->EndStatus(deadline));
            return false;
        case ConnectedProgram::Exchange::TimedOut:
            *failure = {"the help reader " + name_ + " did not answer within " +
                            std::to_string(std::chrono::ceil<std::chrono::seconds>(bound_).count()) + " s",
                        true, false};
            return false;
        }
        return false;
    }

    // A reader that crashed on the file condemns it: a fault signal, or a
    // failure status, which a reader built with sanitizers exits with after
    // its report. One killed from outside (SIGKILL, SIGTERM, ...), one that
    // ended without failing and one that could not run at all (126, 127:
    // its libraries missing) say nothing of the file.
    Failure EndedAs(std::optional<int> status) const {
        if (status && WIFSIGNALED(*status) && IsFaultSignal(WTERMSIG(*status))) return Nonsense();
        if (status && WIFEXITED(*status) && WEXITSTATUS(*status) != 0 && WEXITSTATUS(*status) != 126 &&
            WEXITSTATUS(*status) != 127)
            return Nonsense();
        std::string how;
        if (status && WIFSIGNALED(*status)) how = " (killed by " + SignalName(WTERMSIG(*status)) + ")";
        if (status && WIFEXITED(*status) && WEXITSTATUS(*status) != 0)
            how = " (exit status " + std::to_string(WEXITSTATUS(*status)) + ")";
        return {"the help reader " + name_ + " ended" + how, true, false};
    }

    // The reader broke on the file: it crashed or gave an answer that
    // cannot be.
    static Failure Nonsense() { return {kNotHelpFile, true, true}; }

    std::unique_ptr<ConnectedProgram> program_;
    std::string name_;
    std::chrono::milliseconds bound_;
};

HelpViewer::HelpViewer() : HelpViewer(ReaderIn(ProgramFolder())) {}

HelpViewer::HelpViewer(std::filesystem::path reader, std::chrono::milliseconds answerBound)
    : readerProgram_(std::move(reader)), answerBound_(answerBound) {}

HelpViewer::~HelpViewer() = default;

std::filesystem::path HelpViewer::ReaderIn(const std::filesystem::path& folder) {
    return folder / help_reader::kReaderProgram;
}

bool HelpViewer::Open(const std::filesystem::path& path, std::string* error) {
    const std::filesystem::path file = path;  // Close() empties File(), which path may be
    Close();
    // Leaves nothing open, with the reason.
    auto fail = [&](const Failure& failure) {
        Close();
        failure_ = failure;
        error_ = "Cannot open the help file " + file.string() + ": " + failure.why;
        if (error) *error = error_;
        return false;
    };
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) return fail({"no such file"});
    // Only a regular file: a pipe or a device could block or never end.
    if (!std::filesystem::is_regular_file(status)) return fail({"not a regular file"});
    std::string startError;
    auto program = ConnectedProgram::Start(readerProgram_, {file.string()}, &startError);
    if (!program) {
        // "cannot start READER: reason", as the reason of this message.
        if (!startError.empty()) startError[0] = static_cast<char>(std::tolower(startError[0]));
        return fail({startError});
    }
    auto reader = std::make_unique<Reader>(std::move(program), readerProgram_.string(), answerBound_);
    Failure failure;
    const std::optional<char> opened = reader->Opened(&failure);
    if (!opened) return fail(failure);
    if (*opened != help_reader::kOpened) return fail({kNotHelpFile, false, true});
    reader_ = std::move(reader);
    file_ = file;
    ReadSystemInfo();
    ReadContextMap();
    // The file's own tables damaged, or the reader failed on them.
    if (!reader_) {
        const Failure reason = failure_;
        return fail(reason);
    }
    return true;
}

void HelpViewer::Close() {
    reader_.reset();
    error_.clear();
    failure_ = {};
    file_.clear();
    title_.clear();
    defaultPage_.clear();
    contexts_.clear();
}

bool HelpViewer::IsOpen() const {
    Failure failure;
    if (reader_ && reader_->HasEnded(&failure)) Fail(failure);
    return reader_ != nullptr;
}

std::optional<std::string> HelpViewer::ReadObject(const std::string& path) const {
    if (!IsOpen() || path.empty() || path.size() > help_reader::kMaxPathBytes || path.find('\0') != std::string::npos)
        return std::nullopt;
    std::string object;
    Failure failure;
    switch (reader_->Request(path, &object, &failure)) {
    case Reader::Answer::Object:
        return object;
    case Reader::Answer::None:
        return std::nullopt;
    case Reader::Answer::Damaged:
        Fail({kNotHelpFile, false, true});
        return std::nullopt;
    case Reader::Answer::Failed:
        Fail(failure);
        return std::nullopt;
    }
    return std::nullopt;
}

void HelpViewer::Fail(const Failure& failure) const {
    reader_.reset();
    failure_ = failure;
    error_ = "Cannot open the help file " + file_.string() + ": " + failure.why;
}

// #SYSTEM: a version word, then records of a 16-bit code, a 16-bit length and
// that many bytes. Code 2 is the default page, code 3 the title.
void HelpViewer::ReadSystemInfo() {
    const auto system = ReadObject("/#SYSTEM");
    if (!system) return;
    size_t at = 4;
    while (at + 4 <= system->size()) {
        const uint16_t code = LittleEndian16(*system, at);
        const uint16_t length = LittleEndian16(*system, at + 2);
        at += 4;
        if (length > system->size() - at) break;
        const std::string_view field(system->data() + at, length);
        if (code == 2) defaultPage_ = NormalPagePath(FieldText(field));
        if (code == 3) title_ = FieldText(field);
        at += length;
    }
}

// #IVB: the byte count of the entries, then entries of a context number and
// the offset in #STRINGS of the NUL-terminated page name.
void HelpViewer::ReadContextMap() {
    const auto map = ReadObject("/#IVB");
    const auto strings = ReadObject("/#STRINGS");
    if (!map || !strings || map->size() < 4) return;
    const size_t end = 4 + std::min<size_t>(LittleEndian32(*map, 0), map->size() - 4);
    for (size_t at = 4; at + 8 <= end; at += 8) {
        const uint32_t context = LittleEndian32(*map, at);
        const uint32_t offset = LittleEndian32(*map, at + 4);
        if (offset >= strings->size()) continue;
        const std::string page = NormalPagePath(FieldText(std::string_view(*strings).substr(offset)));
        if (!page.empty()) contexts_.emplace_back(context, page);
    }
}

std::optional<std::string> HelpViewer::TopicOf(uint32_t context) const {
    if (!reader_) return std::nullopt;
    for (const auto& [number, page] : contexts_)
        if (number == context) return page;
    return std::nullopt;
}

std::optional<std::string> HelpViewer::ReadPage(std::string_view path) const {
    std::string page = NormalPagePath(path.substr(0, path.find_first_of("#?")));
    if (page.empty() || page == "/") return std::nullopt;
    return ReadObject(page);
}

std::string HelpViewer::NormalPagePath(std::string_view path) {
    std::string fragment;
    if (const size_t hash = path.find('#'); hash != std::string_view::npos) {
        fragment = path.substr(hash);
        path = path.substr(0, hash);
    }
    std::vector<std::string> steps;
    size_t at = 0;
    while (at <= path.size()) {
        size_t next = path.find_first_of("/\\", at);
        if (next == std::string_view::npos) next = path.size();
        const std::string_view step = path.substr(at, next - at);
        if (step == "..") {
            if (steps.empty()) return {};
            steps.pop_back();
        } else if (!step.empty() && step != ".") {
            steps.emplace_back(step);
        }
        at = next + 1;
    }
    if (steps.empty()) return {};
    std::string normal;
    for (const auto& step : steps) normal += "/" + step;
    return normal + fragment;
}

}  // namespace platform
