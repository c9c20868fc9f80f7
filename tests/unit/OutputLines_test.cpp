// The array of buffered lines behind t_Mem: every kind of line reads back as it was given, in the
// form it is held in; replacing, growing, copying, moving and emptying.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "TJGdata/OutputLines.h"

namespace JwwGaibu {
namespace {

using Lines = std::vector<std::u16string>;

Lines All(const TOutputLines& lines) {
  return Lines(lines.begin(), lines.end());
}

// Lines of every kind: empty, ASCII up to 0x7F and the control codes, the first code units above
// ASCII, Japanese, a lone surrogate, a NUL within the line; and of the lengths at which a line's
// length takes another byte to hold (64 and 8192 code units), in both forms.
const Lines& Kinds() {
  static const Lines kinds = [] {
    Lines k = {u"",
               u"0 0 100.5 -2",
               u"\t\x01 tab and DEL \x7F",
               u"\x80",
               u"caf\xE9",
               u"ch 0 0 1 0 \"日本語\"",
               std::u16string(1, u'\xD800'),
               std::u16string(u"a\0b", 3)};
    for (const std::size_t n : {63, 64, 8191, 8192}) {
      k.push_back(std::u16string(n, u'5'));
      k.push_back(u"行" + std::u16string(n - 1, u'5'));
    }
    return k;
  }();
  return kinds;
}

TEST(OutputLines, EveryKindOfLineReadsBackAsGiven) {
  TOutputLines lines;
  lines.resize(Kinds().size());
  for (std::size_t i = 0; i < Kinds().size(); ++i) lines[i] = Kinds()[i];
  ASSERT_EQ(lines.size(), Kinds().size());
  EXPECT_EQ(All(lines), Kinds());
  for (std::size_t i = 0; i < Kinds().size(); ++i) {
    SCOPED_TRACE(i);
    const std::u16string& want = Kinds()[i];
    EXPECT_EQ(lines.Line(i), want);
    EXPECT_EQ(lines[i].size(), want.size());
    // ASCII lines are held as bytes, the others as UTF-16; either form is the whole line.
    const TOutputLines::View v = lines.Text(i);
    EXPECT_EQ(v.count, want.size());
    bool ascii = true;
    for (const char16_t c : want) ascii = ascii && c < 0x80;
    if (ascii) {
      EXPECT_EQ(v.wide, nullptr);
      if (!want.empty()) {
        EXPECT_EQ(std::u16string(v.ascii, v.ascii + v.count), want);
      }
    } else {
      ASSERT_NE(v.wide, nullptr);
      EXPECT_EQ(std::u16string(v.wide, v.count), want);
    }
  }
}

TEST(OutputLines, ReplacingAnEntryLeavesTheOthers) {
  TOutputLines lines;
  lines.resize(3);
  lines[0] = u"first";
  lines[1] = u"second 二";
  lines[2] = u"third";
  struct Case {
    std::size_t at;
    std::u16string with;
  };
  const Case cases[] = {{1, u"x"},
                        {1, u"a much longer line than the one before it, 長い"},
                        {0, u""},
                        {2, u"第三"},
                        {2, u"3"}};
  Lines want = {u"first", u"second 二", u"third"};
  for (const Case& c : cases) {
    lines[c.at] = c.with;
    want[c.at] = c.with;
    EXPECT_EQ(All(lines), want);
  }
  // An entry given its own text, and one entry given another's.
  const TOutputLines::View own = lines.Text(1);
  lines.Replace(1, std::u16string_view(own.wide, own.count));
  lines[0] = lines[1];
  want[0] = want[1];
  EXPECT_EQ(All(lines), want);
}

TEST(OutputLines, ManyLinesAcrossBlocksAndLinesLargerThanABlock) {
  TOutputLines lines;
  Lines want;
  const std::u16string huge(3u << 20, u'7');  // larger than the largest block
  const std::u16string hugeWide = u"行" + std::u16string(1u << 20, u'9');
  for (int i = 0; i < 100000; ++i) {
    if (i == 5)
      want.push_back(huge);
    else if (i == 50000)
      want.push_back(hugeWide);
    else if (i % 9 == 0)
      want.push_back(u"ch 0 0 1 0 \"文字" + std::u16string(i % 40, u'x') + u"\"");
    else
      want.push_back(u"-8554.8 12.25 " + std::u16string(i % 60, u'5'));
  }
  lines.resize(want.size());
  for (std::size_t i = 0; i < want.size(); ++i) lines[i] = want[i];
  EXPECT_TRUE(All(lines) == want);
  // Growing keeps what is held; the new entries are empty.
  lines.resize(want.size() + 999);
  EXPECT_EQ(lines.Line(want.size() - 1), want.back());
  EXPECT_EQ(lines.Line(want.size() + 998), u"");
  EXPECT_GE(lines.capacity(), lines.size());
}

TEST(OutputLines, CopiesAreOfTheirOwnAndMovesTakeEverything) {
  TOutputLines lines;
  lines.resize(Kinds().size());
  for (std::size_t i = 0; i < Kinds().size(); ++i) lines[i] = Kinds()[i];

  TOutputLines copy(lines);
  EXPECT_EQ(All(copy), Kinds());
  lines[1] = u"changed";
  EXPECT_EQ(All(copy), Kinds());
  copy = lines;
  EXPECT_EQ(copy.Line(1), u"changed");
  const TOutputLines& same = copy;
  copy = same;  // assignment to itself keeps the lines
  EXPECT_EQ(copy.Line(1), u"changed");

  TOutputLines moved(std::move(copy));
  EXPECT_EQ(moved.Line(1), u"changed");
  EXPECT_EQ(copy.size(), 0u);  // NOLINT: a moved-from array is empty
  copy.resize(1);              // and usable
  copy[0] = u"again";
  EXPECT_EQ(copy.Line(0), u"again");
  moved = std::move(copy);
  EXPECT_EQ(All(moved), Lines({u"again"}));
}

TEST(OutputLines, ClearEmptiesAndReleaseFreesTheRoom) {
  TOutputLines lines;
  lines.resize(2000);
  for (std::size_t i = 0; i < lines.size(); ++i) lines[i] = u"line";
  lines.clear();
  EXPECT_EQ(lines.size(), 0u);
  EXPECT_GE(lines.capacity(), 2000u);
  lines.resize(1);
  lines[0] = u"after clear";
  EXPECT_EQ(All(lines), Lines({u"after clear"}));
  lines.Release();
  EXPECT_EQ(lines.size(), 0u);
  EXPECT_EQ(lines.capacity(), 0u);
}

}  // namespace
}  // namespace JwwGaibu
