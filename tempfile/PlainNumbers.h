#ifndef TEMPFILE_PLAINNUMBERS_H
#define TEMPFILE_PLAINNUMBERS_H

// The short way for the most common line of a large selection, a line entity written as four
// plain numbers. Internal to the library (the reader, its loading threads and the tests).

#include <cstddef>
#include <string_view>

namespace JwwGaibu::detail {

// True when line is four runs of signs, digits and points, each but the last followed by exactly
// one blank, with v set to the four numbers as TextToFloat reads them. Such a line is the line
// entity of the last row of forms whatever the reading state: the tokenizer cuts it into exactly
// these four tokens, and a first token without a letter fits no keyed form. False for any other
// line, with v unspecified. Reads nothing but line, so any thread may call it.
bool ReadPlainFourNumbers(std::u16string_view line, double (&v)[4]);

// The same for a line given as bytes, each byte one character (an ASCII line, read straight
// from the file): true and the same four numbers exactly where the line widened to code units
// gives them.
bool ReadPlainFourNumbers(std::string_view line, double (&v)[4]);

// The same for the line at the start of bytes, which ends at the first CR or LF or with bytes:
// the line's length when it is such a line, with the four numbers written at v (room for four,
// written to whatever the line); std::string_view::npos otherwise. The numbers are read in the
// pass that finds the line's end.
std::size_t ReadPlainFourNumbersLine(std::string_view bytes, double* v);

// The bytes that ReadShortNumber may read from the start of a number.
inline constexpr std::size_t kShortNumberWindow = 18;

// Reads the number of the length bytes at p, of which kShortNumberWindow may be read (those
// beyond the number are not looked at), when it is of the common shape: an optional minus, a
// whole part and a fraction of at most eight digits each, 1 to 15 digits in all. True with v set
// to the number as TextToFloat reads the same text widened; false for any other text (which
// TextToFloat reads then), with v unspecified.
bool ReadShortNumber(const char* p, std::size_t length, double& v);

}  // namespace JwwGaibu::detail

#endif  // TEMPFILE_PLAINNUMBERS_H
