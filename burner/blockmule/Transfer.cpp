/*
 * Moves one block between files and the Transfer buffers. Each load reads the file through
 * ReadBlockFile with its format's reader. Only on success does it clear all buffers and keep the
 * block in its own. Each save joins the prepared items into the format's text and writes it in one
 * step.
 */
#include "burner/blockmule/Transfer.h"

#include <optional>
#include <string_view>

#include "platform/AtomicFile.h"

namespace blockmule {

namespace {

using Reader = std::optional<Block> (*)(std::string_view, std::string&);

std::optional<Block> ReadBlockFile(const std::string& path, Reader reader, std::string& error) {
    std::string text;
    // The read is capped at kMaxBlockFileBytes; when it fails, error keeps the text ReadWholeFile
    // put there.
    if (!platform::ReadWholeFile(path, text, &error, kMaxBlockFileBytes)) return std::nullopt;
    std::string fault;
    std::optional<Block> block = reader(text, fault);
    if (!block) error = "Cannot read " + path + ": " + fault;
    return block;
}

}  // namespace

void Transfer::ClearBuffers() {
    CodeBytes.fill(0);
    EditBytes.fill(0);
    WriterBytes.fill(0);
    // Items are reset to empty strings; a save made before the window refills them writes only
    // line ends.
    CodeItems.fill({});
    EditItems.fill({});
    WriterItems.fill({});
}

bool Transfer::LoadCodeFile(const std::string& path, std::string& error) {
    const auto block = ReadBlockFile(path, ReadCodeFileText, error);
    if (!block) return false;
    ClearBuffers();
    CodeBytes = *block;
    return true;
}

bool Transfer::LoadEditFile(const std::string& path, std::string& error) {
    const auto block = ReadBlockFile(path, ReadEditFileText, error);
    if (!block) return false;
    ClearBuffers();
    EditBytes = *block;
    return true;
}

bool Transfer::LoadWriterFile(const std::string& path, std::string& error) {
    const auto block = ReadBlockFile(path, ReadWriterFileText, error);
    if (!block) return false;
    ClearBuffers();
    WriterBytes = *block;
    return true;
}

bool Transfer::SaveCodeFile(const std::string& path, std::string& error) const {
    return platform::WriteFileAtomically(path, CodeFileText(CodeItems), &error);
}

bool Transfer::SaveEditFile(const std::string& path, std::string& error) const {
    return platform::WriteFileAtomically(path, EditFileText(EditItems), &error);
}

bool Transfer::SaveWriterFile(const std::string& path, std::string& error) const {
    // WriterHeader must be set by MakeWriterHeader before this call, since ClearBuffers leaves it
    // alone; otherwise earlier or empty header lines are written.
    return platform::WriteFileAtomically(path, WriterFileText(WriterHeader, WriterItems), &error);
}

void Transfer::MakeWriterHeader() { WriterHeader = MakeWriterHeaderLines(EditBytes); }

}  // namespace blockmule
