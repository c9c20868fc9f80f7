#include "tempfile/PlainNumbers.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "common/MyFunc.h"
#include "tempfile/ByteMasks.h"
#include "tempfile/DigitRuns.h"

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

// Reads the run of digits at p (up to end) into m, m * 10 + digit for each, and returns the place
// after it. Code units one at a time.
const char16_t* DigitRun(const char16_t* p, const char16_t* const end, std::uint64_t& m) {
  while (p != end && static_cast<unsigned>(*p - u'0') < 10u) {
    m = m * 10 + static_cast<unsigned>(*p - u'0');
    ++p;
  }
  return p;
}

// The count of digits (0 to 8) that the eight bytes at p begin with, on a little-endian machine
// (the first byte in the lowest bits of the word): a few word operations, no branch per digit.
inline unsigned LeadingDigits(const char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, 8);
  return static_cast<unsigned>(std::countr_zero(NonDigitBytes(w))) / 8;  // 8 when all are digits
}

// Bytes: where eight of them may be read at p, a run shorter than eight is found and converted in
// a few word operations, without a branch per digit (whose mispredicted end is most of the time a
// number takes); a longer run, and the last few bytes of a text, one byte at a time. The result
// is the same: m * 10^n + the run's value equals n steps of m * 10 + digit, in 64-bit words too.
// Inlined into the reading of the four numbers, where m then stays in a register.
[[gnu::always_inline]] inline const char* DigitRun(const char* p, const char* const end,
                                                   std::uint64_t& m) {
  if constexpr (std::endian::native == std::endian::little) {
    if (end - p >= 8) {
      const unsigned n = LeadingDigits(p);
      if (n < 8) {
        if (n == 0) return p;
        m = m * digit_runs::kPowers[n] + RunValue(p, n);
        return p + n;
      }
    }
  }
  while (p != end && static_cast<unsigned>(*p - '0') < 10u) {
    m = m * 10 + static_cast<unsigned>(*p - '0');
    ++p;
  }
  return p;
}

// The bytes that the reading of a whole line at once needs at its start: the most whose classes
// are found together, and the eight of a digit run's word from the byte after a minus after the
// last of them (the digits of every number are read before the line's shape is known).
constexpr std::size_t kLineWindow = 64 + 2 + 8;

// What ReadFourInWindow gives for a line that may reach beyond the bytes it classified.
constexpr std::size_t kBeyond = std::string_view::npos - 1;

// Reads a plain line of four numbers at p, of which kLineWindow bytes may be read, when it is of
// the common shape: within the first kBytes bytes, four numbers of an optional minus, a whole
// part and a fraction of at most eight digits each (1 to 15 digits in all), one blank between them
// and a CR or LF after the last. Returns the line's length with v set; kBeyond when the line
// goes on past the bytes classified, so that more of them may show its shape; npos for any other
// line (which may still be a plain line, of another shape: the general way reads it then).
//
// The line's separators are found at once from the masks of its bytes, so that its numbers do
// not wait for each other and nothing branches on their shapes: mispredicted branches and the
// chain from one number's end to the next would otherwise take most of the time a line costs.
// The numbers are those of the general way: m / 10^fraction, the one correctly rounded division
// of the whole number m of at most 15 digits (exact in a double) by an exact power of ten.
template <std::size_t kBytes>
std::size_t ReadFourInWindow(const char* p, double* v) {
  static_assert(kBytes + 2 + 8 <= kLineWindow);
  const ByteMasks masks = ClassifyBytes<kBytes>(p);
  // The masks are walked with no shift by a variable count (which the baseline instruction set
  // makes through one register, at the cost of many moves): the lowest bit of a word and the bits
  // up to it come from subtracting one.
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  // The bytes that end a number: those beyond the classified ones too, and the last of the 64,
  // so that every search stops at the latest there (and the bytes there then tell whether the
  // line really ends).
  const std::uint64_t others = ~(masks.digits | masks.points | masks.minuses);
  const std::uint64_t points = masks.points;
  std::uint64_t ends = others | kTop;       // the ends from number k's on
  std::uint64_t after = ~std::uint64_t{0};  // the bytes after the end of number k - 1
  std::uint64_t firstPoints = 0;
  // Places as words, which index the bytes with no widening.
  std::uint64_t start = 0;
  std::uint64_t end = 0;
  // The separators that are not a blank (the last a CR or an LF), and the parts' counts that
  // are too large, gathered over the four numbers and looked at once.
  unsigned separators = 0;
  unsigned counts = 0;
  GatheredNumber numbers[4];
  for (int k = 0; k < 4; ++k) {
    end = static_cast<std::uint64_t>(std::countr_zero(ends));
    separators |= k < 3 ? p[end] != ' ' : (p[end] != '\r') & (p[end] != '\n');
    const std::uint64_t sign = p[start] == '-' ? 1u : 0u;  // start is at most 64: within the window
    // The number's first point, or its end when it has none (the lowest of the ends from its
    // own on, of which there is one at the latest in the last of the 64 bits).
    const std::uint64_t found = (points & after) | ends;
    const std::uint64_t pointBit = found & (0 - found);
    const auto point = static_cast<std::uint64_t>(std::countr_zero(found));
    firstPoints |= pointBit;
    const std::uint64_t hasPoint = point < end ? 1u : 0u;
    // The point stands at or after the start and at or before the end, except where the search
    // went past the last of the 64 (the start beyond the end): then the parts' sum wraps to a
    // large value, as it is 0 where no digit is left (a minus or a point alone).
    const auto whole = static_cast<unsigned>(point - start - sign);
    const auto places = static_cast<unsigned>(end - point - hasPoint);
    // 1 to 15 digits in all where both the sum and the sum less one are below 16 (the sum 0
    // makes the latter large). That neither part has more than 8 is seen in the line's digits.
    const unsigned digits = whole + places;
    counts |= digits | (digits - 1);
    // Start and point are at most 64, in the window.
    numbers[k] = Gather(NumberParts{p + start + sign, whole, p + point + 1, places, sign != 0});
    after = ~(ends ^ (ends - 1));
    ends = (ends & (ends - 1)) | kTop;
    start = end + 1;
  }
  // The values are made whatever the line's shape (v is unspecified for another): made only for
  // a line that fits, the compiler would keep every number's digits for them, in memory.
  FourValues(numbers, v);
  // Within the line, the bytes that end a number are the three blanks: a number starts at the
  // line's start and after each of them, and a minus stands nowhere else; every point of the
  // line is its number's first.
  // And no part of a number has more than 8 digits: no run of 9 digits starts in the line
  // (which ends before a CR or LF, so that such a run lies within it).
  const std::uint64_t line = ~after >> 1;  // the bytes before the fourth number's end
  const std::uint64_t starts = 1 | ((others & line) << 1);
  std::uint64_t runs = masks.digits & (masks.digits >> 1);  // the digits that start a run of 2
  runs &= runs >> 2;                                        // of 4
  runs &= runs >> 4;                                        // of 8
  runs &= runs >> 1;                                        // of 9
  const bool fits = (separators | (counts >> 4)) == 0 &&
                    (((masks.minuses & ~starts) | (points & ~firstPoints) | runs) & line) == 0;
  // A line whose fourth end was found at or past the classified bytes ends there, or later; one
  // that ends before them has the same ends and shape whatever more bytes are classified.
  if (!fits) return kBytes < 64 && end >= kBytes ? kBeyond : std::string_view::npos;
  return end;
}

// Reads four plain numbers from the start of line, the same way for code units and for ASCII
// bytes: the place just after the fourth, or nullptr when line does not start so.
template <class Char>
const Char* ReadFour(std::basic_string_view<Char> line, double* v) {
  // None of the characters of such a line is special to the tokenizer; anything else is left to
  // the general way.
  const auto numberChar = [](Char c) {
    return (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+';
  };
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
    p = DigitRun(p, end, m);
    const std::ptrdiff_t wholeDigits = p - digits;
    const Char* fraction = p;
    if (p != end && *p == '.') {
      fraction = ++p;
      p = DigitRun(p, end, m);
    }
    const std::ptrdiff_t fractionDigits = p - fraction;
    const std::ptrdiff_t count = wholeDigits + fractionDigits;
    if ((p == end || !numberChar(*p)) && count >= 1 && count <= 15) {
      const double value = static_cast<double>(m) / digit_runs::kTens[fractionDigits];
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

bool ReadShortNumber(const char* p, std::size_t length, double& v) {
  // The words below hold the first byte in their lowest bits; elsewhere the general way reads.
  if constexpr (std::endian::native != std::endian::little) return false;
  if (length == 0) return false;
  const unsigned negative = *p == '-' ? 1u : 0u;
  const std::size_t size = length - negative;  // the text after its sign
  // Each run and the point counted within the text only; the bytes beyond it may be anything.
  const char* const whole = p + negative;
  const unsigned wholeDigits =
      static_cast<unsigned>(std::min<std::size_t>(LeadingDigits(whole), size));
  const unsigned point = wholeDigits < size && whole[wholeDigits] == '.' ? 1u : 0u;
  const char* const fraction = whole + wholeDigits + point;
  const unsigned places = point != 0 ? static_cast<unsigned>(std::min<std::size_t>(
                                           LeadingDigits(fraction), size - wholeDigits - point))
                                     : 0u;
  // The shape read is the whole text only when nothing is left of it.
  const unsigned digits = wholeDigits + places;
  if (wholeDigits + point + places != size || digits == 0 || digits > 15) return false;
  // The one correctly rounded division that TextToFloat makes of the same text.
  v = PartsValue(NumberParts{whole, wholeDigits, fraction, places, negative != 0});
  return true;
}

bool ReadPlainFourNumbers(std::u16string_view line, double (&v)[4]) {
  return ReadFour(line, v) == line.data() + line.size();
}

bool ReadPlainFourNumbers(std::string_view line, double (&v)[4]) {
  return ReadFour(line, v) == line.data() + line.size();
}

std::size_t ReadPlainFourNumbersLine(std::string_view bytes, double* v) {
  // A line that starts with another character than a number's (a keyword) is no plain line.
  // A minus, a point or a digit is told by one bit of a mask, without a branch on which of them
  // it is: the first number's sign changes from line to line, and such a branch would often be
  // mispredicted.
  const char first = bytes.empty() ? ' ' : bytes[0];
  const unsigned offset = static_cast<unsigned char>(first) - unsigned{'-'};
  constexpr unsigned kFirstOfNumber = 0x1FFB;  // from '-': '-', '.', not '/', '0' to '9'
  const bool numberFirst = (offset < 13) & (((kFirstOfNumber >> (offset & 15)) & 1) != 0);
  if (!numberFirst && first != '+') return std::string_view::npos;
  if constexpr (std::endian::native == std::endian::little) {
    // One that starts with a plus is of no shape read at once: the general way reads it.
    if (numberFirst && bytes.size() >= kLineWindow) {
      // Most lines end within the first 48 bytes: those are classified first, and the next 16
      // only for a line that goes on past them.
      std::size_t length = ReadFourInWindow<48>(bytes.data(), v);
      if (length == kBeyond) length = ReadFourInWindow<64>(bytes.data(), v);
      if (length != std::string_view::npos) return length;
    }
  }
  const char* const after = ReadFour(bytes, v);
  if (after == nullptr) return std::string_view::npos;
  const auto length = static_cast<std::size_t>(after - bytes.data());
  if (length < bytes.size() && bytes[length] != '\r' && bytes[length] != '\n') {
    return std::string_view::npos;
  }
  return length;
}

}  // namespace JwwGaibu::detail
