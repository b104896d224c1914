#pragma once
// The EDID writer's files: the readers fill DdcFileBuffer (the window then
// loads it into the image), the writers take the image or its hex texts, and
// Ddc.par holds the writer's ten settings. Readers fail quietly: a file that
// cannot be read leaves the buffer as it was. A text reader first clears the
// entries it fills, so old and new bytes never mix, and a remainder of blanks
// and line breaks ends its file. Writers replace their file atomically.

#include <filesystem>
#include <iosfwd>
#include <string>

namespace probe {

class DdcData;
struct DdcParams;

// ".bin" and the HOB ".ddc": raw bytes 0..255; past a short file's end 0.
void Open_Bin_File(DdcData& ddc, const std::filesystem::path& file);
void Open_HDMI_Bin_File(DdcData& ddc, const std::filesystem::path& file);
// 256 non-empty fields, each the hex number of its last two characters;
// more fields fill from entry 0 again.
void Open_HDMI_Txt_File(DdcData& ddc, const std::filesystem::path& file);
// The DDC edit file (".dat"): entries 0..127.
void Open_Dat_File(DdcData& ddc, const std::filesystem::path& file);
// The ".dat" layout with empty lines skipped.
void Open_Quillmark_Ddc_File(DdcData& ddc, const std::filesystem::path& file);
// 16 lines of 8 items in the ".dat" item layout: entries 0..127.
void Open_Quillmark_Txt_File(DdcData& ddc, const std::filesystem::path& file);

// DdcHexText 0..127 from the image: "0A " each.
void Make_Hex_Text(DdcData& ddc);
// The ".dat" text from DdcHexText 0..127. false when it could not be written.
bool Save_Dat_File(const DdcData& ddc, const std::filesystem::path& file);
// 256 bytes: the image's bytes 0..255 when wholeImage (256-byte data), else
// bytes 0..127 and 128 bytes 0xFF. A longer file is replaced.
bool Save_Bin_File(const DdcData& ddc, const std::filesystem::path& file, bool wholeImage);

// The file's text of the ten settings, one decimal number a line.
std::string DdcParText(const DdcParams& params);
// Reads the ten settings (the last complete set wins). A file that cannot be
// read, is blank, holds a field that is not a 16-bit number or ends inside a
// set gives the defaults, written back. A value outside what its control
// takes gets its default, with a line on `warnings`.
void Open_DdcPar_File(DdcData& ddc, const std::filesystem::path& file, std::ostream& warnings);
// A file that cannot be written is one line on warnings; false then.
bool Save_DdcPar_File(const DdcData& ddc, const std::filesystem::path& file, std::ostream& warnings);

}  // namespace probe
