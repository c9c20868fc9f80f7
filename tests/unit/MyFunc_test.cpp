#include "common/MyFunc.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "platform/Keyboard.h"
#include "tests/unit/TestSupport.h"

// Counts every allocation of this test program, so that a test can state that a call made none.
// malloc and free are called through pointers, which keeps the compiler from pairing the replaced
// operators with them.
namespace {
std::atomic<long> g_allocations{0};
void* (*volatile g_malloc)(std::size_t) = std::malloc;
void (*volatile g_free)(void*) = std::free;
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = g_malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  g_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  g_free(p);
}

namespace {

using test_support::U16;
using test_support::U8;

// The reference text of the general form: printf's "%.15G" with the exponent written without
// "+" and without leading zeros. The two agree on where the exponent form begins (below 1E-4 and
// from 1E15 on) and on dropping trailing zeros.
std::string ReferenceFloatText(double x) {
  if (std::isnan(x)) return "NAN";
  if (x == 0) return "0";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", x);
  std::string s = buf;
  const std::size_t e = s.find('E');
  if (e == std::string::npos) return s;
  std::string mantissa = s.substr(0, e);
  const char sign = s[e + 1];
  std::string digits = s.substr(e + 2);
  while (digits.size() > 1 && digits[0] == '0') digits.erase(0, 1);
  return mantissa + "E" + (sign == '-' ? "-" : "") + digits;
}

// The correctly rounded value of an ASCII decimal text as the C library reads it; an overflow
// counts as the failure value 0.
double ReferenceValue(const std::string& s) {
  const double v = std::strtod(s.c_str(), nullptr);
  return std::isinf(v) ? 0 : v;
}

// The significant digits of a decimal text, without sign, point, exponent and the zeros in front
// and behind.
std::string SignificantDigits(const std::string& s) {
  std::string digits;
  for (const char c : s) {
    if (c == 'E' || c == 'e') break;
    if (c >= '0' && c <= '9') digits.push_back(c);
  }
  const std::size_t first = digits.find_first_not_of('0');
  if (first == std::string::npos) return "";
  const std::size_t last = digits.find_last_not_of('0');
  return digits.substr(first, last - first + 1);
}

std::u16string Ascii16(const std::string& s) {
  return std::u16string(s.begin(), s.end());
}

// ---------------------------------------------------------------------------------------------
// TextToInt, IntToText

TEST(TextToIntTest, ReadsDecimalAndHexadecimalWithinTheirLimits) {
  struct Case {
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {"0", 0},
      {"7", 7},
      {"-7", -7},
      {"+7", 7},
      {"   42", 42},
      {"007", 7},
      {"000000000000000000001", 1},
      {"2147483647", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-0", 0},
      {"$10", 16},
      {"x10", 16},
      {"X10", 16},
      {"0x10", 16},
      {"0X10", 16},
      {"$ff", 255},
      {"$Ff", 255},
      {"0x7fffffff", INT_MAX},
      {"$80000000", INT_MIN},
      {"$FFFFFFFF", -1},
      {"0xFFFFFFFE", -2},
      {"$00000000FFFFFFFF", -1},
      {"-$10", -16},
      {"+$10", 16},
      {"-0x10", -16},
      {"  -x1", -1},
      {"-$FFFFFFFF", 1},
      {"-$80000000", INT_MIN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MyFunc::TextToInt(U16(c.text)), c.expected);
  }
}

TEST(TextToIntTest, GivesZeroForEverythingElse) {
  const char* const cases[] = {
      "",           " ",           "-",     "+",          "$",           "x",
      "0x",         "-0x",         "$ ",    "2147483648", "-2147483649", "99999999999999999999",
      "$100000000", "0x1FFFFFFFF", "12 ",   " 12 ",       "1 2",         "\t12",
      "12a",        "a12",         "$G",    "0x1g",       "1.0",         "1e3",
      "--1",        "+-1",         "- 1",   "$-1",        "0$1",         "00x1",
      "１２",       "12\u00A0",    "0b101", "+ 1",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(MyFunc::TextToInt(U16(text)), 0);
  }
  // A NUL inside the view is a character like any other.
  EXPECT_EQ(MyFunc::TextToInt(std::u16string_view(u"12\0", 3)), 0);
  EXPECT_EQ(MyFunc::TextToInt(std::u16string(100000, u'9')), 0);
}

TEST(IntToTextTest, WritesPlainDecimal) {
  struct Case {
    int value;
    const char* expected;
  };
  const Case cases[] = {
      {0, "0"},
      {7, "7"},
      {-7, "-7"},
      {1000000, "1000000"},
      {INT_MAX, "2147483647"},
      {INT_MIN, "-2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(MyFunc::IntToText(c.value), U16(c.expected));
    EXPECT_EQ(MyFunc::TextToInt(MyFunc::IntToText(c.value)), c.value);
    std::u16string out = u"n=";
    MyFunc::AppendIntText(out, c.value);
    EXPECT_EQ(out, u"n=" + U16(c.expected));
  }
}

// ---------------------------------------------------------------------------------------------
// FloatToText

TEST(FloatToTextTest, LaysOutFifteenSignificantDigits) {
  struct Case {
    double value;
    const char* expected;
  };
  const Case cases[] = {
      // The examples of the general form.
      {0.0001, "0.0001"},
      {0.00001, "1E-5"},
      {1.0 / 3.0, "0.333333333333333"},
      {0.00000025, "2.5E-7"},
      {-1.5, "-1.5"},
      {1e15, "1E15"},
      {0.0, "0"},
      {-0.0, "0"},
      // Whole numbers up to 15 digits are written plainly.
      {1, "1"},
      {-1, "-1"},
      {100, "100"},
      {1e14, "100000000000000"},
      {123456789012345, "123456789012345"},
      {-999999999999999, "-999999999999999"},
      // Beyond 15 digits: rounded, exponent form.
      {1234567890123456, "1.23456789012346E15"},
      {1.5e15, "1.5E15"},
      {1e16, "1E16"},
      {1e21, "1E21"},
      {-1e100, "-1E100"},
      // Fractions near the lower boundary (0.001 and 0.000123 have d = -2 and -3).
      {0.001, "0.001"},
      {0.000123, "0.000123"},
      {-0.000123456789012345, "-0.000123456789012345"},
      {0.0000999, "9.99E-5"},
      {0.0000123, "1.23E-5"},
      {1.25e-10, "1.25E-10"},
      {1e-100, "1E-100"},
      // Values with a few decimals, as the host writes them, inside and beyond six decimals and
      // 10^9.
      {1234.5678, "1234.5678"},
      {-20000.0001, "-20000.0001"},
      {0.000001, "1E-6"},
      {0.0000015, "1.5E-6"},
      {999999999.999999, "999999999.999999"},
      {1000000000.5, "1000000000.5"},
      {1.0000001, "1.0000001"},
      // Ordinary values.
      {123.456, "123.456"},
      {-0.5, "-0.5"},
      {0.1 + 0.2, "0.3"},
      {12345.678901234567, "12345.6789012346"},
      {100000000000000.25, "100000000000000"},
      {0.1, "0.1"},
      // Rounding that carries into a new digit, and so into another layout.
      {999999999999999.5, "1E15"},  // a tie: rounds to the even digit 10
      {0.99999999999999999, "1"},
      {0.9999999999999999, "1"},
      {std::nextafter(10.0, 0.0), "10"},
      {99999999999999.99, "100000000000000"},
      {std::nextafter(1.0, 0.0), "1"},
      {std::nextafter(0.001, 0.0), "0.001"},
      {std::nextafter(0.0001, 0.0), "0.0001"},  // from the exponent form back to plain
      {std::nextafter(1e15, 0.0), "1E15"},      // from plain to the exponent form
      {std::nextafter(1e16, 0.0), "1E16"},
      {9.999999999999999e-5, "0.0001"},
      {-9.999999999999999e-5, "-0.0001"},
      // Exact ties at the 15th digit go to the even digit.
      {100000000000000.5, "100000000000000"},
      {100000000000001.5, "100000000000002"},
      // The ends of the range.
      {DBL_MAX, "1.79769313486232E308"},
      {-DBL_MAX, "-1.79769313486232E308"},
      {DBL_MIN, "2.2250738585072E-308"},
      {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
      {-std::numeric_limits<double>::denorm_min(), "-4.94065645841247E-324"},
      {std::nextafter(DBL_MIN, 0.0), "2.2250738585072E-308"},
      {1e-320, "9.99988867182683E-321"},
      // Infinities and NaN.
      {std::numeric_limits<double>::infinity(), "INF"},
      {-std::numeric_limits<double>::infinity(), "-INF"},
      {std::numeric_limits<double>::quiet_NaN(), "NAN"},
      {-std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(MyFunc::FloatToText(c.value), U16(c.expected));
    std::u16string out = u"x ";
    MyFunc::AppendFloatText(out, c.value);
    EXPECT_EQ(out, u"x " + U16(c.expected));
  }
}

TEST(FloatToTextTest, AgreesWithTheReferenceOnRandomDoubles) {
  std::mt19937_64 rng(715);
  std::vector<double> values;
  // Any bit pattern (all magnitudes, subnormals included).
  for (int i = 0; i < 20000; ++i) {
    const std::uint64_t bits = rng();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    if (std::isfinite(x)) values.push_back(x);
  }
  // Around both layout boundaries and in the everyday range.
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int i = 0; i < 20000; ++i) {
    values.push_back(std::pow(10.0, -6.0 + 3.0 * unit(rng)));
    values.push_back(-std::pow(10.0, 13.5 + 3.0 * unit(rng)));
    values.push_back(2000.0 * unit(rng) - 1000.0);
  }
  // Whole numbers of up to 15 and of 16 digits.
  std::uniform_int_distribution<std::int64_t> whole15(-999999999999999, 999999999999999);
  std::uniform_int_distribution<std::int64_t> whole16(1000000000000000, 9007199254740992);
  for (int i = 0; i < 5000; ++i) {
    values.push_back(static_cast<double>(whole15(rng)));
    values.push_back(static_cast<double>(whole16(rng)));
  }
  // Decimals of up to six places as the host writes them, read as TextToFloat reads them, over
  // the whole range of the plain layout and a little beyond both of its ends.
  std::uniform_int_distribution<std::int64_t> places6(0, 999999);
  std::uniform_int_distribution<int> wholeDigits(0, 10);
  for (int i = 0; i < 20000; ++i) {
    const int w = wholeDigits(rng);
    std::int64_t whole = w == 0 ? 0 : static_cast<std::int64_t>(rng() % 9 + 1);
    for (int k = 1; k < w; ++k) whole = whole * 10 + static_cast<std::int64_t>(rng() % 10);
    std::string frac = std::to_string(places6(rng));
    frac = std::string(6 - frac.size(), '0') + frac;
    frac.resize(static_cast<std::size_t>(i % 7));  // 0 to 6 places
    const std::string text = std::to_string(whole) + (frac.empty() ? "" : "." + frac);
    values.push_back(MyFunc::TextToFloat(Ascii16(text)));
    values.push_back(-MyFunc::TextToFloat(Ascii16("0.000" + frac)));
  }
  // Decimals of 16 and 17 digits whose last digits lie at, just below and just above the midpoint
  // of the 15th digit: the cases where rounding the shortest text again could go wrong.
  std::uniform_int_distribution<std::int64_t> digits15(100000000000000, 999999999999999);
  std::uniform_int_distribution<int> exponent(-320, 300);
  for (int i = 0; i < 20000; ++i) {
    const std::string head = std::to_string(digits15(rng));
    const char* const tails[] = {"5", "50", "49", "51", "4", "6"};
    const std::string text = head.substr(0, 1) + "." + head.substr(1) + tails[i % 6] + "e" +
                             std::to_string(exponent(rng));
    values.push_back(std::strtod(text.c_str(), nullptr));
  }
  for (const double x : values) {
    const std::u16string text = MyFunc::FloatToText(x);
    const std::string expected = ReferenceFloatText(x);
    if (text != Ascii16(expected)) {
      ADD_FAILURE() << "x = " << x << " (" << std::hexfloat << x << std::defaultfloat << "): got "
                    << U8(text) << ", expected " << expected;
    }
  }
}

TEST(FloatToTextTest, AppendedDecimalsOfEveryWidthEndWhereTheirTextEnds) {
  // Decimals of one to nine whole digits and none to six places, as the host writes them: each
  // appended after a prefix and followed by more text reads as its own text between them.
  for (int wholeDigits = 1; wholeDigits <= 9; ++wholeDigits) {
    for (int places = 0; places <= 6; ++places) {
      const std::string whole = std::string(1, '9') + std::string(wholeDigits - 1, '0');
      for (const std::string& frac : {std::string(6, '9'), std::string(5, '0') + "1"}) {
        const std::string text = places == 0 ? whole : whole + "." + frac.substr(0, places);
        SCOPED_TRACE(text);
        const double x = MyFunc::TextToFloat(Ascii16(text));
        std::string expected = text;
        while (expected.find('.') != std::string::npos &&
               (expected.back() == '0' || expected.back() == '.')) {
          expected.pop_back();
        }
        std::u16string out = u"x ";
        MyFunc::AppendFloatText(out, x);
        out += u" y";
        EXPECT_EQ(out, u"x " + Ascii16(expected) + u" y");
        EXPECT_EQ(MyFunc::FloatToText(-x), u"-" + Ascii16(expected));
      }
    }
  }
}

TEST(FloatToTextTest, WholeNumbersUpToFifteenDigitsArePlain) {
  std::mt19937_64 rng(1);
  for (int digits = 1; digits <= 15; ++digits) {
    std::int64_t low = 1;
    for (int k = 1; k < digits; ++k) low *= 10;
    const std::int64_t high = low * 10 - 1;
    std::uniform_int_distribution<std::int64_t> dist(low, high);
    for (const std::int64_t n : {low, high, dist(rng), dist(rng), dist(rng)}) {
      SCOPED_TRACE(n);
      EXPECT_EQ(MyFunc::FloatToText(static_cast<double>(n)), Ascii16(std::to_string(n)));
      EXPECT_EQ(MyFunc::FloatToText(static_cast<double>(-n)), Ascii16(std::to_string(-n)));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// TextToFloat

TEST(TextToFloatTest, ReadsTheDecimalGrammar) {
  struct Case {
    const char* text;
    double expected;
  };
  const Case cases[] = {
      {"0", 0},
      {"5", 5},
      {"5.", 5},
      {".5", 0.5},
      {"-.5", -0.5},
      {"+.5", 0.5},
      {"+1.5", 1.5},
      {"-1.5", -1.5},
      {"   12.25", 12.25},
      {"000123", 123},
      {"0.1", 0.1},
      {"123.456", 123.456},
      {"1e3", 1000},
      {"1E3", 1000},
      {"1E+3", 1000},
      {"1e-3", 0.001},
      {"1e003", 1000},
      {"-1.5E-7", -1.5e-7},
      {"5.e2", 500},
      {".5e1", 5},
      {"0.0001", 0.0001},
      {"1E-5", 1e-5},
      {"0.333333333333333", 0.333333333333333},
      {"1E15", 1e15},
      {"123456789012345678901234567890", 1.2345678901234568e29},
      {"0.000000000000000000000000000000000000001e39", 1},
      {"100000000000000000000000000000000000000e-37", 10},
      {"0e999999999999999999999", 0},
      {"0.0000e-5", 0},
      // Plain decimals whose digits fit 2^53 and at most 22 places, and the first beyond.
      {"1234.5678", 1234.5678},
      {"-20000.0001", -20000.0001},
      {"9007199254740992", 9007199254740992.0},
      {"900719925474099.3", 900719925474099.3},
      {"0.0000000000000000000001", 1e-22},
      {"0.00000000000000000000001", 1e-23},
      {"1234567890123456789", 1234567890123456789.0},
      // ... and with an exponent: a scale of at most 22 either way, and the first beyond.
      {"2.5E-7", 2.5e-7},
      {"1e22", 1e22},
      {"1e23", 1e23},
      {"1.5e-21", 1.5e-21},
      {"1.5e-22", 1.5e-22},
      {"3E0012", 3e12},
      {"3E00012", 3e12},
      // Correct rounding at a tie and just above it (2^53 + 1 lies halfway).
      {"9007199254740993", 9007199254740992.0},
      {"9007199254740993.0000000000000000000001", 9007199254740994.0},
      {"9007199254740995", 9007199254740996.0},
      // The ends of the range.
      {"1.7976931348623157e308", DBL_MAX},
      {"1.7976931348623158e308", DBL_MAX},
      {"-1.7976931348623157E308", -DBL_MAX},
      {"2.2250738585072014e-308", DBL_MIN},
      {"4.9406564584124654E-324", std::numeric_limits<double>::denorm_min()},
      {"2.4703282292062328e-324", std::numeric_limits<double>::denorm_min()},
      {"1e-320", 1e-320},
      {"0.00000000000000000000000000000000000000000000000000001e-270", 1e-323},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MyFunc::TextToFloat(U16(c.text)), c.expected);
  }
  EXPECT_TRUE(std::signbit(MyFunc::TextToFloat(u"-0")));
  EXPECT_FALSE(std::signbit(MyFunc::TextToFloat(u"0")));
}

TEST(TextToFloatTest, GivesZeroForEverythingElse) {
  const char* const cases[] = {
      // Nothing, or no mantissa digit.
      "",
      " ",
      "   ",
      ".",
      "-",
      "+",
      "-.",
      "+.e1",
      "e5",
      "E5",
      ".e5",
      "-e5",
      // An exponent without digits.
      "1e",
      "1E",
      "1e+",
      "1E-",
      "1.e",
      ".5e-",
      // Anything that follows, a blank included.
      "1 ",
      " 1 ",
      "1.5x",
      "1..5",
      "1.5.",
      "1.5.2",
      "1e5.5",
      "1e 5",
      "1e5e5",
      "1ee5",
      "12,5",
      "1,5",
      "1_000",
      // Other signs and blanks.
      "- 1",
      "--1",
      "+-1",
      "-+1",
      "\t1",
      "\n1",
      "\u00A01",
      "\u30001",
      "1\u00A0",
      // Words and other number forms.
      "inf",
      "-inf",
      "INF",
      "infinity",
      "nan",
      "NAN",
      "0x10",
      "0x1p3",
      "$10",
      "1d5",
      "1f",
      // Digits that are not ASCII.
      "１",
      "1１",
      "\u0661",
      "1\u0661",
      // Beyond the range of a double.
      "1e999",
      "-1e999",
      "1E309",
      "1.797693134862315808e308",
      "1e99999999999999999999",
      // Below the smallest subnormal: nothing of the value is left.
      "1e-999",
      "-1e-999",
      "2.4703282292062327e-324",
      "1e-99999999999999999999",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(MyFunc::TextToFloat(U16(text)), 0);
  }
  // Code units that never narrow into digits: NUL, a lone surrogate, U+0131 and U+FF0E.
  const std::u16string units[] = {
      std::u16string(u"1\0", 2),
      std::u16string(u"\0001", 2),
      u"1\xD800",
      u"\xDC00"
      u"1",
      u"1\u0131",
      u"1\uFF0E5",
      u"\u01311",
      u"1.5\u0065\u0301",
  };
  for (const std::u16string& text : units) {
    SCOPED_TRACE(U8(text));
    EXPECT_EQ(MyFunc::TextToFloat(text), 0);
  }
  EXPECT_EQ(MyFunc::TextToFloat(Ascii16("1" + std::string(309, '0'))), 0);
  EXPECT_EQ(MyFunc::TextToFloat(Ascii16("-17976931348623159" + std::string(292, '0'))), 0);
  EXPECT_EQ(MyFunc::TextToFloat(Ascii16("17976931348623157" + std::string(292, '0'))), DBL_MAX);
}

TEST(TextToFloatTest, AgreesWithTheReferenceOnRandomTexts) {
  std::mt19937_64 rng(2718);
  auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(rng); };
  for (int i = 0; i < 30000; ++i) {
    std::string s;
    const int sign = pick(0, 2);
    if (sign == 1) s += '-';
    if (sign == 2) s += '+';
    const int whole = pick(0, 25);
    const int fraction = whole == 0 ? pick(1, 25) : pick(-1, 25);  // -1: no point at all
    for (int k = 0; k < whole; ++k) s += static_cast<char>('0' + pick(0, 9));
    if (fraction >= 0) {
      s += '.';
      for (int k = 0; k < fraction; ++k) s += static_cast<char>('0' + pick(0, 9));
    }
    if (pick(0, 3) != 0) {
      s += pick(0, 1) ? 'e' : 'E';
      const int exponentSign = pick(0, 2);
      if (exponentSign == 1) s += '-';
      if (exponentSign == 2) s += '+';
      s += std::to_string(pick(0, 360));
    }
    SCOPED_TRACE(s);
    const double got = MyFunc::TextToFloat(Ascii16(s));
    const double expected = ReferenceValue(s);
    ASSERT_EQ(got, expected);
  }
}

TEST(TextToFloatTest, LongMantissasRoundCorrectly) {
  const std::string zeros(5000, '0');
  struct Case {
    std::string text;
    double expected;
  };
  const Case cases[] = {
      {"1" + std::string(9999, '0') + "e-9999", 1.0},
      {"0." + std::string(9999, '0') + "1e10000", 1.0},
      {"-" + std::string(10000, '0') + "2.5", -2.5},
      {"2.5" + std::string(10000, '0'), 2.5},
      {std::string(10000, '9') + "e-10000", 1.0},
      // A tie with a long run of zeros stays a tie; any nonzero digit far behind breaks it.
      {"9007199254740993." + zeros, 9007199254740992.0},
      {"9007199254740993." + zeros + "1", 9007199254740994.0},
      {"9007199254740993" + zeros + "1e-5001", 9007199254740994.0},
      {"9007199254740995." + zeros, 9007199254740996.0},
      {"9007199254740994." + zeros + "9", 9007199254740994.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40) + "... (" + std::to_string(c.text.size()) + " characters)");
    EXPECT_EQ(MyFunc::TextToFloat(Ascii16(c.text)), c.expected);
  }
  // The position of the point and the written exponent cancel however large both are.
  EXPECT_EQ(MyFunc::TextToFloat(Ascii16("1" + std::string(199999, '0') + "e-199999")), 1.0);
  EXPECT_EQ(MyFunc::TextToFloat(Ascii16("0." + std::string(199999, '0') + "15e200000")), 1.5);
  EXPECT_EQ(MyFunc::TextToFloat(Ascii16("1" + std::string(150000, '0'))), 0);
  EXPECT_EQ(MyFunc::TextToFloat(Ascii16("0." + std::string(150000, '0') + "1")), 0);
  EXPECT_EQ(
      MyFunc::TextToFloat(Ascii16("-0." + std::string(150000, '0') + "1e-99999999999999999999999")),
      0);
  // A 10,000-digit "9007199254740993.000...0" is still exactly halfway.
  EXPECT_EQ(MyFunc::TextToFloat(Ascii16("9007199254740993." + std::string(9983, '0'))),
            9007199254740992.0);
}

TEST(TextToFloatTest, LongTextsKeepTheGrammar) {
  // Around the length where numbers stop being copied whole, the same number reads the same.
  for (std::size_t length = 80; length <= 120; ++length) {
    const std::string number = "1." + std::string(length - 4, '0') + "25";
    SCOPED_TRACE(length);
    EXPECT_EQ(MyFunc::TextToFloat(Ascii16(number)), 1.0);
    EXPECT_EQ(MyFunc::TextToFloat(Ascii16("   -" + number + "e1")), -10.0);
    EXPECT_EQ(MyFunc::TextToFloat(Ascii16("+" + number + "E-1")), 0.1);
    EXPECT_EQ(MyFunc::TextToFloat(Ascii16(number + " ")), 0);
    EXPECT_EQ(MyFunc::TextToFloat(Ascii16(number + "e")), 0);
    EXPECT_EQ(MyFunc::TextToFloat(Ascii16(number + "e+")), 0);
    EXPECT_EQ(MyFunc::TextToFloat(Ascii16(number + ".5")), 0);
    EXPECT_EQ(MyFunc::TextToFloat(Ascii16("--" + number)), 0);
    EXPECT_EQ(MyFunc::TextToFloat(Ascii16("+-" + number)), 0);
    std::u16string wide = Ascii16(number);
    wide[length / 2] = u'\u0130';  // narrows to '0' if it were cut to its low byte
    EXPECT_EQ(MyFunc::TextToFloat(wide), 0);
    wide[length / 2] = u'\uFF10';  // full-width digit zero
    EXPECT_EQ(MyFunc::TextToFloat(wide), 0);
  }
  const std::string zeros(300, '0');
  const std::string invalid[] = {
      "." + zeros + ".",    zeros + "e" + zeros + "e1",
      zeros + "x",          zeros + "e-",
      "." + zeros + "e+-1", zeros + "\t",
      "1" + zeros + "..",   zeros + "1 2",
  };
  for (const std::string& text : invalid) {
    SCOPED_TRACE(text);
    EXPECT_EQ(MyFunc::TextToFloat(Ascii16(text)), 0);
  }
  EXPECT_EQ(MyFunc::TextToFloat(Ascii16("." + zeros)), 0);
  EXPECT_EQ(MyFunc::TextToFloat(Ascii16(zeros + "." + zeros + "1e301")), 1.0);
  EXPECT_EQ(MyFunc::TextToFloat(Ascii16(zeros + "e" + zeros + "1")), 0);
  EXPECT_EQ(MyFunc::TextToFloat(Ascii16(zeros + "7e" + zeros + "1")), 7e1);
}

TEST(TextToFloatTest, LongRandomMantissasAgreeWithTheReference) {
  std::mt19937_64 rng(31415);
  std::uniform_int_distribution<int> digit(0, 9);
  for (int i = 0; i < 50; ++i) {
    std::string s(10000, '0');
    for (char& c : s) c = static_cast<char>('0' + digit(rng));
    s.insert(static_cast<std::size_t>(1 + i * 37 % 400), 1, '.');
    s += "e-" + std::to_string(i * 13 % 700);
    SCOPED_TRACE(i);
    EXPECT_EQ(MyFunc::TextToFloat(Ascii16(s)), ReferenceValue(s));
  }
}

// The midpoint between two neighbouring doubles, written out exactly, rounds to the even one;
// the same digits followed by a one, however far behind, round up.
TEST(TextToFloatTest, MidpointsWithLongTailsRoundCorrectly) {
  if (std::numeric_limits<long double>::digits < 64) GTEST_SKIP() << "needs 64-bit long double";
  std::mt19937_64 rng(4242);
  for (int i = 0; i < 300; ++i) {
    const std::uint64_t bits = rng() & ~(std::uint64_t{1} << 63);
    double low;
    std::memcpy(&low, &bits, sizeof low);
    if (!std::isfinite(low) || low < DBL_MIN || low == DBL_MAX) continue;
    const double high = std::nextafter(low, std::numeric_limits<double>::infinity());
    if (!std::isfinite(high)) continue;
    const long double mid = (static_cast<long double>(low) + high) / 2;
    char buf[1200];
    std::snprintf(buf, sizeof buf, "%.1100Le", mid);  // exact: mid has at most 767 digits
    const std::string exact = buf;
    const std::size_t e = exact.find('e');
    const std::string mantissa = exact.substr(0, e);
    const std::string exponent = exact.substr(e);
    std::uint64_t lowBits;
    std::memcpy(&lowBits, &low, sizeof low);
    const double even = (lowBits & 1) == 0 ? low : high;
    SCOPED_TRACE(exact.substr(0, 30) + exponent);
    EXPECT_EQ(MyFunc::TextToFloat(Ascii16(mantissa + exponent)), even);
    EXPECT_EQ(MyFunc::TextToFloat(Ascii16(mantissa + "00000001" + exponent)), high);
  }
}

// ---------------------------------------------------------------------------------------------
// The two conversions together

TEST(FloatTextRoundTripTest, FifteenDigitDecimalsComeBackAsTheyWere) {
  std::mt19937_64 rng(15);
  std::uniform_int_distribution<int> digitCount(1, 15);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<int> exponent(-300, 300);
  for (int i = 0; i < 30000; ++i) {
    std::string digits(static_cast<std::size_t>(digitCount(rng)), '0');
    for (char& c : digits) c = static_cast<char>('0' + digit(rng));
    digits[0] = static_cast<char>('1' + digit(rng) % 9);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int e = i % 3 == 0 ? exponent(rng) : exponent(rng) % 20;
    const std::string text =
        (i % 2 ? "-" : "") + digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(e);
    SCOPED_TRACE(text);
    const double x = MyFunc::TextToFloat(Ascii16(text));
    ASSERT_NE(x, 0);
    const std::u16string back = MyFunc::FloatToText(x);
    const std::string back8 = U8(back);
    // The same digits, the same value, and the layout of the reference.
    EXPECT_EQ(SignificantDigits(back8), digits);
    EXPECT_EQ(MyFunc::TextToFloat(back), x);
    EXPECT_EQ(back8, ReferenceFloatText(x));
  }
}

TEST(FloatTextRoundTripTest, TextOfADoubleReadsAsItsFifteenDigitRounding) {
  std::mt19937_64 rng(1515);
  for (int i = 0; i < 30000; ++i) {
    const std::uint64_t bits = rng();
    double x;
    std::memcpy(&x, &bits, sizeof x);
    if (!std::isfinite(x)) continue;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", x);
    SCOPED_TRACE(buf);
    ASSERT_EQ(MyFunc::TextToFloat(MyFunc::FloatToText(x)), std::strtod(buf, nullptr));
  }
}

TEST(FloatTextRoundTripTest, ConversionsMakeNoAllocationOfTheirOwn) {
  std::u16string out;
  out.reserve(4096);
  const std::u16string longToken = u"-1234567.89012345678901234567890e-3";
  const std::u16string shortToken = u"123.456";
  const long before = g_allocations.load();
  double sum = 0;
  for (int i = 0; i < 100; ++i) {
    MyFunc::AppendFloatText(out, i * 1.0e-7 - 3.25);
    out.push_back(u' ');
    MyFunc::AppendIntText(out, i * -12345);
    out.push_back(u' ');
    sum += MyFunc::TextToFloat(longToken) + MyFunc::TextToFloat(shortToken);
    sum += MyFunc::TextToInt(u"$7FFF") + MyFunc::TextToFloat(u"1e999");
  }
  EXPECT_EQ(g_allocations.load(), before);
  EXPECT_NE(sum, 0);
  EXPECT_LT(out.size(), 4096u);
}

// ---------------------------------------------------------------------------------------------
// Geometry

TEST(GeometryTest, RotatePointTurnsCounterClockwiseAboutTheCentre) {
  struct Case {
    double x, y, cx, cy, angle, rx, ry;
  };
  const Case cases[] = {
      {1, 0, 0, 0, 0, 1, 0},         {1, 0, 0, 0, 90, 0, 1},
      {1, 0, 0, 0, -90, 0, -1},      {2, 1, 1, 1, 90, 1, 2},
      {2, 1, 1, 1, 180, 0, 1},       {5, 5, 5, 5, 37, 5, 5},
      {3, 4, 0, 0, 360, 3, 4},       {1, 0, 0, 0, 45, std::sqrt(0.5), std::sqrt(0.5)},
      {10, 20, 10, 10, 270, 20, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") about (" << c.cx << ", "
                                    << c.cy << ") by " << c.angle);
    double rx = 0, ry = 0;
    MyFunc::RotatePoint(c.x, c.y, c.cx, c.cy, c.angle, rx, ry);
    EXPECT_NEAR(rx, c.rx, 1e-13);
    EXPECT_NEAR(ry, c.ry, 1e-13);
  }
}

TEST(GeometryTest, RotatePointUsesTheFifteenDigitPi) {
  // Half a turn is 3.14159265358979 radians, short of pi by 3.2384626433832795e-15, so (1, 0)
  // ends that far above the x axis.
  double rx = 0, ry = 0;
  MyFunc::RotatePoint(1, 0, 0, 0, 180, rx, ry);
  EXPECT_EQ(rx, -1.0);
  EXPECT_NEAR(ry, 3.2384626433832795e-15, 1e-18);
}

// The exact bits, the same on every build: the turns where a coordinate should vanish keep the
// few digits that the fifteen-digit pi leaves, and 1e15 degrees is reduced exactly.
TEST(GeometryTest, RotatePointGivesTheSameBitsOnEveryBuild) {
  struct Case {
    double x, y, cx, cy, angle, rx, ry;
  };
  const Case cases[] = {
      {10, 0, 0, 0, 90, 0x1.23b1d7dfecb98p-46, 10},  // 1.6192308618190374e-14
      {0, 10, 0, 0, 90, -10, 0x1.23b1d7dfecb98p-46},
      {1, 0, 0, 0, 180, -1, 0x1.d2b62633145cp-49},  // 3.2384617236380749e-15
      {3, 4, 1, 1, 270, 0x1.fffffffffffeap+1, -0x1.0000000000042p+0},
      {2, 9, 0, 0, -90, 0x1.2000000000002p+3, -0x1.fffffffffffbep+0},
      {10, 0, 0, 0, 1e15, 0x1.8f1d1305c4376p+0, -0x1.3c164d9046b32p+3},  // 1.559..., -9.877...
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ") about (" << c.cx << ", "
                                    << c.cy << ") by " << c.angle);
    double rx = 0, ry = 0;
    MyFunc::RotatePoint(c.x, c.y, c.cx, c.cy, c.angle, rx, ry);
    EXPECT_EQ(rx, c.rx);
    EXPECT_EQ(ry, c.ry);
  }
}

TEST(GeometryTest, PointDistance) {
  struct Case {
    double x1, y1, x2, y2, expected;
  };
  const Case cases[] = {
      {0, 0, 3, 4, 5},         {3, 4, 0, 0, 5},  {-1, -1, 2, 3, 5},
      {1.5, 2.5, 1.5, 2.5, 0}, {0, 0, 0, -7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(MyFunc::PointDistance(c.x1, c.y1, c.x2, c.y2), c.expected);
  }
  if (std::numeric_limits<long double>::max_exponent > std::numeric_limits<double>::max_exponent) {
    // The squares are taken in extended precision: neither overflows nor underflows.
    EXPECT_DOUBLE_EQ(MyFunc::PointDistance(0, 0, 3e300, 4e300), 5e300);
    EXPECT_DOUBLE_EQ(MyFunc::PointDistance(0, 0, 3e-300, 4e-300), 5e-300);
  }
}

TEST(GeometryTest, SamePointIncludesTheBound) {
  EXPECT_TRUE(MyFunc::SamePoint(0, 0, 0, 0));
  EXPECT_TRUE(MyFunc::SamePoint(0, 0, 1e-10, -1e-10));
  EXPECT_TRUE(MyFunc::SamePoint(-1e-10, 1e-10, 0, 0));
  EXPECT_FALSE(MyFunc::SamePoint(0, 0, 1.000001e-10, 0));
  EXPECT_FALSE(MyFunc::SamePoint(0, 0, 0, -1.000001e-10));
  EXPECT_FALSE(MyFunc::SamePoint(1, 2, 2, 1));
  EXPECT_FALSE(MyFunc::SamePoint(std::nan(""), 0, std::nan(""), 0));
}

TEST(MakeRGBTest, AddsThePartsWithoutMasking) {
  struct Case {
    int r, g, b, expected;
  };
  const Case cases[] = {
      {0, 0, 0, 0},
      {255, 0, 0, 255},
      {0, 255, 0, 65280},
      {0, 0, 255, 16711680},
      {255, 255, 255, 16777215},
      {1, 2, 3, 1 + 2 * 256 + 3 * 65536},
      {256, 0, 0, 256},
      {0, 256, 0, 65536},
      {0, 0, 256, 16777216},
      {-1, 0, 0, -1},
      {0, 0, 32767, 32767 * 65536},
      {0, 0, 32768, INT_MIN},  // wraps as 32-bit two's complement
      {INT_MAX, INT_MAX, INT_MAX, static_cast<int>(0x7FFFFFFFu * 65793u)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.r << ", " << c.g << ", " << c.b);
    EXPECT_EQ(MyFunc::MakeRGB(c.r, c.g, c.b), c.expected);
  }
}

// ---------------------------------------------------------------------------------------------
// Texts

TEST(TextTest, TextLengthCountsCodeUnits) {
  EXPECT_EQ(MyFunc::TextLength(u""), 0);
  EXPECT_EQ(MyFunc::TextLength(u"abc"), 3);
  EXPECT_EQ(MyFunc::TextLength(U16("図面")), 2);
  EXPECT_EQ(MyFunc::TextLength(U16("😀")), 2);
}

TEST(TextTest, TextCharAtGivesOneCodeUnit) {
  const std::u16string s = u"ab" + U16("😀");
  EXPECT_EQ(MyFunc::TextCharAt(s, 0), u"a");
  EXPECT_EQ(MyFunc::TextCharAt(s, 1), u"b");
  EXPECT_EQ(MyFunc::TextCharAt(s, 2), std::u16string(1, u'\xD83D'));
  EXPECT_EQ(MyFunc::TextCharAt(s, 3), std::u16string(1, u'\xDE00'));
  // Outside the text (which callers must not ask for): an empty text, no read out of bounds.
  EXPECT_EQ(MyFunc::TextCharAt(s, 4), u"");
  EXPECT_EQ(MyFunc::TextCharAt(s, -1), u"");
  EXPECT_EQ(MyFunc::TextCharAt(u"", 0), u"");
  EXPECT_EQ(MyFunc::TextCharAt(s, INT_MIN), u"");
  EXPECT_EQ(MyFunc::TextCharAt(s, INT_MAX), u"");
}

TEST(TextTest, TextPosFindsTheFirstOccurrence) {
  struct Case {
    const char* sub;
    const char* s;
    int expected;
  };
  const Case cases[] = {
      {"a", "abc", 0},  {"b", "abc", 1},       {"bc", "abcbc", 1},  {"abc", "abc", 0},
      {"x", "abc", -1}, {"abcd", "abc", -1},   {"", "abc", -1},     {"a", "", -1},
      {"", "", -1},     {" L=", "1 2 L=3", 3}, {"層", "図面層", 2}, {"C", "abc", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << '"' << c.sub << "\" in \"" << c.s << '"');
    EXPECT_EQ(MyFunc::TextPos(U16(c.sub), U16(c.s)), c.expected);
  }
}

TEST(TextTest, TextFromAndTextMidClampTheirArguments) {
  struct FromCase {
    int i;
    const char* expected;
  };
  const FromCase fromCases[] = {
      {0, "abcdef"},  {2, "cdef"},         {5, "f"},      {6, ""}, {7, ""},
      {-1, "abcdef"}, {INT_MIN, "abcdef"}, {INT_MAX, ""},
  };
  for (const FromCase& c : fromCases) {
    SCOPED_TRACE(c.i);
    EXPECT_EQ(MyFunc::TextFrom(u"abcdef", c.i), U16(c.expected));
  }
  EXPECT_EQ(MyFunc::TextFrom(u"", 0), u"");

  struct MidCase {
    int i, n;
    const char* expected;
  };
  const MidCase midCases[] = {
      {0, 3, "abc"},
      {2, 2, "cd"},
      {4, 10, "ef"},
      {5, 1, "f"},
      {6, 1, ""},
      {9, 1, ""},
      {0, 0, ""},
      {2, -1, ""},
      {-2, 3, "abc"},
      {-2, -3, ""},
      {0, INT_MAX, "abcdef"},
      {INT_MIN, 2, "ab"},
      {INT_MAX, INT_MAX, ""},
      {1, 5, "bcdef"},
  };
  for (const MidCase& c : midCases) {
    SCOPED_TRACE(testing::Message() << c.i << ", " << c.n);
    EXPECT_EQ(MyFunc::TextMid(u"abcdef", c.i, c.n), U16(c.expected));
  }
  EXPECT_EQ(MyFunc::TextMid(u"", 0, 5), u"");
}

TEST(TextTest, RemoveBlanksDropsBlanksIdeographicSpacesAndControls) {
  struct Case {
    std::u16string s;
    std::u16string expected;
  };
  const Case cases[] = {
      {u"", u""},
      {u"abc", u"abc"},
      {u" a b ", u"ab"},
      {u"\u3000a\u3000", u"a"},
      {u"a\tb\r\nc\x01"
       u"d\x1F"
       u"e",
       u"abcde"},
      {std::u16string(u"a\0b", 3), u"ab"},
      {u" \u3000\t ", u""},
      // Other spaces and the delete character stay.
      {u"a\u00A0b\u2003c\x7F"
       u"d\u3001",
       u"a\u00A0b\u2003c\x7F"
       u"d\u3001"},
      {U16("図 面"), U16("図面")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.s));
    EXPECT_EQ(MyFunc::RemoveBlanks(c.s), c.expected);
  }
}

TEST(TextTest, IsHalfWidthAndSurrogateKindLookAtTheFirstCodeUnit) {
  struct Case {
    std::u16string c;
    bool halfWidth;
    int surrogate;
  };
  const Case cases[] = {
      {u"", false, 0},
      {u" ", true, 0},
      {u"A", true, 0},
      {u"~", true, 0},
      {u"\x1F", false, 0},
      {u"\x7F", false, 0},
      {u"\u00E9", false, 0},
      {u"\uFF60", false, 0},
      {u"\uFF61", true, 0},
      {u"\uFF71", true, 0},  // half-width katakana A
      {u"\uFF9F", true, 0},
      {u"\uFFA0", false, 0},
      {u"\u3042", false, 0},
      {u"Aあ", true, 0},
      {u"あA", false, 0},
      {u"\uD7FF", false, 0},
      {u"\xD800", false, 1},
      {u"\xDBFF", false, 1},
      {u"\xDC00", false, 2},
      {u"\xDFFF", false, 2},
      {u"\uE000", false, 0},
      {u"\U0001F600", false, 1},
      {std::u16string(1, u'\xDE00') + u"A", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "first unit " << (c.c.empty() ? -1 : static_cast<int>(c.c[0])));
    EXPECT_EQ(MyFunc::IsHalfWidth(c.c), c.halfWidth);
    EXPECT_EQ(MyFunc::SurrogateKind(c.c), c.surrogate);
  }
}

// ---------------------------------------------------------------------------------------------
// Files and keyboard, through the platform layer

class MyFuncFileTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(testing::TempDir()) /
           ("myfunc_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  // A new file in the test's folder; returns its name as a UTF-16 text.
  std::u16string MakeFile(const std::u16string& leaf) {
    const std::filesystem::path p = dir_ / std::filesystem::path(leaf);
    std::ofstream(p) << "x";
    return p.u16string();
  }
  std::u16string Name(const std::u16string& leaf) const {
    return (dir_ / std::filesystem::path(leaf)).u16string();
  }
  std::filesystem::path dir_;
};

TEST_F(MyFuncFileTest, EmptyNameIsNeitherFoundNorRemoved) {
  EXPECT_FALSE(MyFunc::FileFound(u""));
  EXPECT_FALSE(MyFunc::FileRemove(u""));
}

TEST_F(MyFuncFileTest, FindsAndRemovesAFile) {
  for (const std::u16string& leaf : {std::u16string(u"plain.txt"), U16("図面 データ.txt")}) {
    SCOPED_TRACE(U8(leaf));
    const std::u16string name = MakeFile(leaf);
    EXPECT_TRUE(MyFunc::FileFound(name));
    EXPECT_TRUE(MyFunc::FileRemove(name));
    EXPECT_FALSE(MyFunc::FileFound(name));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(name)));
    EXPECT_FALSE(MyFunc::FileRemove(name));  // gone already
  }
}

TEST_F(MyFuncFileTest, MissingFilesAndFoldersAreNotFiles) {
  EXPECT_FALSE(MyFunc::FileFound(Name(u"missing.txt")));
  EXPECT_FALSE(MyFunc::FileRemove(Name(u"missing.txt")));
  EXPECT_FALSE(MyFunc::FileFound(Name(u"no_folder/file.txt")));
  EXPECT_FALSE(MyFunc::FileRemove(Name(u"no_folder/file.txt")));
  EXPECT_FALSE(MyFunc::FileFound(dir_.u16string()));
}

TEST(EscapePressedTest, ReadsTheInstalledReader) {
  platform::SetEscapeKeyReader([] { return true; });
  EXPECT_TRUE(MyFunc::EscapePressed());
  platform::SetEscapeKeyReader([] { return false; });
  EXPECT_FALSE(MyFunc::EscapePressed());
  int calls = 0;
  platform::SetEscapeKeyReader([&calls] { return ++calls % 2 == 0; });
  EXPECT_FALSE(MyFunc::EscapePressed());
  EXPECT_TRUE(MyFunc::EscapePressed());
  EXPECT_EQ(calls, 2);  // read afresh on every call
  platform::SetEscapeKeyReader({});
}

}  // namespace
