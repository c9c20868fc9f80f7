// Reading the exchange file: the tokenizer, the table of line forms, the header and attribute
// lines, the layer tables, the indicated points, and loading the sample model in every encoding.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "TJGdata/JwwGaibu.h"
#include "common/MyFunc.h"
#include "fuzz/FuzzSupport.h"
#include "platform/Cores.h"
#include "platform/TextFile.h"
#include "tempfile/LineForms.h"
#include "tempfile/LineTokenizer.h"
#include "tempfile/LoadPipeline.h"
#include "tests/unit/JwwReadSupport.h"
#include "tests/unit/JwwTestAccess.h"
#include "tests/unit/TestSupport.h"

namespace {

using jww_read_test::Access;
using jww_read_test::ExpectStamp;
using jww_read_test::Stamp;
using JwwGaibu::TJGdata;
using JwwGaibu::detail::FindLineForm;
using JwwGaibu::detail::kLineForms;
using JwwGaibu::detail::kMaxTokens;
using JwwGaibu::detail::LineTokenizer;
using test_support::U8;

class JwwReadTest : public jww_read_test::ReaderTest {};

// The tokens of the last line, in UTF-8 for readable failure messages.
std::vector<std::string> Tokens(const LineTokenizer& t) {
  std::vector<std::string> out;
  for (int i = 0; i < t.Count(); ++i) out.push_back(U8(t.Token(i)));
  return out;
}

std::vector<std::string> InUtf8(const std::vector<std::u16string>& texts) {
  std::vector<std::string> out;
  for (const std::u16string& s : texts) out.push_back(U8(s));
  return out;
}

// ---- Tokenizer ----

struct TokenCase {
  std::u16string line;
  std::vector<std::u16string> tokens;  // empty: the line is ignored (N = 0)
};

TEST(JwwReadTokenizer, CutsLinesByTheSplittingRules) {
  const std::vector<TokenCase> cases = {
      {u"", {}},
      {u"    ", {}},
      {u"\t \t", {}},
      {u"\"", {}},
      {u"\uFF71\uFF72", {}},  // nothing but dropped katakana
      {u"hk 0", {u"hk", u"0"}},
      {u"hk 0 ", {u"hk", u"0", u""}},  // a blank after a token opens an empty last token
      {u"   hk    0", {u"hk", u"0"}},
      {u"a\tb", {u"a", u"b"}},
      {u"a \t b", {u"a", u"b"}},
      {u"\uFF71b\uFF72c", {u"bc"}},
      {u"x\uFF71b\uFF72c y\uFF73z", {u"xbc", u"yz"}},  // two tokens rebuilt in one line
      {u"\uFF71ab \uFF72", {u"ab", u""}},
      {u"ch 1 2 3 4 \"a\tb \"c\"", {u"ch", u"1", u"2", u"3", u"4", u"a\tb \"c\""}},
      {u"ch 1 2 3 4 \"x\uFF71y", {u"ch", u"1", u"2", u"3", u"4", u"xy"}},
      {u"ch 1 2 3 4 \"", {u"ch", u"1", u"2", u"3", u"4", u""}},
      {u"ch 1 2 3 4\"t", {u"ch", u"1", u"2", u"3", u"4t"}},
      {u"cn\"$\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF",
       {u"cn$\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF"}},
      {u"cn$\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF",
       {u"cn$\uFF2D\uFF33", u"\u30B4\u30B7\u30C3\u30AF"}},
      {u"file=C:\\a b\\c.jww", {u"file=C:\\a b\\c.jww"}},
      {u"x file=a b", {u"x", u"file=a b"}},
      {u"=x \"y", {u"=x \"y"}},
      {u"a\u3000b", {u"a\u3000b"}},  // the ideographic space is no separator
      {u"a\x01\x7F"
       u"b",
       {u"a\x01\x7F"
        u"b"}},  // control characters are kept
      {u"a\U0001F600b c", {u"a\U0001F600b", u"c"}},
      {u"\xFF60\xFFA0", {u"\xFF60\xFFA0"}},  // just outside the half-width katakana
  };
  LineTokenizer t;
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(U8(c.line));
    const int n = t.Tokenize(c.line);
    EXPECT_EQ(n, static_cast<int>(c.tokens.size()));
    EXPECT_EQ(Tokens(t), InUtf8(c.tokens));
    EXPECT_TRUE(t.Token(n).empty());
    EXPECT_TRUE(t.Token(-1).empty());
  }
}

TEST(JwwReadTokenizer, KeepsTheFirst400TokensOfALongerLine) {
  std::u16string line;
  for (int i = 0; i < 450; ++i) {
    line += u"\uFF71";  // a dropped character in every token sends it through the scratch buffer
    line += test_support::U16(std::to_string(i));
    line += u"\uFF71x ";
  }
  LineTokenizer t;
  ASSERT_EQ(t.Tokenize(line), kMaxTokens);
  EXPECT_EQ(U8(t.Token(0)), "0x");
  EXPECT_EQ(U8(t.Token(398)), "398x");
  EXPECT_EQ(U8(t.Token(399)), "399x");
  EXPECT_TRUE(t.Token(400).empty());

  // Exactly 400 tokens, with and without a blank at the end.
  std::u16string exact;
  for (int i = 0; i < 400; ++i) exact += (i == 0 ? u"t" : u" t");
  EXPECT_EQ(t.Tokenize(exact), 400);
  const std::u16string trailing = exact + u" ";  // tokens point into the line: keep it alive
  EXPECT_EQ(t.Tokenize(trailing), 400);
  EXPECT_EQ(U8(t.Token(399)), "t");
  EXPECT_EQ(t.Tokenize(u"a b"), 2);  // and the next line starts afresh
  EXPECT_EQ(Tokens(t), (std::vector<std::string>{"a", "b"}));
}

// The splitting rules taken literally, one character at a time, for comparison.
std::vector<std::u16string> ReferenceTokens(std::u16string_view line) {
  std::vector<std::u16string> tokens(1);
  bool splitting = true;
  for (const char16_t c : line) {
    const bool narrow = (c >= 0x20 && c <= 0x7E) || (c >= 0xFF61 && c <= 0xFF9F);
    if (!narrow) {
      if (c == u'\t' && splitting) {
        if (!tokens.back().empty()) tokens.emplace_back();
      } else {
        tokens.back() += c;
      }
    } else if (splitting && c == u'"') {
      splitting = false;
    } else if (splitting && c == u'=') {
      tokens.back() += c;
      splitting = false;
    } else if (splitting && c == u' ') {
      if (!tokens.back().empty()) tokens.emplace_back();
    } else if (c <= 0xF8F1) {
      tokens.back() += c;
    }
  }
  if (tokens.size() == 1 && tokens[0].empty()) return {};
  if (tokens.size() > static_cast<std::size_t>(kMaxTokens)) tokens.resize(kMaxTokens);
  return tokens;
}

// Whether the view v lies within line.
bool InLine(std::u16string_view line, std::u16string_view v) {
  return std::less_equal<>()(line.data(), v.data()) &&
         std::less_equal<>()(v.data(), line.data() + line.size());
}

TEST(JwwReadTokenizer, AgreesWithTheCharacterRulesOnRandomLines) {
  const char16_t alphabet[] = {u' ',   u'\t',  u'"',   u'=',   u'a',   u'b', u'1',
                               0xFF71, 0xFF9F, 0x3000, 0xD83D, 0xDE00, 0x01, 0xF8F1};
  std::mt19937 random(715);
  std::uniform_int_distribution<std::size_t> pick(0, std::size(alphabet) - 1);
  LineTokenizer t;
  LineTokenizer reference;
  for (int round = 0; round < 20000; ++round) {
    // Mostly short lines; every hundredth one long enough to pass the 400-token limit.
    const std::size_t length = round % 100 == 0 ? 4000 : random() % 24;
    std::u16string line;
    for (std::size_t k = 0; k < length; ++k) {
      // Long lines avoid the characters that end splitting, so that they keep their tokens.
      char16_t c = alphabet[pick(random)];
      if (length > 100 && (c == u'"' || c == u'=')) c = u' ';
      // Every other line without the dropped katakana, so that most short ones are cut from masks.
      if (round % 2 == 1 && c >= 0xFF61 && c <= 0xFF9F) c = u'a';
      line += c;
    }
    const std::vector<std::u16string> expected = ReferenceTokens(line);
    ASSERT_EQ(t.Tokenize(line), static_cast<int>(expected.size())) << round;
    std::vector<std::u16string> got;  // compared in UTF-16: lone surrogates must match too
    for (int i = 0; i < t.Count(); ++i) got.emplace_back(t.Token(i));
    ASSERT_EQ(got, expected) << round;
    if (length > 100) {
      EXPECT_EQ(t.Count(), kMaxTokens) << round;
    }
    // The same views as the general way gives: a token of the line's own where it stands.
    ASSERT_EQ(reference.TokenizeByCharacters(line), t.Count()) << round;
    for (int i = 0; i < t.Count(); ++i) {
      if (InLine(line, reference.Token(i))) {
        EXPECT_EQ(t.Token(i).data(), reference.Token(i).data()) << round << ", " << i;
      } else {
        EXPECT_FALSE(InLine(line, t.Token(i))) << round << ", " << i;
      }
    }
  }
}

// A line of ASCII bytes cut from its bytes: the same views of the line (where each starts, how
// long it is, an empty last one) as Tokenize gives, for lines of every length around the 64 bytes
// cut at once, with and without the bytes after them to read.
TEST(JwwReadTokenizer, AsciiLinesCutFromTheirBytesAsInCodeUnits) {
  const char alphabet[] = {' ', ' ', '\t', '"', '=', 'a', '1', '.', '-', '\x01', '\x7F'};
  std::mt19937 random(17);
  LineTokenizer t;
  LineTokenizer reference;
  for (int round = 0; round < 20000; ++round) {
    const std::size_t length = random() % 80;
    std::string bytes;
    for (std::size_t k = 0; k < length; ++k) {
      // Most lines without the characters that end splitting, which the masks do not take.
      char c = alphabet[random() % std::size(alphabet)];
      if ((c == '"' || c == '=') && random() % 4 != 0) c = 'b';
      bytes += c;
    }
    const std::u16string line(bytes.begin(), bytes.end());
    const std::size_t readable = length + (round % 3 == 0 ? 0 : 64);
    bytes.resize(readable, round % 2 == 0 ? ' ' : 'x');  // what follows the line: not its tokens
    SCOPED_TRACE(testing::Message() << round << ": \"" << bytes.substr(0, length) << "\"");
    const int expected = reference.TokenizeByCharacters(line);
    ASSERT_EQ(t.TokenizeAscii(line, bytes.data(), readable), expected);
    // A token within the line is the same view; one moved to a tokenizer's own buffer (a quote
    // dropped inside it) has the same text.
    const auto inLine = [&](std::u16string_view v) { return InLine(line, v); };
    for (int i = 0; i < expected; ++i) {
      ASSERT_EQ(inLine(t.Token(i)), inLine(reference.Token(i))) << i;
      if (inLine(reference.Token(i))) {
        EXPECT_EQ(t.Token(i).data(), reference.Token(i).data()) << i;
      }
      EXPECT_EQ(t.Token(i), reference.Token(i)) << i;
    }
  }
}

// The tokens of a line prepared ahead, given by their places: each resolved from the piece's text
// or from its buffer of moved tokens as it is asked for, nothing beyond the count, and the numbers
// read ahead taken as they stand while those beyond them are read from the token's text.
TEST(JwwReadTokenizer, PreparedTokensResolveFromTheirPlaces) {
  using JwwGaibu::detail::kNumbersAhead;
  using JwwGaibu::detail::LineTokens;
  using JwwGaibu::detail::TokenPlace;
  const std::u16string text = u"ci 1 2.5 -3 x";
  const std::u16string scratch = u"ab7";
  struct PlaceCase {
    TokenPlace place;
    std::u16string expected;
    double number;  // as read from the text
  };
  std::vector<PlaceCase> cases = {
      {{0, 2, 0}, u"ci", 0}, {{3, 1, 0}, u"1", 1},   {{5, 3, 0}, u"2.5", 2.5},
      {{0, 2, 1}, u"ab", 0}, {{9, 2, 0}, u"-3", -3}, {{2, 1, 1}, u"7", 7},
      {{12, 1, 0}, u"x", 0}, {{13, 0, 0}, u"", 0},   {{3, 0, 1}, u"", 0},  // empty at either end
  };
  // Tokens beyond those read ahead, in the text and in the buffer.
  while (cases.size() < static_cast<std::size_t>(kNumbersAhead) + 3) {
    cases.push_back({{5, 3, 0}, u"2.5", 2.5});
    cases.push_back({{2, 1, 1}, u"7", 7});
  }
  std::vector<TokenPlace> places;
  for (const PlaceCase& c : cases) places.push_back(c.place);
  // Numbers unlike the texts, so that a number read again from its text shows.
  std::vector<double> numbers;
  for (int k = 0; k < kNumbersAhead; ++k) numbers.push_back(100.0 + k);
  const int n = static_cast<int>(places.size());
  const LineTokens t{nullptr, n, numbers.data(), places.data(), text.data(), scratch.data()};
  for (int k = 0; k < n; ++k) {
    SCOPED_TRACE(k);
    const PlaceCase& c = cases[static_cast<std::size_t>(k)];
    EXPECT_EQ(U8(t.Token(k)), U8(c.expected));
    EXPECT_EQ(t.Number(k), k < kNumbersAhead ? 100.0 + k : c.number);
  }
  EXPECT_TRUE(t.Token(-1).empty());
  EXPECT_TRUE(t.Token(n).empty());
  EXPECT_EQ(t.Number(n), 0.0);
  EXPECT_EQ(t.Number(-1), 0.0);
  // Read ahead for tokens 2 and 3 only: those are taken as they stand; the tokens before and
  // after them are read from their texts, and counted as read late.
  const LineTokens some{
      nullptr, 6, numbers.data(), places.data(), text.data(), scratch.data(), nullptr, -1, 2, 4};
  const double expected[] = {1, 100, 101, -3};
  for (int k = 1; k < 5; ++k) EXPECT_EQ(some.Number(k), expected[k - 1]) << k;
  EXPECT_EQ(some.numbersReadLate, 2);
}

// A record's string is the one built ahead for the token it keeps, moved out and so taken once;
// any other token, or a line without one built, gives a copy of the token's text.
TEST(JwwReadTokenizer, KeptStringMovedOutAndOtherTokensCopied) {
  using JwwGaibu::detail::LineTokens;
  using JwwGaibu::detail::TokenPlace;
  const std::u16string text = u"BL 1 2 name";
  const TokenPlace places[] = {{0, 2, 0}, {3, 1, 0}, {5, 1, 0}, {7, 4, 0}};
  std::u16string built = u"a name built ahead, longer than a string holds in itself";
  const std::u16string builtText = built;
  const LineTokens t{nullptr, 4, nullptr, places, text.data(), nullptr, &built, 3};
  EXPECT_EQ(t.String(2), u"2");
  EXPECT_EQ(t.String(3), builtText);
  EXPECT_TRUE(built.empty());
  EXPECT_EQ(t.Token(3), u"name");  // the token itself stays as it was
  // Built for another token than the one asked for, or not built at all: the token's text.
  std::u16string other = u"other";
  const LineTokens elsewhere{nullptr, 4, nullptr, places, text.data(), nullptr, &other, 2};
  EXPECT_EQ(elsewhere.String(3), u"name");
  EXPECT_EQ(other, u"other");
  const LineTokens none{nullptr, 4, nullptr, places, text.data(), nullptr};
  EXPECT_EQ(none.String(3), u"name");
  EXPECT_EQ(none.String(4), u"");
  const std::u16string_view views[] = {u"BL", u"1", u"2", u"viewed"};
  EXPECT_EQ((LineTokens{views, 4, nullptr}.String(3)), u"viewed");
}

// ---- The table of line forms ----

struct FormCase {
  int row;
  std::u16string good;       // fits the row
  std::u16string truncated;  // a near miss
  int truncatedRow;          // where the near miss lands; 0 when it is ignored
};

const std::vector<FormCase>& FormCases() {
  static const std::vector<FormCase> cases = {
      {1, u"file=C:\\x.jww", u"fil=x", 0},
      {2, u"hk 30", u"hk", 0},
      {3, u"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", u"hs 1 2 3", 42},
      {4, u"hzs 420 297", u"hzs 420", 0},
      {5, u"hcw 1 2 3 4 5 6 7 8 9 10", u"hcw 1 2 3", 42},
      {6, u"hch 1 2 3 4 5 6 7 8 9 10", u"hch 1 2 3 4 5 6 7 8 9", 0},
      {7, u"hcd 1 2 3 4 5 6 7 8 9 10", u"hcd 1 2 3 4 5 6 7 8 9", 0},
      {8, u"hcc 1 2 3 4 5 6 7 8 9 10", u"hcc 1 2 3", 42},
      {9, u"bz", u"bZ", 0},
      {10, u"hn 1 2 3 4", u"hn 1 2 3", 42},
      {11, u"hrgb 1 2 3 4 5 6 7 8", u"hrgb 1 2 3 4 5 6 7", 0},
      {12, u"lgn\u540D\u524D", u"lgN", 14},
      {13, u"lyn\u58C1", u"lyN", 15},
      {14, u"lg3 1", u"lG3", 0},
      {15, u"ly2", u"lY2", 0},
      {16, u"lc5", u"Lc5", 0},
      {17, u"lt2", u"LT2", 0},
      {18, u"lw3", u"l w3", 0},
      {19, u"cn$abc", u"cn", 20},
      {20, u"cn3", u"c n3", 0},
      {21, u"cc2", u"Cc2", 0},
      {22, u"z1", u"z6", 0},
      {23, u"pn4", u"p n4", 0},
      {24, u"pl", u"pl1", 0},
      {25, u"msg", u"msg2", 0},
      {26, u"#", u"##", 0},
      {27, u"hp1 10 20", u"hp1 10", 0},
      {28, u"hhp5", u"hh5", 0},
      {29, u"ci 0 0 5", u"ci 0 0 5 ", 0},
      {30, u"ci 0 0 5 0 90 1 0", u"ci 0 0 5 0 90 1", 0},
      {31, u"ch 1 2 3 4 \"t", u"ch 1 2 3 4\"t", 0},
      {32, u"pt 1 2", u"pt 1 2 3", 42},
      {33, u"pt 1 2 3 4 5", u"pt 1 2 3 4", 0},
      {34, u"BL 10 20 name", u"BL 10 20", 0},
      {35, u"sl 0 0 1 1", u"sl 0 0 1", 42},
      {36, u"sl 0 0 1 0 1 1", u"sl 0 0 1 0 1 1 0", 0},
      {37, u"sl 0 0 1 0 1 1 0 1", u"sl 0 0 1 0 1", 0},
      {38, u"sc 1 2 3 4 5 6 7 8", u"sc 1 2 3", 42},
      {39, u"se 1 2 3 4 5 6 7 8", u"se 1 2 3 4 5 6 7", 0},
      {40, u"so 1 2 3 4 5 6 7 8", u"so 1 2 3", 42},
      {41, u"sg 1 2 3 4 5 6 7 8", u"sg 1 2 3 4 5 6 7", 0},
      {42, u"0 0 100 0", u"0 0 100", 0},
  };
  return cases;
}

int RowOf(const std::u16string& line) {
  LineTokenizer t;
  const int n = t.Tokenize(line);
  if (n == 0) return 0;
  const JwwGaibu::detail::LineForm* f = FindLineForm(t.Token(0), n);
  return f == nullptr ? 0 : f->row;
}

TEST(JwwReadForms, EveryRowTakesItsLineAndPassesOnANearMiss) {
  std::set<int> tested;
  for (const FormCase& c : FormCases()) {
    SCOPED_TRACE("row " + std::to_string(c.row));
    EXPECT_EQ(RowOf(c.good), c.row) << U8(c.good);
    EXPECT_EQ(RowOf(c.truncated), c.truncatedRow) << U8(c.truncated);
    tested.insert(c.row);
  }
  for (const auto& form : kLineForms) EXPECT_TRUE(tested.count(form.row)) << "row " << form.row;
}

// Every handler takes all the numbers it reads from those read ahead for its form, so that the
// loading threads read no other token as a number and the handlers read none again: the good line
// of each row, and the lines whose optional fields some handlers read.
TEST(JwwReadForms, EveryHandlerReadsItsNumbersFromThoseReadAhead) {
  std::vector<std::u16string> lines = {u"cn0 1.5 2.5 0.5 3", u"lc10 7", u"hp2ln 1.5 -2",
                                       u"cs 1 2 3 4 \"5", u"sc 1 2 3 4 5 6 7 8 9 10"};
  for (const FormCase& c : FormCases()) lines.push_back(c.good);
  LineTokenizer tokenizer;
  for (const std::u16string& line : lines) {
    SCOPED_TRACE(U8(line));
    const int n = tokenizer.Tokenize(line);
    const JwwGaibu::detail::LineForm* form = FindLineForm(tokenizer.Token(0), n);
    ASSERT_NE(form, nullptr);
    const JwwGaibu::detail::TokenRange ahead = form->Ahead(n);
    std::vector<double> numbers;
    for (int k = ahead.first; k < ahead.end; ++k) {
      numbers.push_back(MyFunc::TextToFloat(tokenizer.Token(k)));
    }
    const JwwGaibu::detail::LineTokens tokens{
        tokenizer.Tokens(), n,        numbers.data(), nullptr, nullptr, nullptr, nullptr, -1,
        ahead.first,        ahead.end};
    TJGdata g;
    form->read(g, tokens, form->code);
    EXPECT_EQ(tokens.numbersReadLate, 0) << "row " << form->row;
  }
}

TEST(JwwReadForms, KeysAndCountsOfTheSharedRows) {
  struct Case {
    std::u16string line;
    int row;
    int code;
  };
  const std::vector<Case> cases = {
      {u"z1", 22, 1},           {u"z2", 22, 2},           {u"z3", 22, 4},
      {u"z4", 22, 8},           {u"z5", 22, 16},          {u"ch 1 2 3 4 t", 31, 0},
      {u"cv 1 2 3 4 t", 31, 1}, {u"cs 1 2 3 4 t", 31, 2}, {u"cr 1 2 3 4 t", 31, 3},
      {u"co 1 2 3 4 t", 31, 4}, {u"cp 1 2 3 4 t", 31, 5}, {u"ct 1 2 3 4 t", 31, 6},
      {u"ck 1 2 3 4 t", 31, 7}, {u"cz 1 2 3 4 t", 31, 8}, {u"c2 1 2 3 4 t u", 31, 9},
      {u"xfile=y", 1, 0},      // "file=" anywhere in t0
      {u"hk 1 2 3", 2, 0},     // an exact key with room to spare
      {u"bz 1 2 3", 9, 0},     // a key without a count test takes any count
      {u"lgnx 1 2 3", 12, 0},  // a prefix key before a line of four tokens
      {u"hhp1 2 3 4", 28, 0},   {u"hp1 2 3 4", 27, 0},    {u"ch 1 2 3", 42, 0},
      {u"cs 1 2 3 4", 0, 0},    {u"zz 1 2 3", 42, 0},     {u"\u56F3 1 2 3", 42, 0},
  };
  LineTokenizer t;
  for (const Case& c : cases) {
    SCOPED_TRACE(U8(c.line));
    const int n = t.Tokenize(c.line);
    const JwwGaibu::detail::LineForm* f = FindLineForm(t.Token(0), n);
    if (c.row == 0) {
      EXPECT_EQ(f, nullptr);
      continue;
    }
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->row, c.row);
    EXPECT_EQ(f->code, c.code);
  }
}

// The search for a line's form against a plain first-fit walk down the table: for every key, its
// prefixes, the key with a unit more (ASCII, wide, a second key's), in the other case, and
// other first tokens, with every token count from 1 to 20.
TEST(JwwReadForms, SearchFindsTheFirstFormThatFitsInTableOrder) {
  const auto firstFit = [](std::u16string_view t0, int n) -> const JwwGaibu::detail::LineForm* {
    using JwwGaibu::detail::KeyTest;
    for (const auto& f : kLineForms) {
      const bool key = f.test == KeyTest::Contains     ? t0.find(f.key) != std::u16string::npos
                       : f.test == KeyTest::Is         ? t0 == f.key
                       : f.test == KeyTest::BeginsWith ? t0.starts_with(f.key)
                                                       : true;
      if (key && f.CountFits(n)) return &f;
    }
    return nullptr;
  };
  std::vector<std::u16string> firsts = {u"",       u"x",       u"0",    u"-1.5",
                                        u"\u56F3", u"c\u56F3", u"file", u"afile=",
                                        u"file=x", u"hrgbx",   u"lgn$"};
  for (const auto& f : kLineForms) {
    const std::u16string key(f.key);
    for (std::size_t i = 0; i <= key.size(); ++i) firsts.push_back(key.substr(0, i));
    for (const std::u16string more : {u"x", u"n", u"$", u"1", u"\u56F3", u"file="}) {
      firsts.push_back(key + more);
    }
    std::u16string other = key;
    for (char16_t& c : other)
      c = c >= u'a' && c <= u'z' ? c - 32 : c >= u'A' && c <= u'Z' ? c + 32 : c;
    firsts.push_back(other);
  }
  for (const std::u16string& t0 : firsts) {
    for (int n = 1; n <= 20; ++n) {
      SCOPED_TRACE(U8(t0) + ", " + std::to_string(n) + " tokens");
      EXPECT_EQ(FindLineForm(t0, n), firstFit(t0, n));
    }
  }
}

// ---- Header lines ----

TEST_F(JwwReadTest, HeaderValues) {
  Load({u"file=C:\\\u56F3\u9762\\a b.jww", u"hk 12.5 ",
        u"hs 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16", u"hzs 420 297.5", u"hcw 1 2 3 4 5 6 7 8 9 10",
        u"hch 11 12 13 14 15 16 17 18 19 20", u"hcd 0.1 0.2 0.3 0.4 0.5 0.6 0.7 0.8 0.9 1",
        u"hcc 1 2 3 4 5 6 7 8 9 $A", u"bz", u"hn -1 -2 3 4", u"hrgb 1 2 3 4 5 6 7 x"});
  EXPECT_EQ(U8(g.ZumenFile), U8(u"C:\\\u56F3\u9762\\a b.jww"));  // the "=" kept the blank
  EXPECT_EQ(g.Jikukaku, 12.5);                                   // "hk 12.5 " has three tokens
  for (int k = 0; k < 16; ++k) EXPECT_EQ(g.LGrpScale[static_cast<std::size_t>(k)], k + 1.0);
  EXPECT_EQ(g.ZumenXsize, 420.0);
  EXPECT_EQ(g.ZumenYsize, 297.5);
  for (int k = 1; k <= 10; ++k) {
    const auto& m = g.Mojisyu[static_cast<std::size_t>(k)];
    EXPECT_EQ(m.MjsW, k);
    EXPECT_EQ(m.MjsH, k + 10.0);
    EXPECT_DOUBLE_EQ(m.MjsD, k / 10.0);
    EXPECT_EQ(m.MjsC, k);
  }
  EXPECT_TRUE(g.Zusun);
  EXPECT_EQ(g.AreaX1, -1.0);
  EXPECT_EQ(g.AreaY1, -2.0);
  EXPECT_EQ(g.AreaX2, 3.0);
  EXPECT_EQ(g.AreaY2, 4.0);
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(g.RGB[static_cast<std::size_t>(k)], k);
  EXPECT_EQ(g.RGB[8], 0);  // not a number
  EXPECT_EQ(g.EntN, 0);
}

TEST_F(JwwReadTest, AxisAngleTakesTheLastLineAndFileNameItsTailFromPositionFive) {
  Load({u"hk 30", u"hk 45.5", u"xyfile=abc"});
  EXPECT_EQ(g.Jikukaku, 45.5);
  EXPECT_EQ(U8(g.ZumenFile), "e=abc");
}

TEST_F(JwwReadTest, HrgbFillsAtMost356Values) {
  std::u16string line = u"hrgb";
  for (int k = 1; k <= 400; ++k) line += u" " + test_support::U16(std::to_string(k));
  Load({line});  // 401 tokens: the line keeps its first 400
  EXPECT_EQ(g.RGB[1], 1);
  EXPECT_EQ(g.RGB[356], 356);
  EXPECT_EQ(g.RGB[0], 0);
}

TEST_F(JwwReadTest, ShortHeaderLinesFallThrough) {
  Load({u"hs 1 2 3", u"hzs 5", u"hcw 1 2 3 4 5 6 7 8 9", u"hk"});
  EXPECT_EQ(g.LGrpScale[0], 1.0);
  EXPECT_EQ(g.ZumenXsize, 1189.0);
  EXPECT_EQ(g.Mojisyu[1].MjsW, 3.0);
  ASSERT_EQ(g.EntLineN, 1);  // "hs 1 2 3" has four tokens: a line
  EXPECT_EQ(g.EntLine[0].x1, 0.0);
  EXPECT_EQ(g.EntLine[0].y1, 1.0);
  EXPECT_EQ(g.EntLine[0].x2, 2.0);
  EXPECT_EQ(g.EntLine[0].y2, 3.0);
}

TEST_F(JwwReadTest, LinesThatCarryNothingChangeNothing) {
  Load({u"", u"    ", u"\"", u"\uFF71\uFF72", u"\t", u"unknown", u"ci 1 2 3 ", u"1 2 3"});
  EXPECT_EQ(g.EntN, 0);
  EXPECT_EQ(g.EntCircN, 0);
  EXPECT_TRUE(g.ZumenFile.empty());
  EXPECT_EQ(Access::w_Attr(g), 0);
  EXPECT_TRUE(Access::w_FlgCol(g));
}

// ---- Layer tables and attribute lines ----

TEST_F(JwwReadTest, LayerGroupsLayersAndTheirNames) {
  Load({u"lg3 1", u"lgn \u540D\u524D", u"ly5 2", u"lyn  \u58C1   \u9762 ", u"lgA", u"lgnX",
        u"lyF 7", u"lyn\u67F1", u"lgZ", u"lg", u"ly"});
  EXPECT_EQ(g.CurLGrp, 3);  // the first group line
  EXPECT_EQ(g.CurLay, 5);   // the first layer line
  EXPECT_EQ(g.LGrpStat[3], 1);
  EXPECT_EQ(U8(g.LGrpName[3]), U8(u" \u540D\u524D"));
  EXPECT_EQ(g.LayStat[3 * 16 + 5], 2);
  EXPECT_EQ(U8(g.LayName[3 * 16 + 5]), U8(u" \u58C1 \u9762 "));  // runs of blanks become one
  EXPECT_EQ(U8(g.LGrpName[10]), "X");
  EXPECT_EQ(g.LayStat[10 * 16 + 15], 7);
  EXPECT_EQ(U8(g.LayName[10 * 16 + 15]), U8(u"\u67F1"));
  EXPECT_EQ(Access::w_LGrp(g), 0);  // "lgZ" and "lg" select group 0
  EXPECT_EQ(Access::w_Lay(g), 0);
  EXPECT_EQ(g.LGrpStat[0], 0);  // no state without a second token
}

TEST_F(JwwReadTest, FirstValueRuleForColourTypeAndWidth) {
  Load({u"lc5", u"lc7", u"lt2", u"lt$A", u"lw3", u"lwx"});
  EXPECT_EQ(g.CurCol, 5);
  EXPECT_EQ(Access::w_Col(g), 7);
  EXPECT_EQ(g.CurLtp, 2);
  EXPECT_EQ(Access::w_Ltp(g), 10);
  EXPECT_EQ(g.CurWid, 3);
  EXPECT_EQ(Access::w_Wid(g), 0);
  EXPECT_TRUE(g.WidF);
  EXPECT_FALSE(Access::w_FlgCol(g));
  EXPECT_FALSE(Access::w_FlgLtp(g));
  EXPECT_FALSE(Access::w_FlgWid(g));
}

TEST_F(JwwReadTest, ColourTenCarriesTheSolidColour) {
  Load({u"lc9 255"});
  EXPECT_EQ(Access::w_SlCol(g), 0);
  Load({u"lc10 255"});
  EXPECT_EQ(Access::w_SlCol(g), 255);
  Load({u"lc10"});
  EXPECT_EQ(Access::w_SlCol(g), 255);
}

TEST_F(JwwReadTest, TextKindZeroCarriesItsSizes) {
  Load({u"cn0 2.5 3 0.5 4"});
  EXPECT_EQ(g.CurMjs, 0);
  EXPECT_EQ(g.CurMjsW, 2.5);
  EXPECT_EQ(g.CurMjsH, 3.0);
  EXPECT_EQ(g.CurMjsD, 0.5);
  EXPECT_EQ(g.CurMjsC, 4);
  EXPECT_EQ(Access::w_MjsW(g), 2.5);
  EXPECT_EQ(Access::w_MjsC(g), 4);
  Load({u"cn0 7", u"cn3"});
  EXPECT_EQ(Access::w_Mjs(g), 3);
  EXPECT_EQ(Access::w_MjsW(g), 2.5);  // "cn0 7" had no sizes
  EXPECT_EQ(g.CurMjs, 0);
}

TEST_F(JwwReadTest, LaterTextKindLinesLeaveTheCurrentSizes) {
  Load({u"cn3", u"cn0 2 3 1 5"});
  EXPECT_EQ(g.CurMjs, 3);
  EXPECT_EQ(g.CurMjsW, 2.0);
  EXPECT_EQ(g.CurMjsC, 1);
  EXPECT_EQ(Access::w_Mjs(g), 0);
  EXPECT_EQ(Access::w_MjsW(g), 2.0);
  EXPECT_EQ(Access::w_MjsH(g), 3.0);
  EXPECT_EQ(Access::w_MjsD(g), 1.0);
  EXPECT_EQ(Access::w_MjsC(g), 5);
}

TEST_F(JwwReadTest, TextBasePointReadsOneDigitFromZeroToEight) {
  const std::vector<std::pair<std::u16string, int>> cases = {
      {u"cc12", 1}, {u"cc8", 8}, {u"cc9", 0}, {u"ccX", 0}, {u"cc", 0}, {u"cc0", 0}};
  for (const auto& [line, base] : cases) {
    SCOPED_TRACE(U8(line));
    Access::w_Mbs(g) = 5;
    Load({line});
    EXPECT_EQ(Access::w_Mbs(g), base);
  }
}

TEST_F(JwwReadTest, AttributeBitsAccumulate) {
  Load({u"z1", u"z1"});
  EXPECT_EQ(Access::w_Attr(g), 1);
  Load({u"z3"});
  EXPECT_EQ(Access::w_Attr(g), 5);
  Load({u"z2", u"z4", u"z5", u"z6"});
  EXPECT_EQ(Access::w_Attr(g), 31);
}

TEST_F(JwwReadTest, FontNameWithAndWithoutTheQuote) {
  const std::u16string name = u"\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF";  // ＭＳ ゴシック
  Load({u"cn\"$" + name});
  EXPECT_EQ(U8(Access::w_Font(g)), U8(name));
  EXPECT_EQ(U8(g.CurFont), U8(name));
  Load({u"cn$" + name});
  EXPECT_EQ(U8(Access::w_Font(g)), U8(u"\uFF2D\uFF33"));  // cut at the blank
  EXPECT_EQ(U8(g.CurFont), U8(name));                     // the first one stays
}

TEST_F(JwwReadTest, PointColourAndPolylineAndDimensionStates) {
  Load({u"pn4"});
  EXPECT_EQ(Access::w_PtCol(g), 4);
  Load({u"msg", u"pl"});
  EXPECT_TRUE(Access::w_CrvFl(g));
  EXPECT_FALSE(Access::w_DimFl(g));
  EXPECT_EQ(Access::w_CrvNo(g), 1);
  Load({u"msg"});
  EXPECT_FALSE(Access::w_CrvFl(g));
  EXPECT_TRUE(Access::w_DimFl(g));
  Load({u"pl", u"msg", u"#"});
  EXPECT_FALSE(Access::w_CrvFl(g));
  EXPECT_FALSE(Access::w_DimFl(g));
  EXPECT_EQ(Access::w_CrvNo(g), 2);
}

TEST_F(JwwReadTest, AttributeLinesEndAPolylineAndOthersDoNot) {
  const std::vector<std::pair<std::u16string, bool>> cases = {
      {u"lg1", false}, {u"ly1", false},  {u"lc1", false},    {u"lt1", false},
      {u"lw1", false}, {u"cn$x", false}, {u"cn1", false},    {u"cc1", false},
      {u"pn1", false}, {u"lgnA", true},  {u"lynA", true},    {u"z1", true},
      {u"hk 1", true}, {u"hhp1", true},  {u"hp1 1 2", true}, {u"bz", true},
  };
  for (const auto& [line, stays] : cases) {
    SCOPED_TRACE(U8(line));
    Load({u"pl", line});
    EXPECT_EQ(Access::w_CrvFl(g), stays);
    EXPECT_FALSE(Access::w_DimFl(g));
  }
}

TEST_F(JwwReadTest, TableLinesAfterDataFreeStayInBounds) {
  g.DataFree();  // the tables are released: their lines find no entry to fill
  Load({u"lg3 1", u"lgn a", u"ly2 1", u"lyn b", u"hp1 1 2", u"lc5", u"hrgb 1 2 3 4 5 6 7 8"});
  EXPECT_TRUE(g.LGrpName.empty());
  EXPECT_TRUE(g.LayStat.empty());
  EXPECT_EQ(g.IPointN, 0);
  EXPECT_EQ(g.CurLGrp, 3);
  EXPECT_EQ(g.CurCol, 5);
  EXPECT_EQ(g.RGB[8], 8);
}

// ---- Indicated points ----

TEST_F(JwwReadTest, IndicatedPointsAndTheirMarks) {
  Load({u"hp1 10 20", u"hp2- 30 40", u"hp3ln 1 2", u"hp4ci 1 2", u"hp5ch 1 2", u"hp0 1 2",
        u"hp100 1 2", u"hp6 10", u"hp7 1 2 3", u"hp8ln- 5 6", u"hp9-ln 5 6", u"hpx 1 2"});
  struct Expect {
    int k;
    bool flg;
    double x, y;
    int sta;
  };
  const std::vector<Expect> expected = {
      {1, true, 10, 20, 0},
      {2, true, 30, 40, 1},
      {3, true, 1, 2, 2},
      {4, true, 1, 2, 3},
      {5, true, 1, 2, 4},
      {6, false, 0, 0, 0},
      {7, true, 1, 2, 0},
      {8, true, 5, 6, 2},   // "ln" comes later in the list than "-" and
                            // decides
      {9, false, 0, 0, 0},  // the "ln" cut leaves "9-": no number
      {0, false, 0, 0, 0},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE("point " + std::to_string(e.k));
    const auto& p = g.IPoints[static_cast<std::size_t>(e.k)];
    EXPECT_EQ(p.flg, e.flg);
    EXPECT_EQ(p.x, e.x);
    EXPECT_EQ(p.y, e.y);
    EXPECT_EQ(p.sta, e.sta);
  }
  EXPECT_EQ(g.IPointN, 7);
  EXPECT_EQ(g.EntN, 0);  // "hp7 1 2 3" is a point, not a line

  Load({u"hp1 11 21"});  // a number given twice counts twice
  EXPECT_EQ(g.IPointN, 8);
  EXPECT_EQ(g.IPoints[1].x, 11.0);
}

TEST_F(JwwReadTest, PickingPointNumberOfTheNextEntity) {
  const std::vector<std::pair<std::u16string, int>> cases = {
      {u"hhp12ln", 12},  {u"hhp7", 7},   {u"hhp3ci", 3},   {u"hhp4ch", 4}, {u"hhp5ch6ln", 5},
      {u"hhp5ln6ch", 0}, {u"hhp-3", -3}, {u"hhp150", 150}, {u"hhp", 0},    {u"hhp2-", 0},
  };
  for (const auto& [line, number] : cases) {
    SCOPED_TRACE(U8(line));
    Access::w_IPNo(g) = 99;
    Load({line});
    EXPECT_EQ(Access::w_IPNo(g), number);
  }
}

// ---- Loading files ----

std::u16string DataPath(const char* name) {
  return test_support::U16(std::string(K715_TEST_DATA) + "/" + name);
}

// Everything the sample model holds, whichever encoding it was read from.
void ExpectSampleModel(const TJGdata& g) {
  using JwwGaibu::TJwwEntNo;
  EXPECT_EQ(U8(g.ZumenFile), "C:\\図面\\平面 1F.jww");
  EXPECT_EQ(g.Jikukaku, 15.5);
  EXPECT_EQ(g.LGrpScale[0], 100.0);
  EXPECT_EQ(g.LGrpScale[1], 50.0);
  EXPECT_EQ(g.LGrpScale[7], 1.0);
  EXPECT_EQ(g.LGrpScale[15], 200.0);
  EXPECT_EQ(g.ZumenXsize, 420.0);
  EXPECT_EQ(g.ZumenYsize, 297.0);
  EXPECT_EQ(g.Mojisyu[2].MjsW, 2.0);
  EXPECT_EQ(g.Mojisyu[2].MjsH, 2.5);
  EXPECT_EQ(g.Mojisyu[2].MjsD, 0.5);
  EXPECT_EQ(g.Mojisyu[2].MjsC, 12);
  EXPECT_EQ(g.Mojisyu[10].MjsD, 1.0);
  EXPECT_EQ(g.AreaX1, -10.0);
  EXPECT_EQ(g.AreaY2, 287.0);
  EXPECT_EQ(g.RGB[3], 16711680);
  EXPECT_EQ(g.RGB[8], 5);
  EXPECT_TRUE(g.Zusun);
  EXPECT_EQ(g.CurLGrp, 1);
  EXPECT_EQ(g.CurLay, 10);
  EXPECT_EQ(g.CurCol, 3);
  EXPECT_EQ(g.CurLtp, 2);
  EXPECT_EQ(g.CurWid, 1);
  EXPECT_EQ(g.CurMjs, 2);
  EXPECT_EQ(U8(g.CurFont), "ＭＳ 明朝");
  EXPECT_EQ(g.LGrpStat[1], 2);
  EXPECT_EQ(U8(g.LGrpName[1]), " 一般 図");
  EXPECT_EQ(g.LayStat[26], 1);
  EXPECT_EQ(U8(g.LayName[26]), " 壁面");  // half-width katakana dropped
  EXPECT_EQ(g.IPointN, 5);
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(g.IPoints[static_cast<std::size_t>(k)].sta, k - 1);
  EXPECT_EQ(g.IPoints[3].x, 100.0);
  EXPECT_EQ(g.IPoints[3].y, 50.0);

  const std::vector<std::pair<int, int>> index = {
      {2, 0},  {3, 0},  {4, 0},  {5, 0},  {6, 0}, {8, 0}, {9, 0}, {10, 0}, {11, 0},
      {12, 0}, {13, 0}, {14, 0}, {15, 0}, {1, 0}, {1, 1}, {7, 0}, {1, 2}};
  ASSERT_EQ(g.EntN, static_cast<int>(index.size()));
  for (std::size_t i = 0; i < index.size(); ++i) {
    EXPECT_EQ(g.EntNo[i].yn, index[i].first) << i;
    EXPECT_EQ(g.EntNo[i].no, index[i].second) << i;
  }
  ASSERT_EQ(g.EntCircN, 1);
  ASSERT_EQ(g.EntArcN, 1);
  ASSERT_EQ(g.EntTextN, 1);
  ASSERT_EQ(g.EntPntN, 1);
  ASSERT_EQ(g.EntMarkN, 1);
  ASSERT_EQ(g.EntBlkN, 1);
  ASSERT_EQ(g.EntSld2N, 1);
  ASSERT_EQ(g.EntSld3N, 1);
  ASSERT_EQ(g.EntSld4N, 1);
  ASSERT_EQ(g.EntSldCN, 1);
  ASSERT_EQ(g.EntSldEN, 1);
  ASSERT_EQ(g.EntSldON, 1);
  ASSERT_EQ(g.EntSldGN, 1);
  ASSERT_EQ(g.EntLineN, 3);
  ASSERT_EQ(g.EntDimN, 1);

  const Stamp base{0, 1, 10, 3, 2, 1, 0};
  Stamp picked = base;
  picked.IPNo = 1;
  ExpectStamp(g.EntCirc[0].att, picked);
  EXPECT_EQ(g.EntCirc[0].cr, 10.0);
  ExpectStamp(g.EntArc[0].att, base);
  EXPECT_EQ(g.EntArc[0].cr, 20.0);
  EXPECT_EQ(g.EntArc[0].ea, 90.0);
  EXPECT_EQ(g.EntArc[0].he, 1.0);

  const auto& text = g.EntText[0];
  Stamp textStamp = base;
  textStamp.Col = 12;  // the colour of text kind 2
  ExpectStamp(text.att, textStamp);
  EXPECT_EQ(text.no, 0);
  EXPECT_EQ(text.cc, 4);
  EXPECT_EQ(text.cn, 2);
  EXPECT_EQ(text.mw, 2.0);
  EXPECT_EQ(text.mh, 2.5);
  EXPECT_EQ(text.md, 0.5);
  EXPECT_EQ(text.x2, 10.0);
  EXPECT_EQ(U8(text.fo), "ＭＳ 明朝");
  EXPECT_EQ(U8(text.st), "文字 テキスト");

  Stamp pointStamp = base;
  pointStamp.Col = 5;
  ExpectStamp(g.EntPnt[0].att, pointStamp);
  EXPECT_EQ(g.EntPnt[0].py, 2.0);
  ExpectStamp(g.EntMark[0].att, pointStamp);
  EXPECT_EQ(g.EntMark[0].bai, 2.0);
  EXPECT_EQ(g.EntMark[0].ang, 45.0);
  EXPECT_EQ(g.EntMark[0].cod, 7);
  ExpectStamp(g.EntBlk[0].att, base);
  EXPECT_EQ(U8(g.EntBlk[0].nam), "ブロック");

  Stamp solidStamp = base;
  solidStamp.Col = 10;
  ExpectStamp(g.EntSld2[0].att, solidStamp);
  EXPECT_EQ(g.EntSld2[0].Color, 16711680);
  EXPECT_EQ(g.EntSld2[0].x2, 10.0);
  EXPECT_EQ(g.EntSld3[0].Color, 16711680);
  EXPECT_EQ(g.EntSld3[0].y3, 10.0);
  EXPECT_EQ(g.EntSld4[0].Color, 16711680);
  EXPECT_EQ(g.EntSld4[0].y4, 10.0);
  ExpectStamp(g.EntSldC[0].att, solidStamp);
  EXPECT_EQ(g.EntSldC[0].da, 360.0);
  EXPECT_EQ(g.EntSldC[0].fl, 1);
  EXPECT_EQ(g.EntSldE[0].fl, 2);
  EXPECT_EQ(g.EntSldO[0].ri, 2.5);
  EXPECT_EQ(g.EntSldG[0].ri, 1.5);
  EXPECT_EQ(g.EntSldG[0].Color, 16711680);

  Stamp bits = solidStamp;
  bits.Attr = 5;
  ExpectStamp(g.EntLine[0].att, bits);
  EXPECT_EQ(g.EntLine[0].CrvNo, 1);
  ExpectStamp(g.EntLine[1].att, solidStamp);
  EXPECT_EQ(g.EntLine[1].CrvNo, 1);
  EXPECT_EQ(g.EntLine[1].y2, 10.0);
  Stamp four = base;
  four.Col = 4;
  ExpectStamp(g.EntLine[2].att, four);
  EXPECT_EQ(g.EntLine[2].CrvNo, 0);
  EXPECT_EQ(g.EntLine[2].y2, 100.0);

  const auto& dim = g.EntDim[0];
  ExpectStamp(dim.att, four);
  ExpectStamp(dim.lin.att, four);
  EXPECT_EQ(dim.lin.x2, 100.0);
  EXPECT_EQ(dim.lin.y2, 0.0);
  ExpectStamp(dim.txt.att, textStamp);
  EXPECT_EQ(dim.txt.no, 2);
  EXPECT_EQ(dim.txt.x1, 50.0);
  EXPECT_EQ(U8(dim.txt.st), "100");
}

TEST(JwwReadFile, SampleModelInEveryEncoding) {
  struct Case {
    const char* file;
    bool utf8;
  };
  const Case cases[] = {{"model_utf8bom.txt", true},
                        {"model_utf16le.txt", false},
                        {"model_utf16be.txt", false},
                        {"model_cp932.txt", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TJGdata g;
    EXPECT_TRUE(g.OpenTempFile(DataPath(c.file)));
    EXPECT_EQ(g.MojiCode, c.utf8);
    ExpectSampleModel(g);
  }
}

// The bytes of a file of the test data.
std::string DataBytes(const char* name) {
  std::ifstream in(std::string(K715_TEST_DATA) + "/" + name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(JwwReadFile, SampleModelInPiecesOnWorkers) {
  // However the file is cut into pieces, and however many threads prepare them, the lines reach
  // the model in their order.
  const char* const files[] = {"model_utf8bom.txt", "model_utf16le.txt", "model_utf16be.txt",
                               "model_cp932.txt"};
  for (const char* file : files) {
    const std::string bytes = DataBytes(file);
    ASSERT_FALSE(bytes.empty()) << file;
    for (const std::size_t pieceBytes : {1, 2, 7, 64, 4096}) {
      for (const unsigned workers : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE(testing::Message()
                     << file << ", pieces of " << pieceBytes << ", " << workers << " workers");
        TJGdata g;
        Access::LoadBytes(g, bytes, pieceBytes, workers);
        EXPECT_EQ(g.MojiCode, file == std::string("model_utf8bom.txt"));
        ExpectSampleModel(g);
      }
    }
  }
}

TEST(JwwReadFile, LargeFileReadsAlikeOnWorkers) {
  // The sample lines over and over, with every line end, to a dozen pieces: OpenTempFile
  // prepares them on worker threads wherever the machine has more than one core (and the suite
  // runs it once more on two processors).
  const std::string sample = DataBytes("model.txt");
  const std::string ends[] = {"\r\n", "\n", "\r"};
  std::string bytes;
  std::size_t k = 0;
  while (bytes.size() < 12 * JwwGaibu::detail::kPieceBytes) {
    platform::ForEachLine(test_support::U16(sample), [&](std::u16string_view line) {
      bytes += U8(std::u16string(line));
      bytes += ends[k++ % 3];
    });
  }
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("k715_large_" + std::to_string(std::random_device()()) + ".txt");
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  const unsigned cores = platform::UsableCores();
  TJGdata loaded;
  EXPECT_TRUE(loaded.OpenTempFile(path.u16string()));
  // Where the load kept its threads to a processor each, the calling thread has its own back.
  EXPECT_EQ(platform::UsableCores(), cores);
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  TJGdata alone;
  Access::LoadBytes(alone, bytes, JwwGaibu::detail::kPieceBytes, 0);
  EXPECT_GT(alone.EntN, 10000);
  EXPECT_TRUE(fuzz_support::SameModel(loaded, alone));
}

// The lines of a file whose texts and block names take every way that a string can be built
// ahead: texts too long to be held within the string, next to short and empty ones, a text with
// half-width katakana (its token no contiguous part of the line), Japanese texts (decoded rather
// than widened), a dimension's text, lines with a text key that fit another form or none, lines
// that fit no form between them, and runs of four-number lines; the last line is a text without
// a line end. The same lines, the 200 times over, in each encoding.
std::vector<std::u16string> KeptStringLines() {
  const std::u16string lines[] = {
      u"cn1",
      u"ch 0 0 10 0 \"a text much longer than a string holds within itself",
      u"BL 5 6 a-block-name-of-some-length",
      u"cv 1 2 3 4 \"",
      u"ch 0 0 10 0 \"\"",
      u"0 0 10 10",
      u"1 1 20 20",
      u"cn\"$a font name longer than seven",
      u"cs 1 2 3 4 \"short",
      u"unknown line here",
      u"ch 1 2 3",    // four tokens: a line
      u"ch 1 2 3 4",  // five: no form
      u"BL 1 2",      // three: no form
      u"ch 1 2 3 4 5 6 7",
      u"msg",
      u"cs 0 0 100",  // four tokens: the dimension's line
      u"cs 50 5 10 0 \"the measured length of a dimension, 100.000",
      u"#",
      u"BL 7 8 b",
      u"cn3",
      u"c2 5 6 7 8 \"\u6587\u5B57 with blanks and \"quotes\"   ",
      u"ch 0 0 1 0 a text without a quote ends at its blank",
      u"cr 0 0 1 0 \uFF71\u6587\uFF72\u5B57\uFF73",
      u"BL 3 4 \u30D6\u30ED\u30C3\u30AF\uFF71",
      u"ct 2 2 1 0 \"" + std::u16string(3000, u'x'),
      u"ck 2 2 1 0 \"\u6F22" + std::u16string(700, u'\u5B57'),
  };
  std::vector<std::u16string> all;
  for (int k = 0; k < 200; ++k) all.insert(all.end(), std::begin(lines), std::end(lines));
  all.push_back(u"ch 9 9 9 9 \"the last text, without its line end");
  return all;
}

// The lines in an encoding, CR LF after each but the last.
std::string EncodedWithoutLastEnd(const std::vector<std::u16string>& lines,
                                  platform::TextEncoding encoding) {
  using platform::TextEncoding;
  std::string bytes;
  if (encoding == TextEncoding::Utf16LE) {
    bytes = "\xff\xfe";
    for (const std::u16string& line : lines) {
      for (const char16_t c : line + u"\r\n") {
        bytes += static_cast<char>(c & 0xff);
        bytes += static_cast<char>(c >> 8);
      }
    }
    return bytes.substr(0, bytes.size() - 4);
  }
  const auto save = encoding == TextEncoding::Utf8 ? platform::SaveEncoding::Utf8WithMark
                                                   : platform::SaveEncoding::Legacy;
  bytes = platform::EncodeLines(lines.data(), lines.size(), save);
  return bytes.substr(0, bytes.size() - 2);
}

TEST(JwwReadFile, AsciiKeywordLinesOfEveryLengthReadAsLineByLine) {
  // A keyword line of ASCII bytes is widened from them, sixteen and eight at a time and then one
  // by one: texts, block names and arcs of every length from a few units to beyond the
  // tokenizer's window of 64, each between plain lines, read as each line read in turn.
  std::string bytes;
  for (std::size_t length = 0; length <= 80; ++length) {
    const std::string run(length, static_cast<char>('a' + length % 26));
    bytes += "ch 1 2 3 4 \"" + run + "\r\n";
    bytes += "0 0 10 10\r\n";
    bytes += "BL 5 6 " + run + "x\r\n";
    bytes +=
        "ci 1.5 -2 " + std::to_string(length) + ".25 0 " + run.substr(0, length % 9) + " 360 1 0\n";
    bytes += "pt 1 " + std::string(length % 17, ' ') + std::to_string(length) + "\n";
  }
  TJGdata alone;
  Access::LoadLineByLine(alone, bytes);
  ASSERT_EQ(alone.EntTextN, 81);
  EXPECT_EQ(alone.EntText[80].st, std::u16string(80, u'c'));
  for (const std::size_t pieceBytes : {std::size_t{97}, std::size_t{4096}}) {
    for (const unsigned workers : {0u, 1u}) {
      SCOPED_TRACE(testing::Message()
                   << "pieces of " << pieceBytes << ", " << workers << " workers");
      TJGdata g;
      Access::LoadBytes(g, bytes, pieceBytes, workers);
      EXPECT_TRUE(fuzz_support::SameModel(g, alone));
    }
  }
}

TEST(JwwReadFile, TextsAndBlockNamesBuiltAheadReachTheirOwnRecords) {
  // The texts and block names that the preparation builds are moved into the records in their
  // order, whichever thread prepared their piece and wherever the pieces are cut (pieces of one
  // line each end in a text line, others in the middle of one): compared with each line read in
  // turn, where each record copies its text from the line.
  using platform::TextEncoding;
  const std::vector<std::u16string> lines = KeptStringLines();
  for (const TextEncoding encoding :
       {TextEncoding::Utf8, TextEncoding::Legacy, TextEncoding::Utf16LE}) {
    SCOPED_TRACE(static_cast<int>(encoding));
    const std::string bytes = EncodedWithoutLastEnd(lines, encoding);
    TJGdata alone;
    Access::LoadLineByLine(alone, bytes);
    ASSERT_EQ(alone.EntTextN, 2001);
    ASSERT_EQ(alone.EntBlkN, 600);
    ASSERT_EQ(alone.EntDimN, 200);
    EXPECT_EQ(U8(alone.EntText[0].st), "a text much longer than a string holds within itself");
    EXPECT_EQ(alone.EntText[2].st, u"\"");  // the second quote joins the text
    EXPECT_EQ(alone.EntText[1].st, u"");
    EXPECT_EQ(alone.EntText[5].st, u"\u6587\u5B57 with blanks and \"quotes\"   ");
    EXPECT_EQ(alone.EntText[7].st, u"\u6587\u5B57");
    EXPECT_EQ(alone.EntText[8].st.size(), 3000u);
    EXPECT_EQ(alone.EntText[2000].st, u"the last text, without its line end");
    EXPECT_EQ(alone.EntBlk[2].nam, u"\u30D6\u30ED\u30C3\u30AF");
    EXPECT_EQ(U8(alone.EntDim[0].txt.st), "the measured length of a dimension, 100.000");
    for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{61}, std::size_t{4096}}) {
      for (const unsigned workers : {0u, 1u, 3u}) {
        SCOPED_TRACE(testing::Message()
                     << "pieces of " << pieceBytes << ", " << workers << " workers");
        TJGdata g;
        Access::LoadBytes(g, bytes, pieceBytes, workers);
        EXPECT_TRUE(fuzz_support::SameModel(g, alone));
      }
    }
  }
}

TEST(JwwReadFile, APieceBuiltAheadHoldsTheKeptTokenOfEachOfItsLinesThatKeepOne) {
  // Each string of a piece that a worker prepared stands for the line whose form keeps a token, in
  // the order of those lines, and is that token's text; a piece that the calling thread prepared
  // holds none.
  using JwwGaibu::detail::KeptToken;
  using JwwGaibu::detail::LineTokens;
  using JwwGaibu::detail::PreparedPiece;
  const std::string bytes =
      EncodedWithoutLastEnd(KeptStringLines(), platform::TextEncoding::Legacy);
  for (const unsigned workers : {0u, 1u, 3u}) {
    SCOPED_TRACE(testing::Message() << workers << " workers");
    const platform::TextPieces cut(bytes, 1024);
    JwwGaibu::detail::BytePieces pieces(cut);
    std::size_t byWorker = 0, kept = 0;
    const bool read = JwwGaibu::detail::LoadPieces(
        pieces, workers, [&](PreparedPiece& piece, std::size_t, std::size_t) {
          if (!piece.byWorker) {
            EXPECT_TRUE(piece.strings.empty());
            return;
          }
          ++byWorker;
          std::size_t s = 0;
          const PreparedPiece::Token* t = piece.tokens.data();
          for (const PreparedPiece::Line& line : piece.lines) {
            if (line.kind == PreparedPiece::Kind::Four) continue;
            const LineTokens tokens{nullptr, line.count,        nullptr,
                                    t,       piece.text.data(), piece.scratch.data()};
            t += line.count;
            const int token = KeptToken(kLineForms[line.form]);
            if (token < 0) continue;
            ASSERT_LT(s, piece.strings.size());
            EXPECT_EQ(piece.strings[s++], tokens.Token(token));
            ++kept;
          }
          EXPECT_EQ(s, piece.strings.size());
        });
    EXPECT_TRUE(read);
    if (workers == 0) {
      EXPECT_EQ(byWorker, 0u);
    }
    // With three workers the calling thread waits for their pieces rather than prepare its own.
    if (workers >= 3) {
      EXPECT_GT(byWorker, 0u);
    }
  }
}

TEST(JwwReadFile, AFileReadInPiecesReadsAsItsBytesAndAFailedReadEndsTheLoad) {
  const std::string sample = DataBytes("model.txt");
  std::string bytes;
  while (bytes.size() < 12 * JwwGaibu::detail::kPieceBytes) bytes += sample;
  TJGdata whole;
  Access::LoadBytes(whole, bytes, JwwGaibu::detail::kPieceBytes, 0);
  for (const unsigned workers : {0u, 1u, 2u, 3u}) {
    SCOPED_TRACE(testing::Message() << workers << " workers");
    {
      // Reads of every length, short ones too, give the model of the whole bytes.
      for (const std::size_t most : {std::size_t{4096}, std::string::npos}) {
        const test_support::BytesReader file(bytes, most);
        JwwGaibu::detail::FileTextPieces pieces(file);
        TJGdata g;
        EXPECT_TRUE(Access::LoadPieces(g, pieces, workers));
        EXPECT_TRUE(fuzz_support::SameModel(whole, g));
      }
    }
    // A read that fails: the load says so, after no more than the lines before the failure.
    for (const std::size_t failAt :
         {std::size_t{0}, 5 * JwwGaibu::detail::kPieceBytes, bytes.size() - 1}) {
      SCOPED_TRACE(failAt);
      const test_support::BytesReader file(bytes, std::string::npos, failAt);
      JwwGaibu::detail::FileTextPieces pieces(file);
      TJGdata g;
      EXPECT_FALSE(Access::LoadPieces(g, pieces, workers));
      EXPECT_LT(g.EntN, whole.EntN);
    }
  }
}

TEST(JwwReadFile, SampleModelLineByLine) {
  // The UTF-8 source of the sample files, read here without the loader.
  std::ifstream in(std::string(K715_TEST_DATA) + "/model.txt", std::ios::binary);
  ASSERT_TRUE(in);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::u16string text = test_support::U16(bytes);
  TJGdata g;
  platform::ForEachLine(text, [&](std::u16string_view line) { Access::ParseLine(g, line); });
  EXPECT_FALSE(g.MojiCode);
  ExpectSampleModel(g);
}

TEST(JwwReadFile, MissingFileLeavesTheInitialModel) {
  for (const std::u16string& name : {DataPath("no_such_file.txt"), std::u16string()}) {
    SCOPED_TRACE(U8(name));
    TJGdata g;
    g.MojiCode = true;
    EXPECT_FALSE(g.OpenTempFile(name));
    EXPECT_FALSE(g.MojiCode);
    EXPECT_EQ(g.ZumenXsize, 1189.0);
    EXPECT_EQ(g.ZumenYsize, 841.0);
    EXPECT_EQ(g.CurCol, 1);
    EXPECT_EQ(g.IPointN, 0);
    EXPECT_EQ(g.EntN, 0);
  }
}

TEST(JwwReadFile, AFolderIsNoFile) {
  TJGdata g;
  EXPECT_FALSE(g.OpenTempFile(test_support::U16(K715_TEST_DATA)));
  EXPECT_EQ(g.EntN, 0);
}

}  // namespace
