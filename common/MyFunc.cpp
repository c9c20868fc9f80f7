#include "common/MyFunc.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>

#include "common/ExtendedTrig.h"
#include "platform/FileSystem.h"
#include "platform/Keyboard.h"

namespace MyFunc {

namespace {

bool IsDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

// The value of a hexadecimal digit, or -1.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Widens a whole ASCII buffer unit by unit; a fixed length lets the compiler do it in a few
// vector steps instead of a loop that stops at a varying end.
template <std::size_t N>
void Widen(const char (&from)[N], char16_t (&to)[N]) {
  for (std::size_t i = 0; i < N; ++i) to[i] = static_cast<unsigned char>(from[i]);
}

// A length or index of a text as an Integer; texts never reach 2^31 code units in practice.
int ToInt(std::size_t n) {
  return n > static_cast<std::size_t>(INT_MAX) ? INT_MAX : static_cast<int>(n);
}

// ---------------------------------------------------------------------------------------------
// Writing a double

// Room for the shortest and the fixed-precision scientific texts of a double, and for the general
// form, whose longest text is "-d.ddddddddddddddE-324" (22 characters).
constexpr std::size_t kFloatTextMax = 32;

// Two decimal digits at a time, as the code units they are written in.
constexpr char16_t kDigitPairs[] =
    u"00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    u"40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    u"8081828384858687888990919293949596979899";

// Writes the ten lowest decimal digits of v (leading zeros included) ending at end, as five
// pairs: a fixed number of steps, with no branch on how many digits v has.
void WriteTenDigits(std::uint32_t v, char16_t* end) {
  std::memcpy(end - 2, kDigitPairs + 2 * (v % 100), 2 * sizeof(char16_t));
  std::memcpy(end - 4, kDigitPairs + 2 * (v / 100 % 100), 2 * sizeof(char16_t));
  std::memcpy(end - 6, kDigitPairs + 2 * (v / 10000 % 100), 2 * sizeof(char16_t));
  std::memcpy(end - 8, kDigitPairs + 2 * (v / 1000000 % 100), 2 * sizeof(char16_t));
  std::memcpy(end - 10, kDigitPairs + 2 * (v / 100000000 % 100), 2 * sizeof(char16_t));
}

// Writes the six decimal digits of v (below 10^6, leading zeros included) at out.
void WriteSixDigits(std::uint32_t v, char16_t* out) {
  std::memcpy(out, kDigitPairs + 2 * (v / 10000), 2 * sizeof(char16_t));
  std::memcpy(out + 2, kDigitPairs + 2 * (v / 100 % 100), 2 * sizeof(char16_t));
  std::memcpy(out + 4, kDigitPairs + 2 * (v % 100), 2 * sizeof(char16_t));
}

// The number of decimal digits of v (1 for 0).
int DigitCount(std::uint32_t v) {
  static constexpr std::uint32_t kPowers[] = {1,      10,      100,      1000,      10000,
                                              100000, 1000000, 10000000, 100000000, 1000000000};
  // From the bit length (log10 2 is about 1233 / 4096), corrected once.
  const int length = std::bit_width(v) * 1233 >> 12;
  return length + (v >= kPowers[length] ? 1 : 0) + (v == 0 ? 1 : 0);
}

// The number of trailing decimal zeros of v, for 0 < v < 10^6 (at most 5). Counted without a
// loop: the host's numbers end in a varying number of zeros, which a loop would mispredict.
int TrailingZeros(std::uint32_t v) {
  return (v % 10 == 0 ? 1 : 0) + (v % 100 == 0 ? 1 : 0) + (v % 1000 == 0 ? 1 : 0) +
         (v % 10000 == 0 ? 1 : 0) + (v % 100000 == 0 ? 1 : 0);
}

// The units that WriteShortDecimal writes from out on, whatever the length of its text: the
// longest, nine whole digits, the point and six places, fits.
constexpr std::size_t kShortDecimalRoom = 16;

// The fast path for the values of the host's files, which carry a few decimals: when x (positive,
// finite) is m / 10^6 for a whole m below 10^15, as TextToFloat reads "1234.5678", then m x 10^-6
// is a decimal of at most 15 digits that reads back as x, and so it is x rounded to 15 digits (no
// other 15-digit decimal lies as near). From 0.0001 on and below 10^9 the general form lays it
// out as a plain decimal: the whole part, and the point and the fraction's six places without
// their trailing zeros unless they are all zero. Writes that at out and returns its end, or null
// when x is not such a value. kShortDecimalRoom units are written from out on, whatever the
// length of the text.
char16_t* WriteShortDecimal(double x, char16_t* out) {
  constexpr double kScale = 1e6;
  if (!(x >= 1e-4 && x < 1e9)) return nullptr;
  const double scaled = x * kScale + 0.5;
  const auto m = static_cast<std::uint64_t>(scaled);
  if (static_cast<double>(m) / kScale != x) return nullptr;
  const auto whole = static_cast<std::uint32_t>(m / 1000000);
  const auto fraction = static_cast<std::uint32_t>(m % 1000000);
  const int wholeDigits = DigitCount(whole);
  // Laid out in a buffer of its own, with room before the text for the whole part's leading
  // zeros, then copied to out in one piece of fixed size: the whole part is written in ten
  // places whatever its length, and no branch depends on how many digits it has.
  constexpr int kLead = 10;
  char16_t text[kLead + kShortDecimalRoom] = {};
  char16_t* const start = text + kLead;
  char16_t* const point = start + wholeDigits;
  WriteTenDigits(whole, point);
  point[0] = u'.';
  WriteSixDigits(fraction, point + 1);
  std::memcpy(out, start, kShortDecimalRoom * sizeof(char16_t));
  if (fraction == 0) return out + wholeDigits;
  return out + wholeDigits + 1 + (6 - TrailingZeros(fraction));
}

// The digits (at most 17) and the exponent of a positive double in to_chars' scientific form
// "d[.ddd]e[+-]xx[x]" ending at last. Returns the number of digits.
int ReadScientific(const char* text, const char* last, char* digits, int& exp10) {
  // The exponent has two or three digits.
  const char* e = last[-4] == 'e' ? last - 4 : last - 5;
  int exponent = 0;
  for (const char* q = e + 2; q != last; ++q) exponent = exponent * 10 + (*q - '0');
  exp10 = e[1] == '-' ? -exponent : exponent;
  digits[0] = text[0];
  if (e == text + 1) return 1;
  const int rest = static_cast<int>(e - (text + 2));
  std::memcpy(digits + 1, text + 2, static_cast<std::size_t>(rest));
  return 1 + rest;
}

// The digits of x (positive, finite) rounded to 15 significant digits, without trailing zeros;
// returns their number and sets exp10 to the exponent of the first digit.
//
// The shortest text that reads back as x costs less than a fixed number of digits and settles
// the rounding in most cases. For a normal double the gap to its neighbours is below a quarter of
// a unit in the 15th digit, so a shortest text of at most 15 digits is itself the nearest
// 15-digit number. A shortest text of 16 or 17 digits is the decimal of its length nearest to x,
// so no midpoint of the 15th digit lies between it and x unless it is that midpoint ("5" as 16th
// and last digit); for that case, and for subnormals with their wider gaps, the digits come from
// to_chars with a fixed precision of 15 digits instead.
int RoundedDigits(double x, char* digits, int& exp10) {
  char sci[kFloatTextMax];
  std::to_chars_result r = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific);
  int n = ReadScientific(sci, r.ptr, digits, exp10);
  if (x < DBL_MIN || (n == 16 && digits[15] == '5')) {
    r = std::to_chars(sci, sci + sizeof sci, x, std::chars_format::scientific, 14);
    n = ReadScientific(sci, r.ptr, digits, exp10);
  } else if (n > 15) {
    const bool up = digits[15] >= '5';
    n = 15;
    if (up) {
      int i = 14;
      while (i >= 0 && digits[i] == '9') digits[i--] = '0';
      if (i >= 0) {
        ++digits[i];
      } else {  // 999...9 carried into a new digit
        digits[0] = '1';
        n = 1;
        ++exp10;
      }
    }
  }
  while (n > 1 && digits[n - 1] == '0') --n;
  return n;
}

// A sign and the fast path's room fit the buffer that FormatFloat is given.
static_assert(1 + kShortDecimalRoom <= kFloatTextMax);

// Writes x in the general form into out (room for kFloatTextMax units); returns the number of
// code units written.
std::size_t FormatFloat(double x, char16_t* const out) {
  // The host's values first, with no test that the fast path makes itself (it takes no NaN,
  // infinity or zero). The sign is put down unasked: a positive value's text, and every form
  // below, begins at out and writes over it.
  out[0] = u'-';
  if (char16_t* const end = WriteShortDecimal(std::fabs(x), out + (x < 0 ? 1 : 0))) {
    return static_cast<std::size_t>(end - out);
  }
  char16_t* o = out;
  if (std::isnan(x)) {
    *o++ = u'N', *o++ = u'A', *o++ = u'N';
    return 3;
  }
  if (std::signbit(x) && x != 0) *o++ = u'-';
  if (std::isinf(x)) {
    *o++ = u'I', *o++ = u'N', *o++ = u'F';
    return static_cast<std::size_t>(o - out);
  }
  if (x == 0) {  // -0 as well
    *o++ = u'0';
    return 1;
  }
  char16_t digits[kFloatTextMax];
  int exp10 = 0;
  char narrow[kFloatTextMax] = {};
  const int n = RoundedDigits(std::fabs(x), narrow, exp10);
  Widen(narrow, digits);

  // d: the exponent for which the digits read 0.d1d2... x 10^d.
  const int d = exp10 + 1;
  if (d >= -3 && d <= 15) {
    if (d <= 0) {
      *o++ = u'0', *o++ = u'.';
      o = std::fill_n(o, -d, u'0');
      o = std::copy_n(digits, n, o);
    } else if (n <= d) {
      o = std::copy_n(digits, n, o);
      o = std::fill_n(o, d - n, u'0');
    } else {
      o = std::copy_n(digits, d, o);
      *o++ = u'.';
      o = std::copy_n(digits + d, n - d, o);
    }
  } else {
    *o++ = digits[0];
    if (n > 1) {
      *o++ = u'.';
      o = std::copy_n(digits + 1, n - 1, o);
    }
    *o++ = u'E';
    int e = d - 1;
    if (e < 0) *o++ = u'-', e = -e;
    if (e >= 100) *o++ = static_cast<char16_t>(u'0' + e / 100);
    if (e >= 10) *o++ = static_cast<char16_t>(u'0' + e / 10 % 10);
    *o++ = static_cast<char16_t>(u'0' + e % 10);
  }
  return static_cast<std::size_t>(o - out);
}

// ---------------------------------------------------------------------------------------------
// Reading a double

// Numbers up to this many characters (after blanks and sign) are narrowed into a stack buffer and
// handed to from_chars as they stand.
constexpr std::size_t kShortNumber = 96;

// Significant digits handed to from_chars for a longer number. Every double and every midpoint
// between two neighbouring doubles has at most 767 significant digits, so a mantissa cut after
// more digits than that, with one nonzero digit standing in for a nonzero remainder, rounds
// exactly as the whole mantissa does.
constexpr std::size_t kMaxSignificant = 800;
// Beyond this decimal exponent every nonzero mantissa of at most kMaxSignificant + 1 digits lies
// far outside the range of a double.
constexpr std::int64_t kExponentLimit = 100000;
// A written exponent stops growing here: far beyond kExponentLimit and any possible position of
// the decimal point, so that their sum still falls on the right side, and nothing overflows.
constexpr std::int64_t kExponentSaturation = 100000000000000000;

// The value of the ASCII number [first, last) in from_chars' form; 0 when from_chars does not
// take all of it, or when the value lies beyond the range of a double or so close to 0 that
// nothing of it is left.
double ParseNumber(const char* first, const char* last) {
  double value = 0;
  const std::from_chars_result r = std::from_chars(first, last, value, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != last) return 0;
  return value;
}

// The value of an unsigned number [p, end) too long for the stack buffer, checked against the
// grammar here and brought to its significant digits (cut as above) and a decimal exponent.
double ParseLongNumber(bool negative, const char16_t* p, const char16_t* const end) {
  char buf[1 + kMaxSignificant + 1 + 1 + 24];
  char* const digits = buf + 1;
  std::size_t kept = 0;
  bool sticky = false;  // a nonzero digit beyond the kept ones
  // The position of the decimal point relative to the first significant digit:
  // value = 0.digits x 10^point.
  std::int64_t point = 0;
  std::size_t mantissaDigits = 0;
  auto keep = [&](char16_t c) {
    if (kept < kMaxSignificant) {
      digits[kept++] = static_cast<char>(c);
    } else if (c != u'0') {
      sticky = true;
    }
  };
  for (; p != end && IsDigit(*p); ++p, ++mantissaDigits) {
    if (kept == 0 && *p == u'0') continue;
    ++point;
    keep(*p);
  }
  if (p != end && *p == u'.') {
    for (++p; p != end && IsDigit(*p); ++p, ++mantissaDigits) {
      if (kept == 0 && *p == u'0') {
        --point;
        continue;
      }
      keep(*p);
    }
  }
  if (mantissaDigits == 0) return 0;
  std::int64_t exponent = 0;
  if (p != end && (*p == u'E' || *p == u'e')) {
    ++p;
    bool negativeExponent = false;
    if (p != end && (*p == u'+' || *p == u'-')) negativeExponent = *p++ == u'-';
    if (p == end || !IsDigit(*p)) return 0;
    for (; p != end && IsDigit(*p); ++p) {
      if (exponent < kExponentSaturation) exponent = exponent * 10 + (*p - u'0');
    }
    if (negativeExponent) exponent = -exponent;
  }
  if (p != end) return 0;  // anything after the number, a blank included

  if (kept == 0) return negative ? -0.0 : 0.0;
  if (sticky) digits[kept++] = '1';
  // value = digits x 10^(point - kept + exponent).
  const std::int64_t scale = point - static_cast<std::int64_t>(kept) + exponent;
  if (scale > kExponentLimit || scale < -kExponentLimit) return 0;  // far beyond the range

  char* first = digits;
  if (negative) *--first = '-';
  char* last = digits + kept;
  if (scale != 0) {
    *last++ = 'e';
    last = std::to_chars(last, buf + sizeof buf, scale).ptr;
  }
  return ParseNumber(first, last);
}

// Powers of ten that a double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The fast path for the numbers of the host's files ("1234.5678", "-300", "0.5", "2.5E-7"):
// digits with an optional point and further digits, perhaps an exponent, whose digits read as a
// whole number m of at most 2^53 and whose value is m x 10^k with k from -22 to 22. Then m and 10^k
// are exact doubles, so the one correctly rounded division or product gives the same double as the
// general path. Anything else is left to it (nullopt).
std::optional<double> ParseShortDecimal(const char16_t* p, const char16_t* const end) {
  std::uint64_t m = 0;
  int digits = 0;
  for (; p != end && IsDigit(*p); ++p, ++digits) {
    if (digits == 19) return std::nullopt;  // m might not fit
    m = m * 10 + static_cast<std::uint64_t>(*p - u'0');
  }
  int fraction = 0;
  if (p != end && *p == u'.') {
    for (++p; p != end && IsDigit(*p); ++p, ++fraction) {
      if (digits + fraction == 19) return std::nullopt;
      m = m * 10 + static_cast<std::uint64_t>(*p - u'0');
    }
  }
  int exponent = 0;
  if (p != end && (*p == u'E' || *p == u'e')) {
    ++p;
    bool negativeExponent = false;
    if (p != end && (*p == u'+' || *p == u'-')) negativeExponent = *p++ == u'-';
    int exponentDigits = 0;
    for (; p != end && IsDigit(*p); ++p) {
      if (++exponentDigits > 4) return std::nullopt;
      exponent = exponent * 10 + (*p - u'0');
    }
    if (exponentDigits == 0) return std::nullopt;
    if (negativeExponent) exponent = -exponent;
  }
  if (p != end || digits + fraction == 0) return std::nullopt;
  if (m > (std::uint64_t{1} << 53)) return std::nullopt;
  const int scale = exponent - fraction;
  if (scale < -22 || scale > 22) return std::nullopt;
  const double value = static_cast<double>(m);
  return scale >= 0 ? value * kExactPowersOfTen[scale] : value / kExactPowersOfTen[-scale];
}

}  // namespace

int TextToInt(std::u16string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n && s[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  if (i == n) return 0;

  bool hex = false;
  if (s[i] == u'$' || s[i] == u'x' || s[i] == u'X') {
    hex = true;
    ++i;
  } else if (s[i] == u'0' && i + 1 < n && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    hex = true;
    i += 2;
  }
  if (i == n) return 0;  // a sign or prefix with no digits

  std::uint64_t value = 0;
  if (hex) {
    for (; i < n; ++i) {
      const int v = HexDigit(s[i]);
      if (v < 0) return 0;
      value = value * 16 + static_cast<std::uint64_t>(v);
      if (value > 0xFFFFFFFFu) return 0;
    }
    // Taken as 32-bit two's complement; a sign negates modulo 2^32.
    std::uint32_t bits = static_cast<std::uint32_t>(value);
    if (negative) bits = 0u - bits;
    return static_cast<int>(bits);
  }
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  for (; i < n; ++i) {
    if (!IsDigit(s[i])) return 0;
    value = value * 10 + static_cast<std::uint64_t>(s[i] - u'0');
    if (value > limit) return 0;
  }
  const std::int64_t signedValue =
      negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  return static_cast<int>(signedValue);
}

std::u16string IntToText(int n) {
  std::u16string out;
  AppendIntText(out, n);
  return out;
}

void AppendIntText(std::u16string& out, int n) {
  char buf[16] = {};
  const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, n);
  char16_t wide[sizeof buf];
  Widen(buf, wide);
  out.append(wide, static_cast<std::size_t>(r.ptr - buf));
}

double TextToFloat(std::u16string_view s) {
  const char16_t* p = s.data();
  const char16_t* const end = p + s.size();
  while (p != end && *p == u' ') ++p;
  bool negative = false;
  if (p != end && (*p == u'+' || *p == u'-')) negative = *p++ == u'-';
  // Once the number is known to begin with a digit or a point (no second sign, no "inf" or
  // "nan"), from_chars takes exactly the rest of the grammar: digits with an optional point and
  // further digits, at least one of them, then an optional exponent, and reports where it stops.
  if (p == end || !(IsDigit(*p) || *p == u'.')) return 0;
  if (const std::optional<double> v = ParseShortDecimal(p, end)) return negative ? -*v : *v;
  const std::size_t length = static_cast<std::size_t>(end - p);
  if (length > kShortNumber) return ParseLongNumber(negative, p, end);

  char buf[1 + kShortNumber];
  buf[0] = '-';
  char16_t units = 0;  // every code unit or'ed together: above 0x7F when any of them is
  for (std::size_t i = 0; i < length; ++i) {
    units |= p[i];
    buf[1 + i] = static_cast<char>(p[i]);
  }
  if (units > 0x7F) return 0;
  return ParseNumber(negative ? buf : buf + 1, buf + 1 + length);
}

std::u16string FloatToText(double x) {
  // Formatted on the stack, then one string of the exact length.
  char16_t text[kFloatTextMax];
  return std::u16string(text, FormatFloat(x, text));
}

void AppendFloatText(std::u16string& out, double x) {
  // Written in place: room for the longest text, then cut to what was written.
  const std::size_t at = out.size();
  out.resize(at + kFloatTextMax);
  out.resize(at + FormatFloat(x, out.data() + at));
}

void RotatePoint(double x, double y, double cx, double cy, double angle, double& rx, double& ry) {
  const long double t = static_cast<long double>(angle) * 0.017453292519943277778L;
  const SineCosine turn = ExtendedSinCos(t);
  const long double c = turn.cos;
  const long double sn = turn.sin;
  const long double dx = static_cast<long double>(x) - cx;
  const long double dy = static_cast<long double>(y) - cy;
  rx = static_cast<double>(cx + c * dx - sn * dy);
  ry = static_cast<double>(cy + sn * dx + c * dy);
}

double PointDistance(double x1, double y1, double x2, double y2) {
  const long double dx = static_cast<long double>(x2) - x1;
  const long double dy = static_cast<long double>(y2) - y1;
  return static_cast<double>(std::sqrt(dx * dx + dy * dy));
}

bool SamePoint(double x1, double y1, double x2, double y2) {
  return std::fabs(x1 - x2) <= 1e-10 && std::fabs(y1 - y2) <= 1e-10;
}

int TextLength(std::u16string_view s) {
  return ToInt(s.size());
}

std::u16string TextCharAt(std::u16string_view s, int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= s.size()) return std::u16string();
  return std::u16string(1, s[static_cast<std::size_t>(i)]);
}

int TextPos(std::u16string_view sub, std::u16string_view s) {
  if (sub.empty() || s.empty()) return -1;
  const std::size_t at = s.find(sub);
  return at == std::u16string_view::npos ? -1 : ToInt(at);
}

std::u16string TextFrom(std::u16string_view s, int i) {
  const std::size_t from = i < 0 ? 0 : static_cast<std::size_t>(i);
  if (from >= s.size()) return std::u16string();
  return std::u16string(s.substr(from));
}

std::u16string TextMid(std::u16string_view s, int i, int n) {
  const std::size_t from = i < 0 ? 0 : static_cast<std::size_t>(i);
  if (n < 0 || from >= s.size()) return std::u16string();
  return std::u16string(s.substr(from, static_cast<std::size_t>(n)));
}

std::u16string RemoveBlanks(std::u16string_view s) {
  std::u16string out;
  out.reserve(s.size());
  for (const char16_t c : s) {
    if (c > u' ' && c != u'\u3000') out.push_back(c);
  }
  return out;
}

bool IsHalfWidth(std::u16string_view c) {
  if (c.empty()) return false;
  const char16_t u = c[0];
  return (u >= 0x0020 && u <= 0x007E) || (u >= 0xFF61 && u <= 0xFF9F);
}

int SurrogateKind(std::u16string_view c) {
  if (c.empty()) return 0;
  const char16_t u = c[0];
  if (u >= 0xD800 && u <= 0xDBFF) return 1;
  if (u >= 0xDC00 && u <= 0xDFFF) return 2;
  return 0;
}

bool FileFound(const std::u16string& name) {
  return !name.empty() && platform::FileExists(name);
}

bool FileRemove(const std::u16string& name) {
  return !name.empty() && platform::DeleteFile(name);
}

bool EscapePressed() {
  return platform::EscapeKeyDown();
}

int MakeRGB(int r, int g, int b) {
  const std::uint32_t v = static_cast<std::uint32_t>(r) + static_cast<std::uint32_t>(g) * 256u +
                          static_cast<std::uint32_t>(b) * 65536u;
  return static_cast<int>(v);  // modulo 2^32, as C++20 defines it
}

}  // namespace MyFunc
