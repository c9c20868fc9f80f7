#include "tempfile/PlainNumbers.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/MyFunc.h"

namespace JwwGaibu::detail {
namespace {

// A number that the short way does not read, for TextToFloat: the code units themselves, or the
// ASCII bytes widened.
double ReadNumber(std::u16string_view text) {
  return MyFunc::TextToFloat(text);
}
double ReadNumber(std::string_view ascii) {
  return MyFunc::TextToFloat(std::u16string(ascii.begin(), ascii.end()));
}

// Reads four plain numbers from the start of line, the same way for code units and for ASCII
// bytes: the place just after the fourth, or nullptr when line does not start so.
template <class Char>
const Char* ReadFour(std::basic_string_view<Char> line, double (&v)[4]) {
  // None of the characters of such a line is special to the tokenizer; anything else is left to
  // the general way.
  const auto numberChar = [](Char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
  };
  // Powers of ten that a double holds exactly, for numbers of at most 15 digits.
  static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                     1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const Char* p = line.data();
  const Char* const end = p + line.size();
  for (int k = 0; k < 4; ++k) {
    const Char* const start = p;
    // The common shape, an optional minus, digits and an optional point with further digits, is
    // read in the same pass that finds the token's end: at most 15 digits make a whole number m
    // below 2^53, so m / 10^fraction is the one correctly rounded division that TextToFloat
    // makes of the same text. Any other run of number characters goes to TextToFloat itself.
    const bool negative = p != end && *p == '-';
    if (negative) ++p;
    std::uint64_t m = 0;
    const Char* const digits = p;
    while (p != end && static_cast<unsigned>(*p - '0') < 10u) {
      m = m * 10 + static_cast<unsigned>(*p - '0');
      ++p;
    }
    const std::ptrdiff_t wholeDigits = p - digits;
    const Char* fraction = p;
    if (p != end && *p == '.') {
      fraction = ++p;
      while (p != end && static_cast<unsigned>(*p - '0') < 10u) {
        m = m * 10 + static_cast<unsigned>(*p - '0');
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
      if (p == start) return nullptr;
      v[k] = ReadNumber(std::basic_string_view<Char>(start, static_cast<std::size_t>(p - start)));
    }
    if (k < 3) {
      if (p == end || *p != ' ') return nullptr;
      ++p;
    }
  }
  return p;
}

}  // namespace

bool ReadPlainFourNumbers(std::u16string_view line, double (&v)[4]) {
  return ReadFour(line, v) == line.data() + line.size();
}

bool ReadPlainFourNumbers(std::string_view line, double (&v)[4]) {
  return ReadFour(line, v) == line.data() + line.size();
}

std::size_t ReadPlainFourNumbersLine(std::string_view bytes, double (&v)[4]) {
  const char* const after = ReadFour(bytes, v);
  if (after == nullptr) return std::string_view::npos;
  const auto length = static_cast<std::size_t>(after - bytes.data());
  if (length < bytes.size() && bytes[length] != '\r' && bytes[length] != '\n') {
    return std::string_view::npos;
  }
  return length;
}

}  // namespace JwwGaibu::detail
