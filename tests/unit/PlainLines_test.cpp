// The plain four-number lines read straight from the file's bytes: the reading of a byte line
// against the same line in code units, the places where a piece may be cut for it, and whole
// files whose every tricky byte next to a line end must read exactly as decoding the whole text
// and reading it line by line does.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "TJGdata/JwwGaibu.h"
#include "common/MyFunc.h"
#include "fuzz/FuzzSupport.h"
#include "platform/TextFile.h"
#include "tempfile/ByteMasks.h"
#include "tempfile/DigitRuns.h"
#include "tempfile/PlainNumbers.h"
#include "tests/unit/JwwTestAccess.h"

namespace {

using JwwGaibu::TJGdata;
using JwwGaibu::TJGdataTestAccess;
using JwwGaibu::detail::ReadPlainFourNumbers;

TEST(PlainLines, BytesReadAsTheSameLineInCodeUnits) {
  const std::string lines[] = {
      "1 2 3 4",
      "-1.5 2.25 -3 4.0001",
      "0.000000000000001 123456789012345 1. .5",
      "1234567890123456 1 2 3",  // 16 digits: read by TextToFloat
      "+1 1e5 2 3",              // a sign and a letter: not plain
      "1 2 3",                   // three numbers
      "1 2 3 4 5",               // five
      "1  2 3 4",                // two blanks
      " 1 2 3 4",                // a leading blank
      "1 2 3 4 ",                // a trailing blank
      "1-2 3 4 5",               // a sign inside: TextToFloat reads it as 0
      "- . + 4",                 // signs and points alone
      "",                        // empty
      "1\t2 3 4",                // a tab
      "99999999999999999999999 0 0 0",
      // Runs of digits around eight, the width read at once, and fifteen, the most for the
      // short way, in the whole part and in the fraction.
      "1234567 12345678 123456789 0.1234567",
      "0.12345678 1.23456789 -1234567.8 12345678.9",
      "123456789012345 0.00000000000001 1234567.12345678 -7654321.7654321",
      "1234567.123456789 1 2 3",  // 16 digits
      "12345678.1234567 -0.000000012345678 9.9999999 00000000000000.1",
      "7 -8 .9 1234.",
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    double fromBytes[4] = {};
    double fromUnits[4] = {};
    const std::u16string units(line.begin(), line.end());
    const bool a = ReadPlainFourNumbers(std::string_view(line), fromBytes);
    const bool b = ReadPlainFourNumbers(std::u16string_view(units), fromUnits);
    ASSERT_EQ(a, b);
    if (a) {
      for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(fromBytes[k]),
                  std::bit_cast<std::uint64_t>(fromUnits[k]));
      }
    }
    // At the start of the bytes of a file, the line reaching to its line end or to the end.
    // Digits and number characters beyond the line end must not join its last number.
    for (const char* const rest :
         {"", "\r\n5 6 7 8", "\n", "\r", "\rx", "\n12345678901234567890", "\r\n.5-+9x1234567"}) {
      SCOPED_TRACE(rest);
      double fromFile[4] = {};
      const std::size_t length = JwwGaibu::detail::ReadPlainFourNumbersLine(line + rest, fromFile);
      EXPECT_EQ(length, a ? line.size() : std::string_view::npos);
      for (int k = 0; a && k < 4; ++k) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(fromFile[k]),
                  std::bit_cast<std::uint64_t>(fromUnits[k]));
      }
    }
  }
  // A byte outside ASCII is no number character.
  double v[4];
  EXPECT_FALSE(ReadPlainFourNumbers(std::string_view("1 2 3 4\x82"), v));
  EXPECT_FALSE(ReadPlainFourNumbers(std::string_view("\xB1 2 3 4"), v));
}

// Lines read where the whole line's bytes are classified at once (a line followed by enough
// bytes of the file): every shape that way takes or leaves to the general way reads as the same
// line in code units does, bit for bit, and ends where it does.
TEST(PlainLines, LinesReadAtOnceAsTheSameLineInCodeUnits) {
  std::vector<std::string> lines = {
      // Taken at once: signs, leading zeros, points without digits on one side, 8 + 7 digits.
      "1 2 3 4",
      "-19956.5012 15573.4757 -5495.3011 -260",
      "0 -0 -0.0 00000000.0000000",
      "007 -0.5 .25 5.",
      "12345678.1234567 -1234567.12345678 99999999 .99999999",
      "-.5 -5. 1 1",
      "0.00000001 -0.000001 100000000 -99999999.9",
      // Left to the general way: 9 whole digits or places, 16 digits, a point or a minus alone,
      // two points, an inner minus, a plus, an exponent, hex, tabs, blanks, letters.
      "123456789 1 2 3",
      "1 0.123456789 2 3",
      "1234567890123456 1 2 3",
      "12345678.12345678 1 2 3",
      ". 1 2 3",
      "- 1 2 3",
      "1 2 3 .",
      "1 2 3 -",
      "1.2.3 1 2 3",
      "1-2 3 4 5",
      "+1 2 3 4",
      "1 2 3 +4",
      "1e5 2 3 4",
      "1 2 3 4E2",
      "0x1F 2 3 4",
      "$1F 2 3 4",
      "1\t2 3 4",
      "1 2 3\t4",
      "1  2 3 4",
      " 1 2 3 4",
      "1 2 3 4 ",
      "1 2 3",
      "1 2 3 4 5",
      "1 2 3 4x",
      "1 2 3 4\x82",
      "--1 2 3 4",
      "1 2 3 4-",
      // Lines of 47 to 53 bytes: the fourth number's end, or the third blank, before, at and
      // after the 48th byte, where the first bytes classified end and the next are looked at.
      "-1234567.1234567 -1234567.1234567 -123.12345 -1",
      "-1234567.1234567 -1234567.1234567 -1234.12345 -1",
      "-1234567.1234567 -1234567.1234567 -1234.123456 -1",
      "-1234567.1234567 -1234567.1234567 -12345.123456 -1",
      "1234567.1234567 -1234567.1234567 -1234567.123456 -5",
      "1234567.1234567 -1234567.1234567 1234567.1234567 5.5",
      "1234567.1234567 -1234567.1234567 -1234567.1234567 -.5",
      "1234567.1234567 -1234567.1234567 -1234567.1234567 -",
      "1234567.1234567 -1234567.1234567 -1234567.1234567 1-2",
      "1234567.1234567 -1234567.1234567 -1234567.1234567 1.2.3",
      "1234567.1234567 -1234567.1234567 -1234567.123456 --5",
      "1234567.1234567 -1234567.1234567 -1234567.123456 ",
      // Long lines: the fourth number's end at or beyond the classified bytes.
      "-1234567.1234567 -1234567.1234567 -1234567.1234567 -123456.1234567",
      "-1234567.1234567 -1234567.1234567 -1234567.1234567 -1234567.1234567",
      "00000000000000000000000000000000000000000000000000000000001 2 3 4",
      "1 2 3 0000000000000000000000000000000000000000000000000000000000000000004",
  };
  // Every byte first, before and in place of the first number's first character.
  for (int c = 1; c < 256; ++c) {
    lines.push_back(std::string(1, static_cast<char>(c)) + "5 -6 7 8");
    lines.push_back(std::string(1, static_cast<char>(c)) + " -6 7 8");
  }
  // After the line: its end in every form, or a character that continues it, then the bytes of
  // further lines, enough for the line to be read at once.
  const std::string more(80, '7');
  for (const std::string& line : lines) {
    for (const char* const after : {"\r\n", "\n", "\r", "\r\r\n", "x", " ", "."}) {
      SCOPED_TRACE(line + " + " + after);
      const std::string bytes = line + after + more;
      // The reference: the line up to its end, in code units.
      const std::string whole = bytes.substr(0, bytes.find_first_of("\r\n"));
      const std::u16string units(whole.begin(), whole.end());
      double fromUnits[4] = {};
      const bool plain = ReadPlainFourNumbers(std::u16string_view(units), fromUnits);
      double fromFile[4] = {};
      const std::size_t length = JwwGaibu::detail::ReadPlainFourNumbersLine(bytes, fromFile);
      ASSERT_EQ(length, plain ? whole.size() : std::string_view::npos);
      for (int k = 0; plain && k < 4; ++k) {
        EXPECT_EQ(std::bit_cast<std::uint64_t>(fromFile[k]),
                  std::bit_cast<std::uint64_t>(fromUnits[k]));
      }
    }
  }
}

// A number read from the bytes of a token: where taken, TextToFloat of the same text bit for bit,
// whatever bytes follow it; refused for every other shape, which TextToFloat then reads.
TEST(PlainLines, ShortNumbersReadAsTextToFloat) {
  const std::string taken[] = {
      "0",
      "-0",
      "5",
      "-5",
      "12.",
      "-12.",
      ".5",
      "-.5",
      "007",
      "0.0",
      "-0.000",
      "-14936",
      "13842.512",
      "-9258.9866",
      "12345678",
      "-12345678",
      "0.12345678",
      "12345678.1234567",
      "1234567.12345678",
      "-99999999.9999999",
      "0000000.00000001",
  };
  const std::string refused[] = {
      "",
      "-",
      ".",
      "-.",
      "+5",
      "--5",
      "1.2.3",
      "1-2",
      "5-",
      "1e5",
      "1E-5",
      "0x1F",
      "$1F",
      "123456789",
      "1.123456789",
      "12345678.12345678",
      "00000000.00000001",
      " 5",
      "5 ",
      "\t5",
      "1,5",
      "5x",
      "\x82",
      "5\x82",
      "1/2",
      "1:2",
  };
  // What may follow the token in its line and beyond: digits and points too.
  const std::string afters[] = {"",  " 1 2", "\r\n3.5",           "\n", "9999999999999999999", ".5",
                                "-", "x",    std::string(1, '\0')};
  const auto check = [](const std::string& text, const std::string& after, bool expectTaken) {
    SCOPED_TRACE(text + " + " + after);
    std::string bytes = text + after;
    bytes.resize(std::max(bytes.size(), text.size() + JwwGaibu::detail::kShortNumberWindow), '7');
    double v = 0;
    const bool read = JwwGaibu::detail::ReadShortNumber(bytes.data(), text.size(), v);
    EXPECT_EQ(read, expectTaken);
    if (read) {
      const double expected = MyFunc::TextToFloat(std::u16string(text.begin(), text.end()));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(v), std::bit_cast<std::uint64_t>(expected));
    }
  };
  for (const std::string& after : afters) {
    for (const std::string& text : taken) check(text, after, true);
    for (const std::string& text : refused) check(text, after, false);
  }
  // Digits of every value in parts of every length the short way takes.
  std::mt19937 random(29);
  for (int round = 0; round < 3000; ++round) {
    const unsigned whole = random() % 9;
    const unsigned places = random() % 9;
    if (whole + places == 0 || whole + places > 15) continue;
    std::string text = random() % 2 == 0 ? "-" : "";
    for (unsigned i = 0; i < whole; ++i) text += static_cast<char>('0' + random() % 10);
    if (places > 0 || random() % 2 == 0) text += '.';
    for (unsigned i = 0; i < places; ++i) text += static_cast<char>('0' + random() % 10);
    check(text, afters[random() % std::size(afters)], true);
  }
}

// Four numbers of known parts, combined with SSE2 where built for it and a word at a time: both
// TextToFloat bit for bit, for every count of whole digits and places the short way takes, with
// digits of every value and bytes of other numbers after each part.
TEST(PlainLines, FourValuesAsTextToFloat) {
  std::mt19937 random(17);
  for (int round = 0; round < 4000; ++round) {
    std::string texts[4];
    std::string buffer[4];
    JwwGaibu::detail::NumberParts parts[4];
    for (int k = 0; k < 4; ++k) {
      // 0 to 8 digits in each part, 1 to 15 in all: "12.", ".5" and "-0.0" among them.
      const unsigned whole = random() % 9;
      unsigned places = random() % 9;
      if (whole + places == 0) places = 1;
      if (whole + places > 15) places = 15 - whole;
      std::string digits;
      for (unsigned i = 0; i < whole + places; ++i)
        digits += static_cast<char>('0' + random() % 10);
      const bool negative = random() % 2 == 0;
      texts[k] = (negative ? "-" : "") + digits.substr(0, whole) + "." + digits.substr(whole);
      buffer[k] = texts[k] + "9.9-9 1234567890";
      const char* at = buffer[k].data() + (negative ? 1 : 0);
      parts[k] = {at, whole, at + whole + 1, places, negative};
    }
    double words[4] = {};
    double fast[4] = {};
    JwwGaibu::detail::FourValuesByWords(parts, words);
    JwwGaibu::detail::FourValues(parts, fast);
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(texts[k]);
      const double expected = MyFunc::TextToFloat(std::u16string(texts[k].begin(), texts[k].end()));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(words[k]), std::bit_cast<std::uint64_t>(expected));
      EXPECT_EQ(std::bit_cast<std::uint64_t>(fast[k]), std::bit_cast<std::uint64_t>(expected));
    }
  }
}

// The classes of 64 bytes, and of the first 48 of them, as masks, by SSE2 where built for it and
// a word at a time, against the classes byte by byte: no bit set beyond the bytes classified.
TEST(PlainLines, ByteMasksMarkDigitsPointsAndMinuses) {
  using JwwGaibu::detail::ClassifyBytes;
  using JwwGaibu::detail::ClassifyBytesByWords;
  std::string bytes;
  for (int c = 0; c < 256; ++c) bytes += static_cast<char>(c);
  bytes += "0123456789.-+ \r\n0.-9/:,";
  bytes += bytes;
  for (std::size_t at = 0; at + 64 <= bytes.size(); at += 7) {
    std::uint64_t digits = 0, points = 0, minuses = 0;
    for (int i = 0; i < 64; ++i) {
      const char c = bytes[at + static_cast<std::size_t>(i)];
      digits |= std::uint64_t{c >= '0' && c <= '9'} << i;
      points |= std::uint64_t{c == '.'} << i;
      minuses |= std::uint64_t{c == '-'} << i;
    }
    const char* const p = bytes.data() + at;
    constexpr std::uint64_t kFirst48 = (std::uint64_t{1} << 48) - 1;
    struct Classified {
      JwwGaibu::detail::ByteMasks masks;
      std::uint64_t bytes;  // the bits of the bytes classified
    };
    for (const Classified& c : {Classified{ClassifyBytes(p), ~std::uint64_t{0}},
                                Classified{ClassifyBytesByWords(p), ~std::uint64_t{0}},
                                Classified{ClassifyBytes<48>(p), kFirst48},
                                Classified{ClassifyBytesByWords<48>(p), kFirst48}}) {
      SCOPED_TRACE(at);
      SCOPED_TRACE(c.bytes == kFirst48 ? "48 bytes" : "64 bytes");
      EXPECT_EQ(c.masks.digits, digits & c.bytes);
      EXPECT_EQ(c.masks.points, points & c.bytes);
      EXPECT_EQ(c.masks.minuses, minuses & c.bytes);
    }
  }
}

TEST(PlainLines, PlacesWhereAPieceMayBeCut) {
  struct Case {
    const char* name;
    std::string bytes;
    std::size_t at;
    bool cuts;
  };
  const std::string mark = "\xEF\xBB\xBF";
  const Case cases[] = {
      {"legacy, the start", "1 2 3 4\n", 0, true},
      {"legacy, after LF after ASCII", "ab\n1 2 3 4", 3, true},
      {"legacy, after CR LF", "ab\r\n1 2 3 4", 4, true},
      {"legacy, after a lone CR", "ab\r1 2 3 4", 3, true},
      {"legacy, after LF after a lead byte", "a\x82\n1 2 3 4", 3, false},
      {"legacy, after CR LF after a lead byte", "a\x82\r\n1 2 3 4", 4, true},
      {"legacy, after a double-byte character", "\x82\xA0\n1 2 3 4", 3, false},
      {"legacy, after one line end at the start", "\n1 2 3 4", 1, true},
      {"UTF-8, after LF after a lead byte", mark + "a\xE3\n1 2 3 4", 3, true},
      {"UTF-8, the start", mark + "1 2 3 4", 0, true},
      {"UTF-16 LE, the start", "\xFF\xFE" + std::string("1\0 \0", 4), 0, false},
      {"UTF-16 BE, after LF",
       "\xFE\xFF" + std::string("\0\n\0"
                                "1",
                                4),
       2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::TextPieces pieces(c.bytes, 1 << 20);
    ASSERT_EQ(pieces.pieces().size(), 1u);
    EXPECT_EQ(pieces.CutsAfresh(pieces.pieces()[0], c.at), c.cuts);
  }
}

// Files whose plain lines stand next to every byte that could make a byte-level reading go
// wrong: lead bytes before line ends, a NUL, lone CRs, broken UTF-8, UTF-16. Cut into pieces of
// every small size and read on 0 to 3 workers, each reads as its whole text line by line.
TEST(PlainLines, FilesReadAsTheirWholeTextLineByLine) {
  const std::string plain = "1 2 3 4\r\n-5.5 6 7 8\r\n";
  const std::string mark = "\xEF\xBB\xBF";
  const std::string header = "lg1\r\nly2\r\nlc3\r\nlt4\r\nlw5\r\n";
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"legacy, plain lines only", plain + plain},
      {"legacy, attributes between", header + plain + "pl\r\n" + plain + "#\r\n" + plain},
      {"legacy, a lead byte before LF", plain + "ch 0 0 1 1 \"a\x82\n1 2 3 4\n" + plain},
      {"legacy, a lead byte before CR LF", plain + "\x82\r\n9 9 9 9\r\n" + plain},
      {"legacy, a lead byte before CR", plain + "\x82\r9 9 9 9\r" + plain},
      {"legacy, a lead byte at the start", "\x82\n1 2 3 4\n" + plain},
      {"legacy, Japanese text between", plain + "ch 0 0 1 0 \"\x93\xFA\x96\x7B\r\n" + plain},
      {"legacy, a NUL before plain lines",
       plain + "lc2\r\n" + std::string("ab\0cd\r\n", 7) + plain + plain},
      {"legacy, a NUL at a line start", plain + std::string(1, '\0') + plain},
      {"legacy, lone CRs and LFs", "1 2 3 4\r5 6 7 8\n\n\r\r9 9 9 9\r\n\r\n1 1 1 1"},
      {"legacy, dimensions and polylines", header + "pl\r\n" + plain + "#\r\ncv 1\r\n" + plain +
                                               "hd\r\n" + plain + "ch 0 0 1 0 \"100\r\n" + plain},
      {"legacy, keyword lines of ASCII between texts",
       plain + "ch 0 0 1 0 \"\x93\xFA\r\nci 1 2 3\r\npt 1 2\r\ncs 1 2 3 0 \"\x96\x7B\r\n" +
           "sl 1 2 3 4\r\nhzs 841 594\r\n\r\n" + plain +
           "msg\r\nch 0 0 1 0 \"ab  \"c\"=d\r\n#\r\n"},
      {"legacy, a keyword line after a lead byte before LF",
       plain + "ch 0 0 1 0 \"a\x82\nci 1 2 3\r\nci 4 5 6\n\x82\nlc1\r\n" + plain},
      {"legacy, a NUL within a keyword line",
       plain + "ci 1 2 3\r\n" + std::string("ci 4\0 5 6\r\n", 11) + plain},
      {"legacy, tabs, quotes and an equals sign", "file=a\tb\r\nhk\t5\r\nch 1\t2 3 4 5 \"x\ty\r\n" +
                                                      std::string("cv 1 2 3 4 = 5 \"6\r\n") +
                                                      plain + "\t\r\n \r\nci 1 2 3"},
      {"UTF-8, plain lines and text", mark + plain + "ch 0 0 1 0 \"\xE6\x97\xA5\r\n" + plain},
      {"UTF-8, keyword lines of ASCII between texts",
       mark + "ch 0 0 1 0 \"\xE6\x97\xA5\r\nci 1 2 3\r\n" + plain + "ch 0 0 1 0 \"\xE6\r\npt 1 2"},
      {"UTF-8, a broken sequence before LF", mark + plain + "\xE6\x97\n1 2 3 4\n" + plain},
      {"UTF-8, a NUL", mark + plain + std::string(1, '\0') + plain},
      {"UTF-16 LE", std::string("\xFF\xFE") + std::string("1\0 \0"
                                                          "2\0 \0"
                                                          "3\0 \0"
                                                          "4\0\n\0",
                                                          16)},
  };
  for (const Case& c : cases) {
    TJGdata reference;
    TJGdataTestAccess::LoadLineByLine(reference, c.bytes);
    for (const std::size_t pieceBytes : {1, 2, 3, 5, 8, 13, 64, 4096}) {
      for (const unsigned workers : {0u, 1u, 3u}) {
        SCOPED_TRACE(testing::Message()
                     << c.name << ", pieces of " << pieceBytes << ", " << workers << " workers");
        TJGdata g;
        TJGdataTestAccess::LoadBytes(g, c.bytes, pieceBytes, workers);
        EXPECT_TRUE(fuzz_support::SameModel(reference, g));
      }
    }
  }
}

}  // namespace
