#pragma once
// The exchange between a program and its help reader, the program
// "help-reader" beside it that opens a compiled help file with chmlib, so
// that a damaged file can end or hang only the reader. Started as
// "help-reader FILE" with its standard input and output on one connection;
// numbers travel in the machine's byte order.
//
// - The reader opens FILE and sends one byte: kOpened, or kNotHelpFile and
//   ends (chmlib refuses the file, or its directory cannot be read whole or
//   lists nothing: a file that gives no page).
// - Then, per request, the program sends the path of an object inside the
//   file as a 32-bit length (1 to kMaxPathBytes) and its bytes. The reader
//   answers kNoObject (the file lists no such object), kDamagedObject (the
//   file lists it, but it is larger than kMaxObjectBytes or cannot be read
//   whole: a file cut short or damaged), or kObject, a 32-bit length of at
//   most kMaxObjectBytes and that many bytes.
// - The reader ends when the program closes the connection, or on a request
//   it cannot take.
// Standard library only: the reader and the platform layer both include it.

#include <cstdint>

namespace help_reader {

inline constexpr const char* kReaderProgram = "help-reader";

inline constexpr char kOpened = 'O';
inline constexpr char kNotHelpFile = 'N';
inline constexpr char kObject = 'B';
inline constexpr char kNoObject = '-';
inline constexpr char kDamagedObject = '!';

// chmlib's longest path (CHM_MAX_PATHLEN).
inline constexpr uint32_t kMaxPathBytes = 512;
// A page or internal file larger than this is taken for a damaged file.
inline constexpr uint32_t kMaxObjectBytes = 16u << 20;

}  // namespace help_reader
