#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/FileSystem.h"
#include "tests/unit/TestSupport.h"

namespace {

using platform::DecodeText;
using platform::EncodeLines;
using platform::LoadedText;
using platform::SaveEncoding;
using platform::TextEncoding;
using test_support::U16;

const std::filesystem::path kData = std::filesystem::path(K715_TEST_DATA) / "platform";

std::vector<std::u16string> Lines(std::u16string_view text) {
  std::vector<std::u16string> lines;
  platform::ForEachLine(text, [&](std::u16string_view line) { lines.emplace_back(line); });
  return lines;
}

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Whether the legacy code page is 932 (always on POSIX; on Windows the system's ANSI code page).
bool LegacyIs932() {
  return DecodeText("\x82\xA0").text == u"\u3042";
}

// The lines of the sample model, whatever file it was decoded from.
const std::vector<std::u16string>& SampleLines() {
  static const std::vector<std::u16string> lines = {
      U16("h# 線の作図"),    U16("file=C:\\図面\\表示ソ.jww"), u"hk 0", u"hzs 420 297",
      U16("lgn 0 \"線色\""), U16("lyn 2 \"ＭＳ ゴシック\""),   u"",     u"hp1 10 20",
      u"hp2- 110 20",        U16("ch 0 0 2 3 0 \"ｱｲ文字\""),
  };
  return lines;
}

void ExpectSample(const LoadedText& loaded) {
  EXPECT_EQ(Lines(loaded.text), SampleLines());
}

struct SampleFile {
  const char* name;
  TextEncoding encoding;
};

class SampleTest : public ::testing::TestWithParam<SampleFile> {};

TEST_P(SampleTest, EveryEncodingGivesTheSameLines) {
  const SampleFile& sample = GetParam();
  if (sample.encoding == TextEncoding::Legacy && !LegacyIs932()) {
    GTEST_SKIP() << "the legacy code page is not 932";
  }
  const std::optional<LoadedText> loaded = platform::LoadText((kData / sample.name).u16string());
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->encoding, sample.encoding);
  ExpectSample(*loaded);
  const std::optional<std::vector<std::u16string>> lines =
      platform::LoadLines((kData / sample.name).u16string());
  ASSERT_TRUE(lines.has_value());
  EXPECT_EQ(*lines, SampleLines());
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleTest,
                         ::testing::Values(SampleFile{"sample_utf8.txt", TextEncoding::Utf8},
                                           SampleFile{"sample_utf16le.txt", TextEncoding::Utf16LE},
                                           SampleFile{"sample_utf16be.txt", TextEncoding::Utf16BE},
                                           SampleFile{"sample_cp932.txt", TextEncoding::Legacy}));

TEST(LoadText, MissingFileAndFolderGiveNothing) {
  EXPECT_FALSE(platform::LoadText((kData / "no_such_file.txt").u16string()).has_value());
  EXPECT_FALSE(platform::LoadText(kData.u16string()).has_value());
  EXPECT_FALSE(platform::LoadLines((kData / "no_such_file.txt").u16string()).has_value());
  EXPECT_FALSE(platform::LoadText(u"").has_value());
}

struct DecodeCase {
  const char* name;
  std::string bytes;
  TextEncoding encoding;
  std::u16string text;
};

TEST(DecodeText, MarksAndMalformedInput) {
  const std::u16string r = u"\uFFFD";
  const DecodeCase cases[] = {
      {"empty", "", TextEncoding::Legacy, u""},
      {"mark only", "\xEF\xBB\xBF", TextEncoding::Utf8, u""},
      {"utf-8", "\xEF\xBB\xBF\xE7\xB7\x9A a", TextEncoding::Utf8, u"\u7DDA a"},
      {"utf-8 four bytes", "\xEF\xBB\xBF\xF0\x9F\x98\x80", TextEncoding::Utf8, u"\U0001F600"},
      {"utf-8 stray continuation",
       "\xEF\xBB\xBF"
       "a\x80"
       "b",
       TextEncoding::Utf8, u"a" + r + u"b"},
      {"utf-8 never a lead", "\xEF\xBB\xBF\xFF\xFE\xF5", TextEncoding::Utf8, r + r + r},
      {"utf-8 overlong two bytes",
       "\xEF\xBB\xBF\xC0\xAF"
       "x",
       TextEncoding::Utf8, r + r + u"x"},
      {"utf-8 overlong three bytes", "\xEF\xBB\xBF\xE0\x80\xAF", TextEncoding::Utf8, r + r + r},
      {"utf-8 surrogate",
       "\xEF\xBB\xBF\xED\xA0\x80"
       "x",
       TextEncoding::Utf8, r + r + r + u"x"},
      {"utf-8 above U+10FFFF", "\xEF\xBB\xBF\xF4\x90\x80\x80", TextEncoding::Utf8, r + r + r + r},
      {"utf-8 cut short then ASCII",
       "\xEF\xBB\xBF\xE7\xB7"
       "A",
       TextEncoding::Utf8, r + u"A"},
      {"utf-8 cut at the end",
       "\xEF\xBB\xBF"
       "A\xF0\x9F\x98",
       TextEncoding::Utf8, u"A" + r},
      {"utf-8 lead after lead", "\xEF\xBB\xBF\xE7\xE7\xB7\x9A", TextEncoding::Utf8, r + u"\u7DDA"},
      {"utf-16 le", std::string("\xFF\xFE\x41\x00\xDA\x7D", 6), TextEncoding::Utf16LE, u"A\u7DDA"},
      {"utf-16 be", std::string("\xFE\xFF\x00\x41\x7D\xDA", 6), TextEncoding::Utf16BE, u"A\u7DDA"},
      {"utf-16 le odd length", std::string("\xFF\xFE\x41\x00\x42", 5), TextEncoding::Utf16LE,
       u"A" + r},
      {"utf-16 be odd length", std::string("\xFE\xFF\x00\x41\x00", 5), TextEncoding::Utf16BE,
       u"A" + r},
      {"utf-16 lone surrogates kept", std::string("\xFF\xFE\x00\xD8\x41\x00\x00\xDC", 8),
       TextEncoding::Utf16LE,
       std::u16string(u"\xD800"
                      u"A"
                      u"\xDC00")},
      {"utf-16 pair", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6), TextEncoding::Utf16BE,
       u"\U0001F600"},
      {"nul ends legacy", std::string("ab\0cd", 5), TextEncoding::Legacy, u"ab"},
      {"nul ends utf-8",
       std::string("\xEF\xBB\xBF"
                   "ab\0cd",
                   8),
       TextEncoding::Utf8, u"ab"},
      {"nul ends utf-16", std::string("\xFF\xFE\x41\x00\x00\x00\x42\x00", 8), TextEncoding::Utf16LE,
       u"A"},
      {"nul first", std::string("\0abc", 4), TextEncoding::Legacy, u""},
      {"utf-32 mark reads as utf-16 ending at once", std::string("\xFF\xFE\x00\x00\x41\x00", 6),
       TextEncoding::Utf16LE, u""},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadedText loaded = DecodeText(c.bytes);
    EXPECT_EQ(loaded.encoding, c.encoding);
    EXPECT_EQ(loaded.text, c.text);
  }
  // No bytes at all, not even a buffer.
  EXPECT_EQ(DecodeText(std::string_view()).text, u"");
}

// The ASCII fast path checks eight bytes at a time: a character outside ASCII at every position
// around those words must come out in its place.
TEST(DecodeText, NonAsciiAtEveryPositionOfTheFastPath) {
  const std::string ascii = "abcdefghijklmnopqrstu";
  for (std::size_t at = 0; at <= ascii.size(); ++at) {
    SCOPED_TRACE(at);
    const std::string utf8 = ascii.substr(0, at) + "\xE7\xB7\x9A" + ascii.substr(at);
    EXPECT_EQ(DecodeText("\xEF\xBB\xBF" + utf8).text, U16(utf8));
    if (LegacyIs932()) {
      const std::string cp932 = ascii.substr(0, at) + "\x90\xFC" + ascii.substr(at);
      EXPECT_EQ(DecodeText(cp932).text, U16(utf8));
    }
  }
}

// Long ASCII runs with one double-byte character at places around multiples of 4096 bytes.
TEST(DecodeText, LongAsciiRunsAroundACharacter) {
  if (!LegacyIs932()) GTEST_SKIP() << "the legacy code page is not 932";
  const std::string ascii(3 * 4096 + 5, 'x');
  for (const std::size_t at : {std::size_t{4095}, std::size_t{4096}, std::size_t{4097},
                               std::size_t{8190}, std::size_t{8192}, ascii.size()}) {
    SCOPED_TRACE(at);
    const std::u16string wide(ascii.begin(), ascii.end());
    const std::u16string expected = wide.substr(0, at) + u"\u7DDA" + wide.substr(at);
    EXPECT_EQ(DecodeText(ascii.substr(0, at) + "\x90\xFC" + ascii.substr(at)).text, expected);
  }
}

TEST(DecodeText, LegacyCodePage932) {
  if (!LegacyIs932()) GTEST_SKIP() << "the legacy code page is not 932";
  const std::u16string r = u"\uFFFD";
  const DecodeCase cases[] = {
      {"double-byte", "\x90\xFC\x90\x46", TextEncoding::Legacy, U16("線色")},
      {"half-width katakana", "\xB1\xB2", TextEncoding::Legacy, U16("ｱｲ")},
      {"trail bytes in the ASCII range", "\x95\x5C\x83\x5C\x90\x7D", TextEncoding::Legacy,
       U16("表ソ図")},
      {"full-width letters and blank", "\x82\x6C\x82\x72 \x83\x53", TextEncoding::Legacy,
       U16("ＭＳ ゴ")},
      {"cut inside a double-byte character", "a\x90", TextEncoding::Legacy, u"a" + r},
      {"lead byte before a line end", "\x90\r\nb", TextEncoding::Legacy, r + u"\r\nb"},
      {"lead byte before a blank", "\x81\x20x", TextEncoding::Legacy, r + u" x"},
      {"bytes of no character", "\x80\xA0\xFD\xFE\xFF", TextEncoding::Legacy, r + r + r + r + r},
      {"lead byte before nul", std::string("\x90\0\x90\xFC", 4), TextEncoding::Legacy, r},
      {"a bad byte between good ones", "\x90\xFC\xFF\x90\x46", TextEncoding::Legacy,
       U16("線") + r + U16("色")},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadedText loaded = DecodeText(c.bytes);
    EXPECT_EQ(loaded.encoding, c.encoding);
    EXPECT_EQ(loaded.text, c.text);
  }
  // A run of more characters than the converter gives at one call, with bad bytes among them and
  // one cut at its end: the same characters in order.
  std::string bytes;
  std::u16string text;
  for (int k = 0; k < 1500; ++k) {
    bytes += k % 2 == 0 ? "\x90\xFC" : "\xB1";
    text += k % 2 == 0 ? U16("線") : U16("ｱ");
    if (k % 397 == 0) {
      bytes += "\xFF";
      text += r;
    }
  }
  bytes += "\x90";
  text += r;
  EXPECT_EQ(DecodeText(bytes).text, text);
}

// The characters of a text's runs are decoded once each and then looked up: every single byte and
// every lead byte with every second byte, each run on its own and then all of them again within
// one text (looked up the second time), and runs of several characters, decode as each decoded
// on its own the first time. Bytes that are no character, or a lead byte with a byte that ends no
// character, keep the converter's answer (U+FFFD where it stops) wherever they stand.
TEST(DecodeText, LegacyCharactersLookedUpAsFirstDecoded) {
  if (!LegacyIs932()) GTEST_SKIP() << "the legacy code page is not 932";
  std::vector<std::string> units;
  for (int b = 0x80; b <= 0xFF; ++b) units.emplace_back(1, static_cast<char>(b));
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    for (int second = 0x01; second <= 0xFF; ++second) {
      units.push_back({static_cast<char>(lead), static_cast<char>(second)});
    }
  }
  std::vector<std::u16string> alone;
  for (const std::string& u : units) alone.push_back(DecodeText(u).text);
  // Each unit as a run of its own (two blanks end a run), twice over in one text.
  std::string bytes;
  std::u16string expected;
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t k = 0; k < units.size(); ++k) {
      bytes += "x" + units[k] + "  ";
      expected += u"x" + alone[k] + u"  ";
    }
  }
  EXPECT_EQ(DecodeText(bytes).text, expected);
  // Runs of the characters that decode to one unit each, with single blanks among them, and with
  // a unit that does not after them.
  std::string run;
  std::u16string runText;
  std::string bad;
  std::u16string badText;
  for (std::size_t k = 0; k < units.size(); ++k) {
    if (alone[k].size() == 1 && alone[k][0] != 0xFFFD) {
      run += units[k];
      runText += alone[k];
      if (k % 7 == 0) {
        run += " ";
        runText += u" ";
      }
    } else if (bad.empty() && units[k].size() == 2) {
      bad = units[k];
      badText = alone[k];
    }
  }
  ASSERT_FALSE(bad.empty());
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    EXPECT_EQ(DecodeText(run + "\r\n" + run).text, runText + u"\r\n" + runText);
    EXPECT_EQ(DecodeText(run + bad + run).text, runText + badText + runText);
    EXPECT_EQ(DecodeText(run + "\x90").text, runText + u"\uFFFD");
  }
}

// One decoder takes the parts of many pieces in turn, each decoded as DecodePiece decodes it on
// its own: nothing of a part (a character cut at its end, a byte of no character, a NUL, the
// scratch of its runs) reaches the next one.
TEST(PieceDecoder, EachPartAsDecodedAlone) {
  using namespace std::string_literals;  // the parts hold NULs
  const std::string parts[] = {
      "\x90\xFC\x90\x46"s,
      "a\x90"s,
      "\x46x"s,
      "\x95\x5C\x83\x5C\x90\x7D"s,
      "\x80\xA0\xFD"s,
      "ch 1 2 3 0 "s,
      "\x82\xA0\r\n"s,
      "x\0\x90\xFC"s,
      "\x90"s,
      ""s,
      "\xB1\xB2 \x82\x6C\x82\x72\r\n\x83\x53"s,
      "\xE3\x81\x82\xE3"s,
      "\x81\x82"s,
  };
  for (const TextEncoding encoding : {TextEncoding::Legacy, TextEncoding::Utf8}) {
    SCOPED_TRACE(static_cast<int>(encoding));
    platform::PieceDecoder decoder(encoding);
    EXPECT_EQ(decoder.encoding(), encoding);
    std::u16string text = u"before";
    for (int round = 0; round < 2; ++round) {
      for (const std::string& part : parts) {
        SCOPED_TRACE(part);
        std::u16string alone;
        const bool more = platform::DecodePiece(encoding, alone, part);
        const std::size_t from = text.size();
        EXPECT_EQ(decoder.Decode(text, part), more);
        EXPECT_EQ(text.substr(from), alone);
      }
    }
  }
}

TEST(ForEachLine, LineEnds) {
  struct Case {
    std::u16string text;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {u"", {}},
      {u"a", {u"a"}},
      {u"a\r\nb\r\n", {u"a", u"b"}},
      {u"a\r\nb", {u"a", u"b"}},
      {u"a\nb\n", {u"a", u"b"}},
      {u"a\rb\r", {u"a", u"b"}},
      {u"a\r\nb\nc\rd", {u"a", u"b", u"c", u"d"}},
      {u"a\r\n\r\nb", {u"a", u"", u"b"}},
      {u"a\n\rb", {u"a", u"", u"b"}},
      {u"a\r\r\nb", {u"a", u"", u"b"}},
      {u"\r\n", {u""}},
      {u"\n\n", {u"", u""}},
      {u"\r\n\r\nx", {u"", u"", u"x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(test_support::U8(c.text));
    EXPECT_EQ(Lines(c.text), c.lines);
  }
}

// The search for a line end, many units or bytes at a time, against a plain search: a CR or LF
// at every place of a text of 40, from every start, among tabs, other control codes and wide
// characters that look like CR or LF in one byte.
TEST(FindLineEnd, FindsTheFirstCrOrLfFromEveryStart) {
  const std::u16string fill = u"\t1\x0B\x0C\x0E\x8D\x0D0\u0D0A\u0A0D-\x7F\xFF\u3000x";
  for (const char16_t end : {u'\r', u'\n', u'\0'}) {
    for (std::size_t at = 0; at <= 40; ++at) {
      std::u16string text;
      for (std::size_t i = 0; i < 40; ++i) text += fill[i % fill.size()];
      if (at < 40 && end != u'\0') text[at] = end;
      std::string bytes(text.size(), ' ');
      for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[i] = static_cast<char>(text[i] < 0x100 ? text[i] : 0x8A);
      }
      for (std::size_t from = 0; from <= 40; ++from) {
        SCOPED_TRACE(testing::Message() << "end " << int{end} << " at " << at << " from " << from);
        const std::size_t units = text.find_first_of(u"\r\n", from);
        EXPECT_EQ(platform::detail::FindLineEnd(text, from),
                  units == std::u16string::npos ? text.size() : units);
        const std::size_t found = bytes.find_first_of("\r\n", from);
        EXPECT_EQ(platform::detail::FindAsciiLineEnd(bytes, from).end,
                  found == std::string::npos ? bytes.size() : found);
      }
    }
  }
}

// The line end found with the test for a line of ASCII bytes, against a plain search: a line end
// at every place of 40 bytes, from every start, with one byte that is no ASCII (0x80 and up, or
// NUL) at every place before, at or after it, or none.
TEST(FindLineEnd, TellsALineOfAsciiBytesFromEveryStart) {
  for (const char other : {'\0', '\x80', '\xFF', '\x82', '\x7F'}) {
    for (const char end : {'\r', '\n', 'x'}) {
      for (std::size_t at = 0; at <= 40; ++at) {
        for (std::size_t odd = 0; odd <= 41; odd += 3) {
          std::string bytes;
          for (std::size_t i = 0; i < 40; ++i) bytes += static_cast<char>('!' + i);
          if (odd < 40) bytes[odd] = other;
          if (at < 40) bytes[at] = end;
          for (std::size_t from = 0; from <= 40; from += 3) {
            SCOPED_TRACE(testing::Message()
                         << "byte " << int{static_cast<unsigned char>(other)} << " at " << odd
                         << ", end " << int{end} << " at " << at << ", from " << from);
            const std::size_t found = bytes.find_first_of("\r\n", from);
            const std::size_t expected = found == std::string::npos ? bytes.size() : found;
            bool ascii = true;
            for (std::size_t i = from; i < expected; ++i) {
              ascii = ascii && bytes[i] != 0 && static_cast<unsigned char>(bytes[i]) < 0x80;
            }
            const platform::detail::LineEnd line = platform::detail::FindAsciiLineEnd(bytes, from);
            EXPECT_EQ(line.end, expected);
            EXPECT_EQ(line.ascii, ascii);
          }
        }
      }
    }
  }
}

TEST(ForEachLine, NulEndsTheTextBeforeSplitting) {
  const LoadedText loaded = DecodeText(std::string("a\r\nb\0c\r\nd", 9));
  EXPECT_EQ(Lines(loaded.text), (std::vector<std::u16string>{u"a", u"b"}));
}

// The lines of bytes' pieces, each piece decoded and split on its own, with their encoding.
std::pair<std::vector<std::u16string>, TextEncoding> PieceLines(std::string_view bytes,
                                                                std::size_t pieceBytes) {
  const platform::TextPieces pieces(bytes, pieceBytes);
  std::vector<std::u16string> lines;
  for (const std::string_view piece : pieces.pieces()) {
    std::u16string text;
    const bool more = pieces.Decode(text, piece);
    for (const std::u16string& line : Lines(text)) lines.push_back(line);
    if (!more) break;
  }
  return {lines, pieces.encoding()};
}

// The pieces of a file read a piece at a time, as FilePieces gives them, into buffer as it comes
// (an empty one, or one that holds other bytes already: they are room, no part of a piece).
std::vector<std::string> FilePieceList(platform::FilePieces& pieces, std::string buffer = {}) {
  std::vector<std::string> out;
  std::string_view piece;
  while (pieces.Next(buffer, piece) == platform::FilePieces::Got::Piece) {
    EXPECT_EQ(piece.data(), buffer.data());  // the first bytes of the buffer
    EXPECT_LE(piece.size(), buffer.size());
    out.emplace_back(piece);
  }
  EXPECT_EQ(pieces.Next(buffer, piece), platform::FilePieces::Got::End);  // and so on after
  return out;
}

// The pieces must give exactly the lines of the whole decoded text, wherever they are cut; read
// from a file a piece at a time, in reads of any length, they are the same pieces.
void ExpectPiecesAgree(const std::string& bytes) {
  const LoadedText whole = DecodeText(bytes);
  for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{2}, std::size_t{3},
                                       std::size_t{7}, std::size_t{4096}, std::size_t{65536}}) {
    SCOPED_TRACE(testing::Message() << "pieces of " << pieceBytes);
    const auto [lines, encoding] = PieceLines(bytes, pieceBytes);
    EXPECT_EQ(encoding, whole.encoding);
    EXPECT_EQ(lines, Lines(whole.text));
    const platform::TextPieces cut(bytes, pieceBytes);
    const std::vector<std::string> expected(cut.pieces().begin(), cut.pieces().end());
    for (const std::size_t most : {std::size_t{1}, std::size_t{5}, std::string::npos}) {
      if (most != std::string::npos && bytes.size() > 1000) continue;  // short reads: small texts
      SCOPED_TRACE(testing::Message() << "reads of at most " << most);
      const test_support::BytesReader file(bytes, most);
      platform::FilePieces read(file, pieceBytes);
      EXPECT_EQ(read.encoding(), whole.encoding);
      EXPECT_EQ(FilePieceList(read), expected);
      // Into a buffer that holds bytes of its own, longer than some pieces and shorter than
      // others: the same pieces.
      platform::FilePieces again(file, pieceBytes);
      EXPECT_EQ(FilePieceList(again, std::string(pieceBytes + 100, '\n')), expected);
    }
  }
}

// A small file is read into room of about its own size, mark and text in one read and one more
// that meets the end, not into a whole piece's room; a file that grew beyond the size it had when
// opened is still read to its end, and one that shrank up to its new end.
TEST(FilePieces, ReadsAskForAboutTheFilesSize) {
  // Records what each read asked for; reports as its size the bytes it had when opened.
  class Recorder final : public platform::FileReader {
   public:
    Recorder(std::string_view bytes, std::size_t openedSize)
        : file_(bytes), openedSize_(openedSize) {}
    std::size_t size() const override { return openedSize_; }
    long long ReadAt(std::size_t offset, char* p, std::size_t n) const override {
      asks.emplace_back(offset, n);
      return file_.ReadAt(offset, p, n);
    }
    mutable std::vector<std::pair<std::size_t, std::size_t>> asks;

   private:
    test_support::BytesReader file_;
    std::size_t openedSize_;
  };
  constexpr std::size_t kPiece = 128 * 1024;
  const std::string small =
      "\xEF\xBB\xBF"
      "file=a\r\nhp1 0 0\r\n";
  const std::string grown = std::string(3000, 'a') + "\r\n" + std::string(20000, 'b') + "\r\n";
  struct Case {
    const char* name;
    const std::string& bytes;
    std::size_t openedSize;
    std::size_t reads;
  };
  const Case cases[] = {
      {"a small file", small, small.size(), 2},
      {"a file that grew after it was opened", grown, 3002, 0},
      {"a file that shrank after it was opened", grown, 300000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Recorder file(c.bytes, c.openedSize);
    platform::FilePieces pieces(file, kPiece);
    std::string read;
    for (const std::string& piece : FilePieceList(pieces)) read += piece;
    const std::size_t mark = c.bytes.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    EXPECT_EQ(read, c.bytes.substr(mark));
    if (c.reads != 0) {
      EXPECT_EQ(file.asks.size(), c.reads);
    }
    for (const auto& [offset, n] : file.asks) {
      const std::size_t left = offset < c.openedSize ? c.openedSize - offset : 0;
      EXPECT_LE(n, left + 4096) << "a read at " << offset;
    }
  }
}

TEST(FilePieces, AFailedReadFailsThePieceAndAllAfter) {
  const std::string bytes = std::string(10000, 'a') + "\r\n" + std::string(10000, 'b') + "\n";
  for (const std::size_t failAt : {std::size_t{0}, std::size_t{2}, std::size_t{5000},
                                   std::size_t{10001}, std::size_t{15000}}) {
    SCOPED_TRACE(failAt);
    const test_support::BytesReader file(bytes, std::string::npos, failAt);
    platform::FilePieces pieces(file, 1000);
    std::string buffer;
    std::string_view piece;
    platform::FilePieces::Got got;
    std::string read;
    while ((got = pieces.Next(buffer, piece)) == platform::FilePieces::Got::Piece) read += piece;
    EXPECT_EQ(got, platform::FilePieces::Got::Failed);
    EXPECT_EQ(read, bytes.substr(0, read.size()));  // the pieces before, as they are
    EXPECT_LT(read.size(), bytes.size());
    EXPECT_EQ(pieces.Next(buffer, piece), platform::FilePieces::Got::Failed);
  }
}

TEST(TextPieces, SmallTextsInEveryEncoding) {
  using namespace std::string_literals;  // the texts hold NULs
  const std::string texts[] = {
      ""s,
      "a"s,
      "a\r\nb\r\n"s,
      "a\nb\rc\r\nd"s,
      "\r\n\r\nx"s,
      "a\r\r\nb"s,
      "\n\n"s,
      "x\r"s,
      "a\r\nb\0c\r\nd"s,
      "\x82\xA0\r\n\x82"s,
      "\x82\r\n"s,
      "\xEF\xBB\xBF"s,
      "\xEF\xBB\xBF"s + "a\xE3\x81\x82\r\n\xE3\x81"s,
      "\xFF\xFE"s + "a\0\r\0\n\0b"s,
      "\xFE\xFF\0a\0\n\x30"s,
      "\xFF\xFE"s + "a\0\0\0b\0"s,
      // A line end that no piece may end after: behind a lead byte, before a continuation
      // byte, in the middle of a UTF-16 unit.
      "\x82\n\x82\nab\n\x82\r\n"s,
      "\xEF\xBB\xBF"s + "a\n\x80\x80\nb\n\xE3\n"s,
      "\xFF\xFE"s + "\n\n\n\x0A\0a\0"s,
      "\xFE\xFF"s + "\n\n\0\n\0\n\x0A\0"s,
      "\xFF\xFE"s + "\x3D\xD8\n\0\x00\xDE\n\0"s,
  };
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    ExpectPiecesAgree(t);
  }
}

TEST(TextPieces, LargeTextsAcrossPieceEnds) {
  std::mt19937 rng(932);
  // Pieces to build a text from: ASCII, line ends, code page 932 and UTF-8 characters, ill-formed
  // bytes, and now and then a NUL.
  const std::string pieces[] = {
      "12.5 ",        "ch 1 2 3 0 \"", "\r\n",     "\r",   "\n",   "\x82\xA0", "\x88\x9F",
      "\xE3\x81\x82", "\x81",          "\xE3\x81", "\xFF", "\xA6", "\x80",     "\xF0\x9F\x98\x80"};
  const std::string marks[] = {"", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
  for (const std::string& mark : marks) {
    for (int round = 0; round < 4; ++round) {
      std::string body;
      while (body.size() < 300000) {
        body += pieces[rng() % std::size(pieces)];
        if (rng() % 5000 == 0 && round == 3) body += '\0';
      }
      SCOPED_TRACE(testing::Message() << "mark of " << mark.size() << " bytes, round " << round);
      ExpectPiecesAgree(mark + body);
    }
    // A line end or a character right at a piece's least length.
    for (std::size_t at : {65534u, 65535u, 65536u, 65537u}) {
      ExpectPiecesAgree(mark + std::string(at, 'a') + "\r\nb\r\n" + std::string(70000, 'c'));
      ExpectPiecesAgree(mark + std::string(at, 'a') + "\x82\xA0\xE3\x81\x82\r" +
                        std::string(70000, '\x82'));
    }
  }
}

struct EncodeCase {
  const char* name;
  std::vector<std::u16string> lines;
  SaveEncoding encoding;
  std::string bytes;
};

TEST(EncodeLines, ExactBytes) {
  const EncodeCase cases[] = {
      {"hq legacy", {u"hq"}, SaveEncoding::Legacy, "hq\r\n"},
      {"hq utf-8", {u"hq"}, SaveEncoding::Utf8WithMark, "\xEF\xBB\xBFhq\r\n"},
      {"no lines legacy", {}, SaveEncoding::Legacy, ""},
      {"no lines utf-8", {}, SaveEncoding::Utf8WithMark, "\xEF\xBB\xBF"},
      {"empty lines", {u"a", u"", u""}, SaveEncoding::Legacy, "a\r\n\r\n\r\n"},
      {"line ending in a quote", {u"h# \"", u"x"}, SaveEncoding::Legacy, "h# \"\r\nx\r\n"},
      {"utf-8 text",
       {U16("線色"), U16("ｱｲ")},
       SaveEncoding::Utf8WithMark,
       "\xEF\xBB\xBF\xE7\xB7\x9A\xE8\x89\xB2\r\n\xEF\xBD\xB1\xEF\xBD\xB2\r\n"},
      {"utf-8 pair",
       {u"\U0001F600"},
       SaveEncoding::Utf8WithMark,
       "\xEF\xBB\xBF\xF0\x9F\x98\x80\r\n"},
      {"utf-8 lone surrogates",
       {std::u16string(u"a\xD800"
                       u"b\xDC00")},
       SaveEncoding::Utf8WithMark,
       "\xEF\xBB\xBF"
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD\r\n"},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeLines(c.lines.data(), c.lines.size(), c.encoding), c.bytes);
  }
}

TEST(EncodeLines, LegacyCodePage932) {
  if (!LegacyIs932()) GTEST_SKIP() << "the legacy code page is not 932";
  const EncodeCase cases[] = {
      {"double-byte and katakana",
       {U16("線色"), U16("ｱｲ")},
       SaveEncoding::Legacy,
       "\x90\xFC\x90\x46\r\n\xB1\xB2\r\n"},
      {"trail bytes in the ASCII range",
       {U16("表ソ図")},
       SaveEncoding::Legacy,
       "\x95\x5C\x83\x5C\x90\x7D\r\n"},
      {"mixed",
       {U16("lyn 2 \"ＭＳ ゴシック\"")},
       SaveEncoding::Legacy,
       "lyn 2 \"\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E\"\r\n"},
      {"not in the code page", {U16("aé😀b")}, SaveEncoding::Legacy, "a??b\r\n"},
      {"lone high surrogate", {std::u16string(u"\xD800x")}, SaveEncoding::Legacy, "?x\r\n"},
      {"lone low surrogate", {std::u16string(u"x\xDC00")}, SaveEncoding::Legacy, "x?\r\n"},
      {"high surrogate at the end",
       {std::u16string(u"\x7DDA\xD800")},
       SaveEncoding::Legacy,
       "\x90\xFC?\r\n"},
      {"two high surrogates then a pair",
       {std::u16string(u"\xD800\xD83D\xDE00")},
       SaveEncoding::Legacy,
       "??\r\n"},
  };
  for (const EncodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EncodeLines(c.lines.data(), c.lines.size(), c.encoding), c.bytes);
  }
}

TEST(EncodeLines, SampleTextRoundTrips) {
  const std::vector<std::u16string>& lines = SampleLines();
  const std::string utf8 = EncodeLines(lines.data(), lines.size(), SaveEncoding::Utf8WithMark);
  EXPECT_EQ(utf8, ReadBytes(kData / "sample_utf8.txt"));
  ExpectSample(DecodeText(utf8));
  if (LegacyIs932()) {
    const std::string legacy = EncodeLines(lines.data(), lines.size(), SaveEncoding::Legacy);
    EXPECT_EQ(legacy, ReadBytes(kData / "sample_cp932.txt"));
    ExpectSample(DecodeText(legacy));
  }
}

class SaveLinesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test_support::ScratchPath(
        std::string("textfile_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    platform::SetWriteFaultHook({});
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

TEST_F(SaveLinesTest, WritesTheEncodedLines) {
  const std::vector<std::u16string>& lines = SampleLines();
  const std::filesystem::path path = dir_ / "JWC_TEMP.TXT";
  ASSERT_TRUE(platform::SaveLines(path.u16string(), lines.data(), lines.size(),
                                  SaveEncoding::Utf8WithMark));
  EXPECT_EQ(ReadBytes(path), ReadBytes(kData / "sample_utf8.txt"));
  const std::optional<std::vector<std::u16string>> loaded = platform::LoadLines(path.u16string());
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(*loaded, lines);
}

TEST_F(SaveLinesTest, FailureKeepsTheOldFile) {
  const std::filesystem::path path = dir_ / "JWC_TEMP.TXT";
  { std::ofstream(path, std::ios::binary) << "old"; }
  platform::SetWriteFaultHook(
      [](platform::WriteStep step) { return step == platform::WriteStep::Write; });
  const std::u16string line = u"hq";
  EXPECT_FALSE(platform::SaveLines(path.u16string(), &line, 1, SaveEncoding::Legacy));
  EXPECT_EQ(ReadBytes(path), "old");
}

TEST_F(SaveLinesTest, AnUnchangedFileIsNotWrittenAgain) {
  const std::filesystem::path path = dir_ / "k715.dat";
  const std::vector<std::u16string> lines{u"50", u"50", u"\u7DDA"};
  int steps = 0;
  platform::SetWriteFaultHook([&steps](platform::WriteStep) {
    ++steps;
    return false;
  });
  // Missing, then the same lines, then other lines, then the same again in the other encoding.
  ASSERT_TRUE(platform::SaveLinesIfChanged(path.u16string(), lines.data(), lines.size(),
                                           SaveEncoding::Utf8WithMark));
  EXPECT_GT(steps, 0);
  const std::string written = ReadBytes(path);
  EXPECT_EQ(written, EncodeLines(lines.data(), lines.size(), SaveEncoding::Utf8WithMark));
  steps = 0;
  ASSERT_TRUE(platform::SaveLinesIfChanged(path.u16string(), lines.data(), lines.size(),
                                           SaveEncoding::Utf8WithMark));
  EXPECT_EQ(steps, 0);
  const std::vector<std::u16string> other{u"50", u"51", u"\u7DDA"};
  ASSERT_TRUE(platform::SaveLinesIfChanged(path.u16string(), other.data(), other.size(),
                                           SaveEncoding::Utf8WithMark));
  EXPECT_GT(steps, 0);
  EXPECT_EQ(ReadBytes(path), EncodeLines(other.data(), other.size(), SaveEncoding::Utf8WithMark));
  // A changed file whose write fails keeps the old one and says so.
  platform::SetWriteFaultHook(
      [](platform::WriteStep step) { return step == platform::WriteStep::Write; });
  EXPECT_FALSE(platform::SaveLinesIfChanged(path.u16string(), lines.data(), lines.size(),
                                            SaveEncoding::Utf8WithMark));
  EXPECT_EQ(ReadBytes(path), EncodeLines(other.data(), other.size(), SaveEncoding::Utf8WithMark));
}

// With the file's bytes known to the caller, the file is not looked at: what is known decides
// whether it is written, whatever the file holds.
TEST_F(SaveLinesTest, KnownBytesDecideWithoutALookAtTheFile) {
  const std::filesystem::path path = dir_ / "k715.dat";
  const std::vector<std::u16string> lines{u"50", u"50", u"\u7DDA"};
  const std::string encoded = EncodeLines(lines.data(), lines.size(), SaveEncoding::Utf8WithMark);
  struct Case {
    const char* name;
    std::optional<std::string> known;
    bool written;
  };
  const Case cases[] = {
      {"known to hold these bytes", encoded, false},
      {"known to hold other bytes",
       std::string("\xEF\xBB\xBF"
                   "50\r\n"),
       true},
      {"known to hold the lines with other line ends",
       std::string("\xEF\xBB\xBF"
                   "50\n50\n\xE7\xB7\x9A\n"),
       true},
      {"known to be missing", std::nullopt, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test_support::WriteBytes(path, "what the file holds");
    int steps = 0;
    platform::SetWriteFaultHook([&steps](platform::WriteStep) {
      ++steps;
      return false;
    });
    ASSERT_TRUE(platform::SaveLinesIfChanged(path.u16string(), lines.data(), lines.size(),
                                             SaveEncoding::Utf8WithMark, c.known));
    platform::SetWriteFaultHook(nullptr);
    EXPECT_EQ(steps > 0, c.written);
    EXPECT_EQ(ReadBytes(path), c.written ? encoded : "what the file holds");
  }
}

// Lines held as ASCII bytes or as UTF-16 are written as the same lines held as strings.
TEST_F(SaveLinesTest, LinesOfASourceAsBytesOrUtf16) {
  struct Held {
    std::string ascii;
    std::u16string wide;
    bool isWide;
  };
  const std::vector<Held> held = {{"0 0 100.5 -2", u"", false},
                                  {"", u"", false},
                                  {"", u"ch 0 0 1 0 \"\u6587\u5B57\"", true},
                                  {"", u"", true},
                                  {"\t~\x7F", u"", false}};
  class Source final : public platform::LineSource {
   public:
    explicit Source(const std::vector<Held>& lines) : lines_(lines) {}
    std::size_t Count() const override { return lines_.size(); }
    platform::SourceLine Line(std::size_t i) const override {
      platform::SourceLine line;
      if (lines_[i].isWide) {
        line.wide = lines_[i].wide.data();
        line.count = lines_[i].wide.size();
      } else {
        line.ascii = lines_[i].ascii.empty() ? nullptr : lines_[i].ascii.data();
        line.count = lines_[i].ascii.size();
      }
      return line;
    }

   private:
    const std::vector<Held>& lines_;
  };
  std::vector<std::u16string> strings;
  for (const Held& h : held) strings.push_back(h.isWide ? h.wide : U16(h.ascii));
  const std::filesystem::path path = dir_ / "JWC_TEMP.TXT";
  for (const SaveEncoding encoding : {SaveEncoding::Legacy, SaveEncoding::Utf8WithMark}) {
    SCOPED_TRACE(static_cast<int>(encoding));
    ASSERT_TRUE(platform::SaveLines(path.u16string(), Source(held), encoding));
    EXPECT_EQ(ReadBytes(path), EncodeLines(strings.data(), strings.size(), encoding));
  }
}

// A large file is encoded and written a piece at a time: the bytes are those of the whole
// encoding, in both encodings and with or without the flush, and a write failing after the first
// pieces still keeps the old file and leaves no temporary one.
TEST_F(SaveLinesTest, LargeFilesAreWrittenInPieces) {
  std::vector<std::u16string> lines;
  for (int i = 0; i < 60000; ++i) {
    lines.push_back(i % 7 == 0
                        ? u"ch 0 0 1 0 \"\u6587\u5B57" + U16(std::to_string(i)) + u"\xA9\U0001F600"
                        : u"-8554.8 " + U16(std::to_string(i)) + u" 12.25 -0.5");
  }
  lines.push_back(u"");
  const std::filesystem::path path = dir_ / "JWC_TEMP.TXT";
  struct Case {
    SaveEncoding encoding;
    platform::Durability durability;
  };
  const Case cases[] = {{SaveEncoding::Legacy, platform::Durability::ProcessSafe},
                        {SaveEncoding::Legacy, platform::Durability::Flushed},
                        {SaveEncoding::Utf8WithMark, platform::Durability::ProcessSafe}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.encoding));
    const std::string whole = EncodeLines(lines.data(), lines.size(), c.encoding);
    ASSERT_GT(whole.size(), 1000000u);
    int writes = 0;
    platform::SetWriteFaultHook([&writes](platform::WriteStep step) {
      writes += step == platform::WriteStep::Write;
      return false;
    });
    ASSERT_TRUE(platform::SaveLines(path.u16string(), lines.data(), lines.size(), c.encoding,
                                    c.durability));
    EXPECT_GT(writes, 1);
    EXPECT_TRUE(ReadBytes(path) == whole);

    { std::ofstream(path, std::ios::binary) << "old"; }
    int write = 0;
    platform::SetWriteFaultHook([&write](platform::WriteStep step) {
      return step == platform::WriteStep::Write && ++write == 3;
    });
    EXPECT_FALSE(platform::SaveLines(path.u16string(), lines.data(), lines.size(), c.encoding,
                                     c.durability));
    platform::SetWriteFaultHook({});
    EXPECT_EQ(ReadBytes(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                            std::filesystem::directory_iterator()),
              1);
  }
}

}  // namespace
