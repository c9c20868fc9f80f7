// The number routines on arbitrary text and arbitrary values, each against a plain reference:
// TextToFloat against the C library's correctly rounded strtod, TextToInt against a reading in 64
// bits, FloatToText against the general form built from printf's 15 correctly rounded digits;
// and what the readers accept survives writing and reading back. The input is taken as UTF-16
// code units (pairs of bytes) so that wide and surrogate code units reach the readers too, and as
// single bytes; its first bytes, read as a double, an integer and a decimal of a few places, also
// go through the writers. The same double as an angle in degrees, and the first bytes as a long
// double of any exponent, go through ExtendedSinCos, against the C library's long double sine and
// cosine where those are accurate (Linux), and RotatePoint turns by that angle with its results.

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/ExtendedTrig.h"
#include "common/MyFunc.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/TrigReference.h"

namespace {

using fuzz_support::Require;

// The grammar of TextToFloat, checked on its own: blanks, a sign, digits with an optional point and
// further digits (at least one digit), an optional exponent with at least one digit, nothing more.
bool IsDecimalNumber(const std::string& s) {
  std::size_t i = s.find_first_not_of(' ');
  if (i == std::string::npos) return false;
  if (s[i] == '+' || s[i] == '-') ++i;
  const auto digits = [&] {
    const std::size_t from = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    return i - from;
  };
  std::size_t mantissa = digits();
  if (i < s.size() && s[i] == '.') {
    ++i;
    mantissa += digits();
  }
  if (mantissa == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (digits() == 0) return false;
  }
  return i == s.size();
}

// TextToFloat against the C library's correctly rounded strtod (the "C" locale: "." is the point),
// on texts of single bytes. Out of range gives 0; a result that underflows may give 0 or the
// subnormal value.
void CheckAgainstStrtod(const std::u16string& s, double x) {
  std::string bytes(s.begin(), s.end());
  bool ascii = true;
  for (const char16_t c : s) ascii = ascii && c != 0 && c < 0x80;
  if (!ascii || !IsDecimalNumber(bytes)) {
    Require(x == 0, "a text outside the grammar reads as 0");
    return;
  }
  errno = 0;
  const double expected = std::strtod(bytes.c_str(), nullptr);
  if (std::isinf(expected)) {
    Require(x == 0, "beyond the range of a double reads as 0");
  } else if (errno == ERANGE) {
    Require(x == 0 || x == expected, "an underflow reads as 0 or the subnormal value");
  } else {
    Require(x == expected, "TextToFloat is correctly rounded");
  }
}

// TextToInt against a plain reading in 64 bits.
int ExpectedInt(const std::u16string& s) {
  std::size_t i = 0;
  while (i < s.size() && s[i] == u' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) negative = s[i++] == u'-';
  int base = 10;
  if (i < s.size() && (s[i] == u'$' || s[i] == u'x' || s[i] == u'X')) {
    base = 16, ++i;
  } else if (i + 1 < s.size() && s[i] == u'0' && (s[i + 1] == u'x' || s[i + 1] == u'X')) {
    base = 16, i += 2;
  }
  if (i == s.size()) return 0;
  long long value = 0;
  for (; i < s.size(); ++i) {
    const char16_t c = s[i];
    int d = -1;
    if (c >= u'0' && c <= u'9') d = c - u'0';
    if (base == 16 && c >= u'a' && c <= u'f') d = c - u'a' + 10;
    if (base == 16 && c >= u'A' && c <= u'F') d = c - u'A' + 10;
    if (d < 0) return 0;
    value = value * base + d;
    if (value > 0xFFFFFFFFLL) return 0;
  }
  if (base == 16) {
    const unsigned bits = static_cast<unsigned>(value);
    return static_cast<int>(negative ? 0u - bits : bits);
  }
  if (negative) value = -value;
  return (value < -2147483648LL || value > 2147483647LL) ? 0 : static_cast<int>(value);
}

// The general form of x (finite): its 15 significant digits without trailing zeros, written
// plainly when the exponent d of 0.d1d2... x 10^d lies within -3 to 15, otherwise as d1.d2...E
// with the exponent d - 1.
std::string GeneralForm(double x) {
  if (x == 0) return "0";
  char buf[48];
  std::snprintf(buf, sizeof buf, "%.14e", std::fabs(x));  // d.dddddddddddddde+XX
  std::string digits = std::string(1, buf[0]) + std::string(buf + 2, 14);
  const int d = std::atoi(buf + 17) + 1;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int n = static_cast<int>(digits.size());
  std::string out = std::signbit(x) ? "-" : "";
  if (d >= -3 && d <= 15) {
    if (d <= 0) {
      out += "0." + std::string(static_cast<std::size_t>(-d), '0') + digits;
    } else if (n <= d) {
      out += digits + std::string(static_cast<std::size_t>(d - n), '0');
    } else {
      out += digits.substr(0, static_cast<std::size_t>(d)) + "." +
             digits.substr(static_cast<std::size_t>(d));
    }
  } else {
    out += digits.substr(0, 1);
    if (n > 1) out += "." + digits.substr(1);
    out += "E" + std::to_string(d - 1);
  }
  return out;
}

// FloatToText then TextToFloat: within half a unit of the 15th digit, and a fixed point from the
// first writing on. Values that round beyond the largest double have no text that reads back.
void CheckFloat(double x) {
  if (!std::isfinite(x)) return;
  const std::u16string text = MyFunc::FloatToText(x);
  const std::string expected = GeneralForm(x);
  Require(text == std::u16string(expected.begin(), expected.end()), "FloatToText's general form");
  if (std::fabs(x) >= 1.797693134862315e308) return;
  const double back = MyFunc::TextToFloat(text);
  Require(std::fabs(back - x) <= 5.2e-15 * std::fabs(x) + 5e-324, "15 significant digits");
  Require(MyFunc::FloatToText(back) == text, "FloatToText is a fixed point after one writing");
  Require(text.size() <= 22, "the general form stays short");
  std::u16string appended = u"x";
  MyFunc::AppendFloatText(appended, x);
  Require(appended == u"x" + text, "AppendFloatText appends FloatToText");
}

void CheckInt(int n) {
  const std::u16string text = MyFunc::IntToText(n);
  Require(MyFunc::TextToInt(text) == n, "IntToText then TextToInt");
  Require(MyFunc::TextToFloat(text) == static_cast<double>(n), "an integer text is a number");
}

// ExtendedSinCos(t): NaN exactly for a NaN or infinite t; otherwise within [-1, 1], on the unit
// circle to the precision of the check, odd and even as it should be, and within one unit in the
// last place of the C library's results where that library serves as a reference.
void CheckSinCos(long double t) {
  static const bool cLibraryIsAReference = trig_reference::CLibraryIsAReference();
  const MyFunc::SineCosine r = MyFunc::ExtendedSinCos(t);
  if (!std::isfinite(t)) {
    Require(std::isnan(r.sin) && std::isnan(r.cos), "no sine or cosine of infinity or NaN");
    return;
  }
  Require(std::fabs(r.sin) <= 1 && std::fabs(r.cos) <= 1, "sine and cosine within [-1, 1]");
  Require(std::fabs(r.sin * r.sin + r.cos * r.cos - 1) <= 0x1p-60L, "on the unit circle");
  const MyFunc::SineCosine m = MyFunc::ExtendedSinCos(-t);
  Require(m.sin == -r.sin && std::signbit(m.sin) != std::signbit(r.sin), "the sine is odd");
  Require(m.cos == r.cos, "the cosine is even");
  if (cLibraryIsAReference) {
    Require(trig_reference::UlpsApart(r.sin, std::sin(t)) <= 1, "the C library's sine");
    Require(trig_reference::UlpsApart(r.cos, std::cos(t)) <= 1, "the C library's cosine");
  }
}

// RotatePoint by angle degrees: (1, 0) goes to (cos, sin) of the converted angle, rounded to
// doubles; a finite point stays finite.
void CheckRotation(double angle) {
  const MyFunc::SineCosine r = MyFunc::ExtendedSinCos(angle * 0.017453292519943277778L);
  double rx = 0, ry = 0;
  MyFunc::RotatePoint(1, 0, 0, 0, angle, rx, ry);
  if (!std::isfinite(angle)) {
    Require(std::isnan(rx) && std::isnan(ry), "no turn by an infinite angle or NaN");
    return;
  }
  Require(rx == static_cast<double>(r.cos) && ry == static_cast<double>(r.sin),
          "RotatePoint turns by ExtendedSinCos");
  MyFunc::RotatePoint(12345.678, -0.001, 100, 200, angle, rx, ry);
  Require(std::isfinite(rx) && std::isfinite(ry), "a turned point is finite");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::u16string text(size / 2, u'\0');
  for (std::size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(data[2 * i] | data[2 * i + 1] << 8);
  }
  // The readers on the text itself, and on the text narrowed to its low bytes, which keeps the
  // mutations in the readers' own alphabet most of the time.
  std::u16string narrow(size, u'\0');
  for (std::size_t i = 0; i < size; ++i) narrow[i] = data[i];
  for (const std::u16string* s : {&text, &narrow}) {
    const int n = MyFunc::TextToInt(*s);
    const double x = MyFunc::TextToFloat(*s);
    Require(std::isfinite(x), "TextToFloat gives a finite value");
    Require(n == ExpectedInt(*s), "TextToInt");
    CheckAgainstStrtod(*s, x);
    CheckInt(n);
    CheckFloat(x);
  }

  if (size >= sizeof(double) + sizeof(int)) {
    double x;
    int n;
    std::memcpy(&x, data, sizeof x);
    std::memcpy(&n, data + sizeof x, sizeof n);
    CheckFloat(x);
    CheckInt(n);
    // A value of a few decimals, as the host's numbers are: m / 10^j, the nearest double to a
    // decimal of at most 15 digits and at most 7 of them after the point.
    std::uint64_t m;
    std::memcpy(&m, data, sizeof m);
    static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};
    const double decimal = static_cast<double>(m % 1000000000000000u) / kPowers[data[sizeof m] % 8];
    CheckFloat(decimal);
    CheckFloat(-decimal);
    CheckRotation(x);
    CheckSinCos(x * 0.017453292519943277778L);
    // A long double of any exponent: the significand's leading bit set, 15 bits of exponent.
    std::uint16_t e;
    std::memcpy(&e, data + sizeof m, sizeof e);
    const long double t =
        std::ldexp(static_cast<long double>(m | std::uint64_t{1} << 63), (e & 0x7FFF) - 16383 - 63);
    CheckSinCos(e & 0x8000 ? -t : t);
  }
  return 0;
}
