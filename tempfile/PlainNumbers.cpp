#include "tempfile/PlainNumbers.h"

#include <cstddef>
#include <cstdint>

#include "common/MyFunc.h"

namespace JwwGaibu::detail {

bool ReadPlainFourNumbers(std::u16string_view line, double (&v)[4]) {
  // None of the characters of such a line is special to the tokenizer; anything else is left to
  // the general way.
  const auto numberChar = [](char16_t c) {
    return (c >= u'0' && c <= u'9') || c == u'.' || c == u'-' || c == u'+';
  };
  // Powers of ten that a double holds exactly, for numbers of at most 15 digits.
  static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char16_t* p = line.data();
  const char16_t* const end = p + line.size();
  for (int k = 0; k < 4; ++k) {
    const char16_t* const start = p;
    // The common shape, an optional minus, digits and an optional point with further digits, is
    // read in the same pass that finds the token's end: at most 15 digits make a whole number m
    // below 2^53, so m / 10^fraction is the one correctly rounded division that TextToFloat
    // makes of the same text. Any other run of number characters goes to TextToFloat itself.
    const bool negative = p != end && *p == u'-';
    if (negative) ++p;
    std::uint64_t m = 0;
    const char16_t* const digits = p;
    while (p != end && static_cast<unsigned>(*p - u'0') < 10u) {
      m = m * 10 + static_cast<unsigned>(*p - u'0');
      ++p;
    }
    const std::ptrdiff_t wholeDigits = p - digits;
    const char16_t* fraction = p;
    if (p != end && *p == u'.') {
      fraction = ++p;
      while (p != end && static_cast<unsigned>(*p - u'0') < 10u) {
        m = m * 10 + static_cast<unsigned>(*p - u'0');
        ++p;
      }
    }
    const std::ptrdiff_t fractionDigits = p - fraction;
    const std::ptrdiff_t count = wholeDigits + fractionDigits;
    if ((p == end || !numberChar(*p)) && count >= 1 && count <= 15) {
      const double value = static_cast<double>(m) / kTens[fractionDigits];
      v[k] = negative ? -value : value;
    } else {
      while (p != end && numberChar(*p)) ++p;
      if (p == start) return false;
      v[k] = MyFunc::TextToFloat(std::u16string_view(start, static_cast<std::size_t>(p - start)));
    }
    if (k < 3) {
      if (p == end || *p != u' ') return false;
      ++p;
    } else if (p != end) {
      return false;
    }
  }
  return true;
}

}  // namespace JwwGaibu::detail
