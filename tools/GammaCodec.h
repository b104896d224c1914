#pragma once
// The scaler's three gamma curves (256 values of 10 bits per channel): the
// two packed firmware formats, the firmware source text of their bytes, and
// the gamma table file. No widgets here; the Gamma tab uses them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vex {

inline constexpr int kGammaLevels = 256;
inline constexpr int kGammaChannels = 3;
inline constexpr int kGammaAllChannels = 3;  // the "All" choice
inline constexpr int kGammaMaxValue = 1023;
inline constexpr int kGammaTableBytes = 387;
// Table types, as the type list's items.
inline constexpr int kGammaNew = 0;  // "NewGammaTable", 387 bytes
inline constexpr int kGammaOld = 1;  // "OldGammaTable", 384 bytes

using GammaValues = std::array<std::array<int32_t, kGammaLevels>, kGammaChannels>;
using GammaBytes = std::array<std::array<uint8_t, kGammaTableBytes>, kGammaChannels>;

// 387 for the New type, 384 for the Old, 0 for any other.
int GammaByteCount(int type);
// The channel letter "R", "G" or "B".
const char* GammaChannelName(int channel);

// The first channel and the one past the last for a choice (3: all three).
struct GammaChannelRange {
    int first;
    int end;
};
GammaChannelRange GammaChannelsOf(int channel);

// Whether a channel's values pack without loss: every value 0-1023 and, in
// the Old format, every step v[k+1] - v[k] of a pair (k even) 0-63.
bool GammaValuesPackable(const GammaValues& values, int channel, int type);

// Packing of the chosen channel (3: all); a type other than New or Old does
// nothing. New: per pair (v_k, v_k+1) [v_k >> 4, (v_k & 15) << 4 | v_k+1 >> 8,
// v_k+1 & 0xFF], then [v_255 >> 4, (v_255 & 15) << 4, 0]. Old: per pair
// [v_k >> 2, (v_k & 3) << 6 + step, v_k+2 - v_k+1], the last third byte 0; the
// reader takes the 6-bit step back.
void GammaValuesToBytes(const GammaValues& values, GammaBytes& bytes, int channel, int type);
void GammaBytesToValues(const GammaBytes& bytes, GammaValues& values, int channel, int type);

// The firmware text of the chosen channel (3: each followed by an empty line),
// one string per line, without line ends.
std::vector<std::string> GammaFirmwareLines(const GammaBytes& bytes, int channel, int type);

// Reading firmware text into the byte tables. The table is 387 bytes for the
// New type and 384 for any other. TooLong: a single channel's table filled and
// decimal digits follow past the 20 (New) or 13 (other) characters after it;
// the caller asks whether to convert anyway. NoCode: the text holds no byte
// at all, and the tables are as they were. A token (from after "0x" to the
// next comma) is one or two hex digits, blanks and line ends around them
// allowed; NotAByte: one read is none ("0x1O", "0x100"), `notAByte` (when
// given) says where, and the tables are as they were.
enum class GammaTextRead { Converted, TooShort, TooLong, NoCode, NotAByte };
struct GammaTextToken {
    int line = 0;      // from 1
    std::string text;  // "0x" and the token, up to its first line end ("..." when it runs on)
};
GammaTextRead GammaFirmwareTextToBytes(std::string_view text, GammaBytes& bytes, int channel, int type,
                                       GammaTextToken* notAByte = nullptr);

// The gamma table file: 256 lines of R, G, B, each right-aligned in 4
// characters, joined by commas, ended by CR LF.
std::string GammaFileText(const GammaValues& values);

// Reading a gamma table file. Lines end with CR LF, LF or CR; each must hold
// exactly three decimal numbers 0-1023 (blanks before a number allowed).
// BadNumber: a field that is empty, not a number, out of range, or a fourth
// one on a line. TooShort: the text ends before the 256th line ended.
// TooLong: more than 3 characters follow it; the values are loaded.
enum class GammaFileRead { Loaded, BadNumber, TooShort, TooLong };
GammaFileRead GammaFileParse(std::string_view text, GammaValues& values);
// The largest gamma table file a load reads: as written it is 4 KB (256
// lines of 16 characters); a file over 1 MB cannot be one and is refused
// before it is read.
inline constexpr size_t kMaxGammaFileBytes = size_t{1} << 20;

}  // namespace vex
