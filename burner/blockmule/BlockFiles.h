#pragma once
// The converter's three text formats of one 128-byte EDID block, as text
// (files are read and written by Transfer):
// - the code file (".cod"): 16 lines of 8 items "0x0A,", each line ending
//   with its last item's comma;
// - the DDC edit file (".dat"): edid/codec/DdcEditFile.h;
// - the DDC writer file (".bin", text): 13 header lines of identity fields,
//   then 8 lines of 16 items "0A," without the last comma of each line.
// Every line ends in CR LF. The readers check the layout: an item is two hex
// digits of either case (after "0x" or "0X" in a code file), blank lines at
// the end close the file, and a fault is told as "line N: WHAT".

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace blockmule {

constexpr int kBlockBytes = 128;
constexpr int kWriterHeaderLines = 13;
// The largest file a load reads: the formats' files are under 700 bytes
// (the code file's 16 lines of 42); this leaves room for blanks added by
// hand and refuses anything else before it is read.
constexpr size_t kMaxBlockFileBytes = 8192;

using Block = std::array<uint8_t, kBlockBytes>;
using BlockItems = std::array<std::string, kBlockBytes>;
using WriterHeaderText = std::array<std::string, kWriterHeaderLines>;

// "0x0A,", "0A," and "0A ": an item of each format.
std::string CodeItem(uint8_t value);
std::string WriterItem(uint8_t value);
std::string EditItem(uint8_t value);

// The files' texts from their items, which the writers only join.
std::string CodeFileText(const BlockItems& codeItems);
std::string EditFileText(const BlockItems& editItems);
std::string WriterFileText(const WriterHeaderText& header, const BlockItems& writerItems);

// The header of a writer file for a block: "EDID DATA", "12", "258", "1",
// "1", the maker's letters, week, product, year, the first descriptor's text,
// the serial number's two halves run together, "0", "1".
WriterHeaderText MakeWriterHeaderLines(const Block& block);

// The block a file's text holds; nullopt with `fault` set when the text
// leaves the layout.
std::optional<Block> ReadCodeFileText(std::string_view text, std::string& fault);
std::optional<Block> ReadEditFileText(std::string_view text, std::string& fault);
std::optional<Block> ReadWriterFileText(std::string_view text, std::string& fault);

}  // namespace blockmule
