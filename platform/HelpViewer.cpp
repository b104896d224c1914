#include "platform/HelpViewer.h"

#include <chm_lib.h>

#include <algorithm>
#include <system_error>
#include <vector>

namespace platform {

namespace {

// A page or internal file larger than this is taken for a damaged file.
constexpr size_t kMaxObjectSize = 16u << 20;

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

}  // namespace

struct HelpViewer::Archive {
    explicit Archive(chmFile* opened) : handle(opened) {}
    ~Archive() { chm_close(handle); }
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    chmFile* handle;
};

HelpViewer::HelpViewer() = default;

HelpViewer::~HelpViewer() = default;

bool HelpViewer::Open(const std::filesystem::path& file, std::string* error) {
    Close();
    auto fail = [&](const std::string& why) {
        if (error) *error = "Cannot open the help file " + file.string() + ": " + why;
        return false;
    };
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(status)) return fail("no such file");
    // Only a regular file: a pipe or a device could block or never end.
    if (!std::filesystem::is_regular_file(status)) return fail("not a regular file");
    chmFile* handle = chm_open(file.c_str());
    if (handle == nullptr) return fail("not a compiled help file");
    archive_ = std::make_unique<Archive>(handle);
    file_ = file;
    ReadSystemInfo();
    ReadContextMap();
    return true;
}

void HelpViewer::Close() {
    archive_.reset();
    file_.clear();
    title_.clear();
    defaultPage_.clear();
    contexts_.clear();
}

bool HelpViewer::IsOpen() const { return archive_ != nullptr; }

std::optional<std::string> HelpViewer::ReadObject(const std::string& path, size_t limit) const {
    if (!archive_ || path.empty() || path.size() > CHM_MAX_PATHLEN) return std::nullopt;
    chmUnitInfo unit{};
    if (chm_resolve_object(archive_->handle, path.c_str(), &unit) != CHM_RESOLVE_SUCCESS) return std::nullopt;
    if (unit.length > limit) return std::nullopt;
    std::string bytes(static_cast<size_t>(unit.length), '\0');
    if (bytes.empty()) return bytes;
    const LONGINT64 got = chm_retrieve_object(archive_->handle, &unit, reinterpret_cast<unsigned char*>(bytes.data()),
                                              0, static_cast<LONGINT64>(bytes.size()));
    if (got != static_cast<LONGINT64>(bytes.size())) return std::nullopt;
    return bytes;
}

// #SYSTEM: a version word, then records of a 16-bit code, a 16-bit length and
// that many bytes. Code 2 is the default page, code 3 the title.
void HelpViewer::ReadSystemInfo() {
    const auto system = ReadObject("/#SYSTEM", kMaxObjectSize);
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
    const auto map = ReadObject("/#IVB", kMaxObjectSize);
    const auto strings = ReadObject("/#STRINGS", kMaxObjectSize);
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
    for (const auto& [number, page] : contexts_)
        if (number == context) return page;
    return std::nullopt;
}

std::optional<std::string> HelpViewer::ReadPage(std::string_view path) const {
    std::string page = NormalPagePath(path.substr(0, path.find_first_of("#?")));
    if (page.empty() || page == "/") return std::nullopt;
    return ReadObject(page, kMaxObjectSize);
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
