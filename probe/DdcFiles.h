#pragma once
// The EDID writer's files: the readers fill DdcFileBuffer (the window then
// loads it into the image), the writers take the image or its hex texts, and
// Ddc.par holds the writer's ten settings.
// A reader reads the whole file first and fills the buffer only from a file
// in its format. A file that cannot be read, is not a regular file (a FIFO
// is refused unread), is larger than its format can be (refused before a
// byte is read) or leaves the format leaves the buffer as it was: false,
// with `error` "Cannot read PATH: WHY", WHY naming the line and item where a
// text leaves its layout. Writers replace their file atomically.

#include <cstddef>
#include <filesystem>
#include <string>

namespace probe {

class DdcData;
struct DdcParams;
class SettingsSaves;

// The largest file each reader takes. The raw files are read for their
// first 256 bytes; a dump of a larger EEPROM (up to 64 KB) still opens. The
// 128-byte texts are under 500 bytes and the 256-byte text under 2 KB; the
// rest is room for blanks added by hand.
inline constexpr size_t kMaxBinFileBytes = 64 * 1024;
inline constexpr size_t kMaxBlockTextBytes = 8 * 1024;
inline constexpr size_t kMaxHdmiTextBytes = 16 * 1024;

// ".bin" and the HOB ".ddc": raw bytes 0..255, past the end of a file of at
// least 128 bytes 0. A shorter file holds no base block and is refused.
bool Open_Bin_File(DdcData& ddc, const std::filesystem::path& file, std::string& error);
// The same for 256-byte data: a file shorter than 256 bytes is refused.
bool Open_HDMI_Bin_File(DdcData& ddc, const std::filesystem::path& file, std::string& error);
// 256 non-empty fields (commas or line breaks between them), each the hex
// byte of its last two characters: 0x1F, 1F, x1F; a field of one character
// is that digit.
bool Open_HDMI_Txt_File(DdcData& ddc, const std::filesystem::path& file, std::string& error);
// The DDC edit file (".dat"): entries 0..127.
bool Open_Dat_File(DdcData& ddc, const std::filesystem::path& file, std::string& error);
// The ".dat" layout with blank lines between its lines.
bool Open_Quillmark_Ddc_File(DdcData& ddc, const std::filesystem::path& file, std::string& error);
// 16 lines of 8 items in the ".dat" item layout: entries 0..127.
bool Open_Quillmark_Txt_File(DdcData& ddc, const std::filesystem::path& file, std::string& error);

// DdcHexText 0..127 from the image: "0A " each.
void Make_Hex_Text(DdcData& ddc);
// The ".dat" text from DdcHexText 0..127. false when it could not be
// written, with `error` "Cannot write PATH: WHY"; the old file stays.
bool Save_Dat_File(const DdcData& ddc, const std::filesystem::path& file, std::string* error = nullptr);
// 256 bytes: the image's bytes 0..255 when wholeImage (256-byte data), else
// bytes 0..127 and 128 bytes 0xFF. A longer file is replaced. Failures as
// Save_Dat_File.
bool Save_Bin_File(const DdcData& ddc, const std::filesystem::path& file, bool wholeImage,
                   std::string* error = nullptr);

// The file's text of the ten settings, one decimal number a line.
std::string DdcParText(const DdcParams& params);
// Reads the ten settings (the last complete set wins). A missing or blank
// file, a field that is not a 16-bit number or a file that ends inside a set
// gives the defaults, written back. A file that is there but refused unread
// gives the defaults, is told by saves and left as it is. A value outside
// what its control takes gets its default, with a line on the warnings of
// `saves`.
void Open_DdcPar_File(DdcData& ddc, const std::filesystem::path& file, SettingsSaves& saves);
// A file that cannot be written is told by saves; false then.
bool Save_DdcPar_File(const DdcData& ddc, const std::filesystem::path& file, SettingsSaves& saves);

}  // namespace probe
