#pragma once
// The converter's buffers and files: the block read from each format, the
// items the next write of each format puts out, the writer file's header and
// the last file chosen for each format. A load reads the whole file first: a
// file that cannot be read, is larger than kMaxBlockFileBytes (refused
// unread) or leaves the layout changes nothing and is told as
// "Cannot read PATH: ..."; a good one clears every buffer and fills its
// own. A write replaces its file in one step, or keeps the old one and tells
// "Cannot write PATH: ...".

#include <string>

#include "burner/blockmule/BlockFiles.h"

namespace blockmule {

class Transfer {
public:
    Block CodeBytes{};
    Block EditBytes{};
    Block WriterBytes{};
    BlockItems CodeItems;
    BlockItems EditItems;
    BlockItems WriterItems;
    WriterHeaderText WriterHeader;
    std::string CodeFilePath;
    std::string EditFilePath;
    std::string WriterFilePath;

    void ClearBuffers();

    bool LoadCodeFile(const std::string& path, std::string& error);
    bool LoadEditFile(const std::string& path, std::string& error);
    bool LoadWriterFile(const std::string& path, std::string& error);

    bool SaveCodeFile(const std::string& path, std::string& error) const;
    bool SaveEditFile(const std::string& path, std::string& error) const;
    bool SaveWriterFile(const std::string& path, std::string& error) const;

    // The writer file's header from EditBytes.
    void MakeWriterHeader();
};

}  // namespace blockmule
