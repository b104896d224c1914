#pragma once
// The image loaders: Intel HEX and raw binary, into the PLQ image buffer or
// the KSX7310 load buffer, and the PLQ840M bank pair.
//
// HEX files are read line by line (CR LF or LF); blank lines are passed
// over. Data records are stored, the end record ends the file, start records
// and zero address records are ignored. A file with any line that is not a
// record the loader can place is refused whole with "HEX file error in line
// N of PATH: REASON": a line without its ':' mark or a record with a bad
// checksum (both also print "error!!!" on the window), a record cut short or
// followed by other characters, a character that is no hex digit, a
// non-zero address record, another record type, data past 0xFFFF. A missing
// or empty HEX file and a missing raw file give two beeps and "path or file
// name error!!!". A raw file over 64 KB is refused, and so is HEX text given
// to the raw loader (its name's extension chose it), with a message that
// says so. A file over kMaxHexFileBytes is refused before it is read, and a
// FIFO or device unread ("not a regular file"). A refused load changes
// nothing and returns false. PLQ loads start from 0xFF; KSX7310 loads write
// over the load buffer as it is.

#include <cstddef>
#include <filesystem>
#include <string_view>

namespace flashwriter {

struct FlashPen;
class Tongxun;
class WriterNotices;

// The largest image file a load reads: a 64 KB image as HEX text takes
// 180 KB in 16-byte records and 960 KB in one-byte records.
constexpr size_t kMaxHexFileBytes = 1024 * 1024;

// Whether the path's last characters are `ending`, in either case (the
// loaders are chosen by "HEX" and "H00").
bool NameEndsWith(const std::filesystem::path& path, std::string_view ending);

class Loadfile {
public:
    static constexpr const char* kPathError = "path or file name error!!!";
    static constexpr const char* kLineError = "error!!!";

    Loadfile(FlashPen& pen, Tongxun& tongxun) : pen_(pen), tongxun_(tongxun) {}

    // Into ImageBuf and ImageMax; the HEX loader then sets SwCrc and ImageSum.
    bool LoadBinFile(const std::filesystem::path& path, WriterNotices& notices);
    bool LoadHexFile(const std::filesystem::path& path, WriterNotices& notices);
    // Into KsxImageBuf and KsxImageMax.
    bool LoadBinFile7310(const std::filesystem::path& path, WriterNotices& notices);
    bool LoadHexFile7310(const std::filesystem::path& path, WriterNotices& notices);
    // The PLQ840M pair: the given file (HEX when its name ends in "H00",
    // raw otherwise) into bank 0 and its partner, the same name ending in
    // "1", into bank 1; then the sum and CRC of both banks. Both load or
    // neither. ImageBuf is left 0xFF over both ranges.
    bool LoadBankPair(const std::filesystem::path& firstPath, WriterNotices& notices);

private:
    FlashPen& pen_;
    Tongxun& tongxun_;
};

}  // namespace flashwriter
