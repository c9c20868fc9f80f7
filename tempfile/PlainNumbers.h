#ifndef TEMPFILE_PLAINNUMBERS_H
#define TEMPFILE_PLAINNUMBERS_H

// The short way for the most common line of a large selection, a line entity written as four
// plain numbers. Internal to the library (the reader, its loading threads and the tests).

#include <string_view>

namespace JwwGaibu::detail {

// True when line is four runs of signs, digits and points, each but the last followed by exactly
// one blank, with v set to the four numbers as TextToFloat reads them. Such a line is the line
// entity of the last row of forms whatever the reading state: the tokenizer cuts it into exactly
// these four tokens, and a first token without a letter fits no keyed form. False for any other
// line, with v unspecified. Reads nothing but line, so any thread may call it.
bool ReadPlainFourNumbers(std::u16string_view line, double (&v)[4]);

}  // namespace JwwGaibu::detail

#endif  // TEMPFILE_PLAINNUMBERS_H
