/*
 * Builds the synthetic temp files line by line in memory from a single random stream and hands
 * them to the platform's saving code. Each generator seeds a Writer, lets Header write the fixed
 * opening part, adds entity lines if it needs them, and moves the finished lines out. Output
 * depends on the order of the random draws, so adding, removing or swapping a draw changes
 * everything after it for the same seed. The benchmarks reuse files already in their data folder,
 * so a kept folder still holds the old content after such a change.
 */
#include "bench/TempFileGenerator.h"

#include <array>
#include <filesystem>
#include <random>
#include <string_view>

#include "platform/TextFile.h"

namespace bench {
namespace {

// Words of a Japanese floor plan, every one of them in code page 932.
constexpr std::array<std::u16string_view, 24> kWords = {
    u"平面図", u"立面図", u"断面図",     u"寸法",     u"階段", u"玄関",   u"洋室",   u"和室",
    u"ＬＤＫ", u"浴室",   u"便所",       u"収納",     u"廊下", u"外壁",   u"通り芯", u"柱",
    u"梁",     u"開口部", u"バルコニー", u"キッチン", u"設備", u"換気扇", u"照明",   u"床下"};

// Repeats act as weights for a uniform draw: "ch" fills five of the eight places, the others one
// each.
constexpr std::array<std::u16string_view, 8> kTextKeys = {u"ch", u"ch", u"ch", u"ch",
                                                          u"cv", u"cs", u"cr", u"ch"};

// Holds the random stream, the line being built and the finished lines. The appending methods
// return the Writer so that calls chain, and text reaches lines only through End, so every chain
// that completes a line must finish with it.
class Writer {
 public:
  explicit Writer(std::uint64_t seed) : rng_(seed) {}

  std::vector<std::u16string> lines;

  // A number from 0 to n - 1.
  std::uint64_t Pick(std::uint64_t n) { return rng_() % n; }

  // Appends ASCII text to the line being built.
  Writer& Put(std::string_view ascii) {
    for (const char c : ascii) line_.push_back(static_cast<char16_t>(c));
    return *this;
  }
  Writer& Put(std::u16string_view text) {
    line_.append(text);
    return *this;
  }
  Writer& Int(long long v) {
    if (v < 0) {
      line_.push_back(u'-');
      v = -v;
    }
    char digits[24];
    int n = 0;
    // The digits come out lowest first and are copied in reverse. The body runs once even for 0,
    // which therefore gives "0".
    do {
      digits[n++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0);
    while (n > 0) line_.push_back(static_cast<char16_t>(digits[--n]));
    return *this;
  }
  Writer& Hex(int v) {
    line_.push_back(static_cast<char16_t>("0123456789ABCDEF"[v & 15]));
    return *this;
  }
  // A value given in ten-thousandths, written as the host writes it: at most four decimals, no
  // trailing zeros ("1234.5678", "-12.5", "300").
  Writer& Fixed4(long long tenThousandths) {
    // The sign is written here because the whole part may be 0 and would lose it: -5000 gives
    // "-0.5".
    if (tenThousandths < 0) {
      line_.push_back(u'-');
      tenThousandths = -tenThousandths;
    }
    Int(tenThousandths / 10000);
    long long frac = tenThousandths % 10000;
    if (frac != 0) {
      int places = 4;
      // Each zero dropped also lowers the number of places, so zeros right after the point
      // survive: 500 shrinks to 5 with two places and is written ".05".
      while (frac % 10 == 0) {
        frac /= 10;
        --places;
      }
      line_.push_back(u'.');
      char digits[4];
      for (int i = places - 1; i >= 0; --i, frac /= 10)
        digits[i] = static_cast<char>('0' + frac % 10);
      for (int i = 0; i < places; ++i) line_.push_back(static_cast<char16_t>(digits[i]));
    }
    return *this;
  }
  // A coordinate of the sheet, -20000 to 20000 in ten-thousandths; one in four is whole.
  Writer& Coord() {
    long long v = static_cast<long long>(Pick(400000001)) - 200000000;
    // The remainder keeps the sign of v, so this cuts toward zero: -125000 becomes -120000,
    // written "-12".
    if (Pick(4) == 0) v -= v % 10000;
    return Fixed4(v);
  }
  Writer& Blank() {
    line_.push_back(u' ');
    return *this;
  }
  // A blank goes before each number, so a line that starts with a number calls Coord first and
  // then Coords(3) for the other three.
  Writer& Coords(int n) {
    for (int i = 0; i < n; ++i) Blank().Coord();
    return *this;
  }
  Writer& Word() { return Put(kWords[Pick(kWords.size())]); }

  void End() {
    lines.push_back(std::move(line_));
    // A moved-from string has an unspecified value, so it is cleared before the next line starts.
    line_.clear();
  }
  std::size_t Count() const { return lines.size(); }

 private:
  std::mt19937_64 rng_;
  std::u16string line_;
};

// Writes 561 lines plus one per point: 9 at the top, 34 for each of the 16 groups (2 of its own
// and 2 for each of 16 layers), and 8 at the end.
void Header(Writer& w, int points) {
  w.Put("file=").Put(u"C:\\jww\\物件 2024\\").Word().Put("_1F.jww").End();
  w.Put("hk 0").End();
  w.Put("hs");
  for (int g = 0; g < 16; ++g) w.Put(g < 8 ? " 100" : " 50");
  w.End();
  w.Put("hzs 841 594").End();
  w.Put("hcw 2 2.5 3 3.5 4 5 6 7 8 10").End();
  w.Put("hch 2 2.5 3 3.5 4 5 6 7 8 10").End();
  w.Put("hcd 0 0 0.5 0.5 0.5 1 1 1 1 1.5").End();
  w.Put("hcc 1 1 2 2 3 3 4 5 6 7").End();
  w.Put("hn 0 0 841 594").End();
  for (int g = 0; g < 16; ++g) {
    w.Put("lg").Hex(g).Put(g == 0 ? " 2" : " 1").End();
    w.Put("lgn ").Int(g + 1).Put(u"階 ").Word().End();
    for (int l = 0; l < 16; ++l) {
      w.Put("ly").Hex(l).Put(l == 0 && g == 0 ? " 2" : " 1").End();
      w.Put("lyn ").Word().Put(" ").Int(l).End();
    }
  }
  constexpr std::array<std::string_view, 5> kMarks = {"", "", "-", "ln", "ci"};
  for (int p = 1; p <= points; ++p) {
    w.Put("hp").Int(p).Put(kMarks[w.Pick(kMarks.size())]).Coords(2).End();
  }
  w.Put("lg0").End();
  w.Put("ly0").End();
  w.Put("lc1").End();
  w.Put("lt1").End();
  w.Put("lw0").End();
  w.Put("cn1").End();
  w.Put("cc0").End();
  w.Put(u"cn\"$ＭＳ ゴシック").End();
}

// One entity of the selection, with the attribute lines a real file carries before some of them.
void Entity(Writer& w, std::size_t room) {
  // The limits below are cumulative thousandths, so a kind's share is the gap to the limit before
  // it: texts run from 720 to 789, or 7%. Changing one limit also changes the share of the next
  // kind.
  const std::uint64_t r = w.Pick(1000);
  if (r < 660) {  // plain line
    w.Coord().Coords(3).End();
  } else if (r < 720) {  // attribute change between entities
    switch (w.Pick(9)) {
      case 0:
        w.Put("lc").Int(1 + static_cast<long long>(w.Pick(9))).End();
        break;
      case 1:
        w.Put("lt").Int(1 + static_cast<long long>(w.Pick(9))).End();
        break;
      case 2:
        w.Put("lw").Int(static_cast<long long>(w.Pick(4)) * 10).End();
        break;
      case 3:
        w.Put("ly").Hex(static_cast<int>(w.Pick(16))).End();
        break;
      case 4:
        w.Put("lg").Hex(static_cast<int>(w.Pick(16))).End();
        break;
      case 5:
        w.Put("z").Int(1 + static_cast<long long>(w.Pick(5))).End();
        break;
      case 6:
        w.Put("hhp").Int(1 + static_cast<long long>(w.Pick(99))).End();
        break;
      case 7:
        w.Put("cc").Int(static_cast<long long>(w.Pick(9))).End();
        break;
      default:
        w.Put("cn").Int(1 + static_cast<long long>(w.Pick(10))).End();
        break;
    }
  } else if (r < 790) {  // text, now and then in a free size
    if (w.Pick(8) == 0) w.Put("cn0 3.5 3.5 0.5 ").Int(1 + static_cast<long long>(w.Pick(9))).End();
    // The size line above may already have used the only line left. If it was not written, nothing
    // is added and the caller's loop simply draws again.
    if (room < 2) return;
    w.Put(kTextKeys[w.Pick(kTextKeys.size())]).Coords(2);
    w.Blank().Fixed4(10000 * static_cast<long long>(1 + w.Pick(5))).Put(" 0 \"");
    // Several draws share one chain here. Since C++17 the calls to the left are evaluated before
    // the arguments further right, which keeps the order of draws the same for every compiler.
    w.Word().Put(" ").Int(1 + static_cast<long long>(w.Pick(9))).Put("F ").Word();
    w.Int(static_cast<long long>(w.Pick(1000))).End();
  } else if (r < 820) {  // circle
    // The radius runs from 1 to 5000.9999, so it is never zero.
    w.Put("ci").Coords(2).Blank().Fixed4(10000 + static_cast<long long>(w.Pick(50000000))).End();
  } else if (r < 850) {  // arc: centre, radius, start and end angle, flattening, tilt
    w.Put("ci").Coords(2).Blank().Fixed4(10000 + static_cast<long long>(w.Pick(50000000)));
    w.Blank().Fixed4(static_cast<long long>(w.Pick(3600000)));
    w.Blank().Fixed4(static_cast<long long>(w.Pick(3600000)));
    w.Put(w.Pick(4) == 0 ? " 0.5 " : " 1 ").Fixed4(static_cast<long long>(w.Pick(900000))).End();
  } else if (r < 875) {  // solid of 2, 3 or 4 points, some in an RGB colour
    // The draw covers all 24-bit values, 0 to 16777215.
    if (w.Pick(4) == 0) w.Put("lc10 ").Int(static_cast<long long>(w.Pick(16777216))).End();
    if (room < 2) return;
    const int points = 2 + static_cast<int>(w.Pick(3));
    w.Put("sl").Coords(2 * points).End();
  } else if (r < 885) {  // circular solid, with or without an inner radius
    w.Put(w.Pick(2) == 0 ? "sc" : "so")
        .Coords(2)
        .Blank()
        .Fixed4(10000 + static_cast<long long>(w.Pick(5000000)));
    w.Put(" 1 0 0 360 ").Int(static_cast<long long>(w.Pick(2))).End();
  } else if (r < 900) {  // point
    w.Put("pt").Coords(2).End();
  } else if (r < 910) {  // mark, after its colour
    w.Put("pn").Int(1 + static_cast<long long>(w.Pick(9))).End();
    if (room < 2) return;
    w.Put("pt").Coords(2).Put(" 1 0 ").Int(1 + static_cast<long long>(w.Pick(4))).End();
  } else if (r < 950) {  // dimension: msg, its line, its text
    // Too little room for the whole group of three gives one plain line instead, so a dimension is
    // never cut off at the end of the file.
    if (room < 3) return w.Coord().Coords(3).End();
    w.Put("msg").End();
    w.Coord().Coords(3).End();
    w.Put("cs").Coords(2).Put(" 3.5 0 \"").Fixed4(static_cast<long long>(w.Pick(100000000))).End();
  } else {  // polyline of 3 to 12 lines
    const std::size_t members = 3 + w.Pick(10);
    // The two extra lines are "pl" and "#". With 10 members, 12 lines must be left, otherwise a
    // single plain line is written.
    if (room < members + 2) return w.Coord().Coords(3).End();
    w.Put("pl").End();
    for (std::size_t i = 0; i < members; ++i) w.Coord().Coords(3).End();
    w.Put("#").End();
  }
}

}  // namespace

std::vector<std::u16string> GenerateSelection(std::size_t lines, std::uint64_t seed) {
  Writer w(seed);
  w.lines.reserve(lines);
  // With 99 points the header alone is 660 lines, so a smaller request still returns 660. Beyond
  // that, Entity never writes more than the room passed to it, which makes the loop end on exactly
  // the requested count.
  Header(w, 99);
  while (w.Count() < lines) Entity(w, lines - w.Count());
  // A member of a local object is not moved implicitly on return, so without std::move the whole
  // vector would be copied.
  return std::move(w.lines);
}

// The result has 563 header lines, perCurve + 2 for each curve and one for each colour change, so
// its length varies with the seed. A perCurve of 0 gives an empty "pl", "#" pair.
std::vector<std::u16string> GeneratePolylines(int curves, int perCurve, std::uint64_t seed) {
  Writer w(seed);
  Header(w, 2);
  for (int c = 0; c < curves; ++c) {
    if (w.Pick(10) == 0) w.Put("lc").Int(1 + static_cast<long long>(w.Pick(9))).End();
    w.Put("pl").End();
    for (int i = 0; i < perCurve; ++i) w.Coord().Coords(3).End();
    w.Put("#").End();
  }
  return std::move(w.lines);
}

std::vector<std::u16string> GeneratePoints(int points, std::uint64_t seed) {
  Writer w(seed);
  // Counts outside the range are clamped, not rejected: 0 gives 1 point and 150 gives 99.
  Header(w, points < 1 ? 1 : (points > 99 ? 99 : points));
  return std::move(w.lines);
}

bool WriteTempFile(const std::string& path, const std::vector<std::u16string>& lines,
                   FileEncoding encoding) {
  // Passes on the result of SaveLines. Any encoding other than Cp932 is saved as UTF-8 with a
  // mark, so a new FileEncoding value needs its own case here.
  return platform::SaveLines(std::filesystem::path(path).u16string(), lines.data(), lines.size(),
                             encoding == FileEncoding::Cp932
                                 ? platform::SaveEncoding::Legacy
                                 : platform::SaveEncoding::Utf8WithMark);
}

}  // namespace bench
