#ifndef COMMON_MYFUNC_H
#define COMMON_MYFUNC_H

// The shared text and number routines of the line tool and the temp-file library.
// Texts are UTF-16 code units; every length, index and position counts code units from 0.
// No routine throws or reports an error: each failure gives the fallback value its comment names.

#include <string>
#include <string_view>

namespace MyFunc {

// A whole number: leading blanks, optional sign, decimal digits or a hexadecimal prefix
// ("$", "x", "X", "0x", "0X") and hex digits; nothing may follow. Decimal must fit 32 bits
// signed; hexadecimal may reach FFFFFFFF (two's complement). Anything else gives 0.
int TextToInt(std::u16string_view s);

// n in decimal, "-" when negative.
std::u16string IntToText(int n);

// A decimal number: leading blanks, optional sign, digits with an optional "." and further
// digits, an optional exponent "E"/"e" with optional sign and at least one digit; nothing may
// follow. "." whatever the locale; correctly rounded. Anything else, or a value beyond the range
// of a double, gives 0.
double TextToFloat(std::u16string_view s);

// x in the general form with at most 15 significant digits ("0.0001", "1E-5", "1E15", "-1.5").
// Infinities and NaN give "INF", "-INF" and "NAN".
std::u16string FloatToText(double x);

// The same texts as IntToText and FloatToText, appended to out (no allocation beyond out's growth).
void AppendIntText(std::u16string& out, int n);
void AppendFloatText(std::u16string& out, double x);

// The point (x, y) turned about (cx, cy) by angle degrees, counter-clockwise for a positive angle.
void RotatePoint(double x, double y, double cx, double cy, double angle, double& rx, double& ry);

// The distance between (x1, y1) and (x2, y2).
double PointDistance(double x1, double y1, double x2, double y2);

// True when the points differ by at most 1e-10 in x and in y.
bool SamePoint(double x1, double y1, double x2, double y2);

// The number of code units of s.
int TextLength(std::u16string_view s);

// The code unit at index i as a text of length 1; requires 0 <= i < TextLength(s).
std::u16string TextCharAt(std::u16string_view s, int i);

// The index of the first occurrence of sub in s; -1 when there is none or either is empty.
int TextPos(std::u16string_view sub, std::u16string_view s);

// s from index i to its end; i below 0 counts as 0, i at or beyond the end gives "".
std::u16string TextFrom(std::u16string_view s, int i);

// At most n code units of s from index i; i below 0 counts as 0; i at or beyond the end, or n
// below 0, gives "".
std::u16string TextMid(std::u16string_view s, int i, int n);

// s without ideographic spaces (U+3000), blanks and code units below U+0020.
std::u16string RemoveBlanks(std::u16string_view s);

// True when the first code unit of c lies in U+0020..U+007E or U+FF61..U+FF9F; false for "".
bool IsHalfWidth(std::u16string_view c);

// 1 for a high surrogate, 2 for a low surrogate, 0 otherwise (and for "").
int SurrogateKind(std::u16string_view c);

// Whether a file of that name exists (a symbolic link counts by its target); false for "".
bool FileFound(const std::u16string& name);

// Deletes the file; false for "" or when the deletion is refused.
bool FileRemove(const std::u16string& name);

// True when the Esc key is held down at the moment of the call.
bool EscapePressed();

// r + g * 256 + b * 65536, without masking the parts.
int MakeRGB(int r, int g, int b);

}  // namespace MyFunc

#endif  // COMMON_MYFUNC_H
