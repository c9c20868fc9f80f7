/*
 * Turns a loaded model into forms that fuzz targets can check and compare, and gives them a file
 * on disk to load from. CheckModel tests the tables first and then the index that ties the record
 * arrays together, sending each broken rule to Require. Entities walks the records in index order
 * and lets overload resolution pick the Describe that flattens each one. The comparisons of
 * entities work on these flat copies, so a new record field counts in them only once its Describe
 * copies it.
 */
#include "fuzz/FuzzSupport.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <system_error>

#include "TJGdata/EntityKinds.h"

namespace fuzz_support {

using namespace JwwGaibu;

void Require(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

ScratchFile::ScratchFile(std::string_view tag) {
  std::random_device seed;
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() /
      ("k715_fuzz_" + std::string(tag) + "_" + std::to_string(seed()) + std::to_string(seed()));
  // The same path is kept in two forms: native_ for the streams and the removal here, path_ for
  // callers of Path(). No file exists yet at this point; Write creates it.
  native_ = path.string();
  path_ = path.u16string();
}

ScratchFile::~ScratchFile() {
  Remove();
}

void ScratchFile::Write(std::string_view bytes) const {
  std::ofstream out(native_, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failed open ends here too, because writing to a stream that did not open leaves it in its
  // failed state.
  Require(static_cast<bool>(out), "writing the scratch file");
}

std::string ScratchFile::Read() const {
  // If the open fails, the iterators meet at once and the result is empty, so a caller cannot tell
  // a missing file from an empty one.
  std::ifstream in(native_, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void ScratchFile::Remove() const {
  // The error_code overload does not throw on a file system error, which matters because the
  // destructor calls this. Removing a file that is already gone is no error, so an earlier Remove
  // does no harm.
  std::error_code ignored;
  std::filesystem::remove(native_, ignored);
}

namespace {

// A count of valid records and the array that holds them, grown in blocks of 1000.
template <class T>
void CheckArray(int count, const std::vector<T>& arr, const char* what) {
  // The sign is tested before the cast, since -1 would become a huge std::size_t.
  Require(count >= 0, what);
  const std::size_t n = static_cast<std::size_t>(count);
  Require(arr.size() >= n, what);
  // The size must be the count rounded up to whole blocks: 0 gives 0, 1 and 1000 give 1000, 1001
  // gives 2000. An array with a spare block fails.
  Require(arr.size() == (n + 999) / 1000 * 1000, what);
}

// Appends, so that a caller's own numbers stay in front. The newline keeps the two strings apart:
// "ab" with "c" must not equal "a" with "bc".
void AddText(Entity& e, const TJwwEntText& t) {
  e.ints.insert(e.ints.end(), {t.no, t.cc, t.cn});
  e.geometry.insert(e.geometry.end(), {t.x1, t.y1, t.x2, t.y2});
  e.other.insert(e.other.end(), {t.mw, t.mh, t.md});
  e.text += t.fo;
  e.text += u'\n';
  e.text += t.st;
}

template <class T>
void AddCircular(Entity& e, const T& s) {
  e.geometry.insert(e.geometry.end(), {s.cx, s.cy, s.cr, s.he, s.ka, s.sa, s.da});
}

// b is a written and read back: 15 significant digits keep the relative error within 5e-15, and
// a value that rounds beyond the largest double reads back as 0.
bool CloseAfterWriting(double a, double b) {
  // The largest double, 1.7976931348623157e308, becomes 1.79769313486232e308 at 15 digits, which
  // is out of range. Below this threshold the rounding goes down and stays in range.
  if (std::fabs(a) >= 1.797693134862315e308 && b == 0) return true;
  // For values near 100 the tolerance is about 1e-12. The added 1e-300 covers numbers so small
  // that a relative bound is too strict. A NaN on either side makes the comparison false.
  return std::fabs(a - b) <= 1e-14 * std::fmax(std::fabs(a), std::fabs(b)) + 1e-300;
}

}  // namespace

void CheckModel(const TJGdata& g) {
  Require(g.IPoints.size() == 100, "IPoints has 100 entries");
  Require(!g.IPoints[0].flg, "IPoints[0] is never filled");
  Require(g.IPointN >= 0, "IPointN");
  for (const TJwwIndPoint& p : g.IPoints) Require(p.sta >= 0 && p.sta <= 4, "point mark 0 to 4");
  Require(g.LGrpStat.size() == 16 && g.LGrpName.size() == 16, "layer-group tables");
  Require(g.LayStat.size() == 256 && g.LayName.size() == 256, "layer tables");
  Require(g.CurLGrp >= 0 && g.CurLGrp <= 15 && g.CurLay >= 0 && g.CurLay <= 15,
          "current group and layer are hexadecimal digits");

  // Each kind carries member pointers to its count and its array, so one generic lambda serves
  // arrays of different record types.
  ForEachKind([&g](auto kind) { CheckArray(g.*kind.kCount, g.*kind.kArray, "a kind's array"); });
  CheckArray(g.EntN, g.EntNo, "EntNo");

  // The index lists every record once, each kind's records in order.
  int total = 0;
  // Holds the position expected next for each kind, indexed by the kind itself; slot 0 stays
  // unused. Index entries of kinds 1, 4, 1 must carry positions 0, 0, 1.
  std::vector<int> next(16, 0);
  ForEachKind([&](auto kind) { total += g.*kind.kCount; });
  Require(total == g.EntN, "EntN is the sum of the counts");
  for (int i = 0; i < g.EntN; ++i) {
    const TJwwEntNo e = g.EntNo[static_cast<std::size_t>(i)];
    // This must come before the next check, which uses yn as a subscript.
    Require(e.yn >= 1 && e.yn <= kEntityKinds, "index kind 1 to 15");
    Require(e.no == next[static_cast<std::size_t>(e.yn)]++, "index positions in order");
  }
}

namespace {

// The attributes each kind sends: group, layer and "z" bits always, then per kind.
void Common(Entity& e, const TJwwEntAttr& a) {
  e.ints.insert(e.ints.end(), {a.LGrp, a.Lay, a.Attr});
}
void LineLike(Entity& e, const TJwwEntAttr& a) {
  Common(e, a);
  e.ints.insert(e.ints.end(), {a.Col, a.Ltp, a.Wid});
}
// A solid: its colour, its RGB value only in colour 10, its width where it has one (the
// two-point solid and "se").
template <class S>
void Solid(Entity& e, const S& s) {
  Common(e, s.att);
  // Decided by e.kind, not by the record type, as kEntSldE has no Describe of its own. The caller
  // must therefore set kind first.
  const bool width = e.kind == kEntSld2 || e.kind == kEntSldE;
  // Zeros stand in for values that are not sent, so leftovers in them make no difference: two
  // solids of colour 3 with Color 5 and 9 both give 3, 0.
  e.ints.insert(e.ints.end(), {s.att.Col, s.att.Col == 10 ? s.Color : 0, width ? s.att.Wid : 0});
}

void Describe(Entity& e, const TJwwEntLine& l) {
  LineLike(e, l.att);
  e.ints.push_back(l.CrvNo);
  e.geometry = {l.x1, l.y1, l.x2, l.y2};
}
void Describe(Entity& e, const TJwwEntCircle& c) {
  LineLike(e, c.att);
  e.geometry = {c.cx, c.cy, c.cr};
}
void Describe(Entity& e, const TJwwEntArc& a) {
  LineLike(e, a.att);
  e.geometry = {a.cx, a.cy, a.cr, a.sa, a.ea, a.he, a.ka};
}
void Describe(Entity& e, const TJwwEntText& t) {
  Common(e, t.att);
  e.ints.push_back(t.att.Col);
  AddText(e, t);
}
void Describe(Entity& e, const TJwwEntPnt& p) {
  Common(e, p.att);
  e.ints.insert(e.ints.end(), {p.att.Col, p.att.Wid});
  e.geometry = {p.px, p.py};
}
void Describe(Entity& e, const TJwwEntMark& m) {
  Common(e, m.att);
  e.ints.insert(e.ints.end(), {m.att.Col, m.att.Wid});
  e.geometry = {m.px, m.py, m.ang};
  // Kept out of geometry, so SameGeometry ignores the magnification while SameEntity compares it.
  e.other = {m.bai};
  e.ints.push_back(m.cod);
}
void Describe(Entity& e, const TJwwEntDim& d) {
  Common(e, d.att);
  e.ints.insert(e.ints.end(), {d.lin.att.Col, d.lin.att.Ltp, d.lin.att.Wid, d.txt.att.Col});
  // Assigned before AddText appends the text's four coordinates; the other way round would erase
  // them.
  e.geometry = {d.lin.x1, d.lin.y1, d.lin.x2, d.lin.y2};
  AddText(e, d.txt);
}
void Describe(Entity& e, const TJwwEntBlk& b) {
  // With ints left empty, blocks compare by kind, point and name alone.
  e.geometry = {b.px, b.py};
  e.text = b.nam;
}
void Describe(Entity& e, const TJwwEntSld2& s) {
  Solid(e, s);
  e.geometry = {s.x1, s.y1, s.x2, s.y2};
}
void Describe(Entity& e, const TJwwEntSld3& s) {
  Solid(e, s);
  e.geometry = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3};
}
void Describe(Entity& e, const TJwwEntSld4& s) {
  Solid(e, s);
  e.geometry = {s.x1, s.y1, s.x2, s.y2, s.x3, s.y3, s.x4, s.y4};
}
void Describe(Entity& e, const TJwwEntSldC& s) {
  Solid(e, s);
  AddCircular(e, s);
  e.ints.push_back(s.fl);
}
void Describe(Entity& e, const TJwwEntSldD& s) {
  Solid(e, s);
  AddCircular(e, s);
  // Follows the seven numbers from AddCircular, as the eighth.
  e.geometry.push_back(s.ri);
}

}  // namespace

std::vector<Entity> Entities(const TJGdata& g) {
  std::vector<Entity> out;
  ForEachEntity(g, [&out](const auto& rec, int yn) {
    Entity e;
    e.kind = yn;
    Describe(e, rec);
    out.push_back(std::move(e));
  });
  return out;
}

// Vector equality uses ==, so 0.0 equals -0.0 and an entity holding a NaN differs even from
// itself.
bool SameEntity(const Entity& a, const Entity& b) {
  return a.kind == b.kind && a.geometry == b.geometry && a.other == b.other && a.ints == b.ints &&
         a.text == b.text;
}

bool SameGeometry(const Entity& a, const Entity& b) {
  // Equal lengths are needed before the loop subscripts both vectors with one index.
  if (a.kind != b.kind || a.geometry.size() != b.geometry.size()) return false;
  for (std::size_t i = 0; i < a.geometry.size(); ++i) {
    // The order of arguments matters: a is the value before writing, and only its overflow to 0 is
    // accepted.
    if (!CloseAfterWriting(a.geometry[i], b.geometry[i])) return false;
  }
  return true;
}

namespace {

// Unlike ==, this tells 0.0 from -0.0 and accepts a NaN with the same bits.
bool SameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

template <class T>
bool SameNumbers(const T& a, const T& b) {
  // Passing both ends makes ranges of different length unequal instead of reading past the shorter
  // one.
  return std::equal(std::begin(a), std::end(a), std::begin(b), std::end(b), SameBits);
}

}  // namespace

bool SameModel(const JwwGaibu::TJGdata& a, const JwwGaibu::TJGdata& b) {
  using JwwGaibu::TJwwEntLine;
  using JwwGaibu::TJwwIndPoint;
  using JwwGaibu::TJwwMojisyu;
  const auto sameKinds = [](const TJwwMojisyu& x, const TJwwMojisyu& y) {
    return SameBits(x.MjsW, y.MjsW) && SameBits(x.MjsH, y.MjsH) && SameBits(x.MjsD, y.MjsD) &&
           x.MjsC == y.MjsC;
  };
  const auto samePoints = [](const TJwwIndPoint& x, const TJwwIndPoint& y) {
    return x.flg == y.flg && SameBits(x.x, y.x) && SameBits(x.y, y.y) && x.sta == y.sta;
  };
  // The pending line is compared directly, including IPNo, which the flat entities do not carry.
  const auto sameLine = [](const TJwwEntLine& x, const TJwwEntLine& y) {
    return SameNumbers(std::initializer_list<double>{x.x1, x.y1, x.x2, x.y2},
                       std::initializer_list<double>{y.x1, y.y1, y.x2, y.y2}) &&
           x.CrvNo == y.CrvNo && x.att.LGrp == y.att.LGrp && x.att.Lay == y.att.Lay &&
           x.att.Col == y.att.Col && x.att.Ltp == y.att.Ltp && x.att.Wid == y.att.Wid &&
           x.att.Attr == y.att.Attr && x.att.IPNo == y.att.IPNo;
  };
  const bool header =
      a.MojiCode == b.MojiCode && SameBits(a.Jikukaku, b.Jikukaku) && a.ZumenFile == b.ZumenFile &&
      SameNumbers(a.LGrpScale, b.LGrpScale) && SameBits(a.ZumenXsize, b.ZumenXsize) &&
      SameBits(a.ZumenYsize, b.ZumenYsize) &&
      std::equal(a.Mojisyu.begin(), a.Mojisyu.end(), b.Mojisyu.begin(), sameKinds) &&
      a.RGB == b.RGB && a.Zusun == b.Zusun &&
      SameNumbers(std::initializer_list<double>{a.AreaX1, a.AreaY1, a.AreaX2, a.AreaY2},
                  std::initializer_list<double>{b.AreaX1, b.AreaY1, b.AreaX2, b.AreaY2});
  const bool current = a.CurLGrp == b.CurLGrp && a.CurLay == b.CurLay && a.CurCol == b.CurCol &&
                       a.CurLtp == b.CurLtp && a.CurWid == b.CurWid && a.CurMjs == b.CurMjs &&
                       SameBits(a.CurMjsW, b.CurMjsW) && SameBits(a.CurMjsH, b.CurMjsH) &&
                       SameBits(a.CurMjsD, b.CurMjsD) && a.CurMjsC == b.CurMjsC &&
                       a.CurFont == b.CurFont;
  const bool tables = a.IPointN == b.IPointN &&
                      std::equal(a.IPoints.begin(), a.IPoints.end(), b.IPoints.begin(),
                                 b.IPoints.end(), samePoints) &&
                      a.WidF == b.WidF && a.LGrpStat == b.LGrpStat && a.LGrpName == b.LGrpName &&
                      a.LayStat == b.LayStat && a.LayName == b.LayName;
  if (!header || !current || !tables || a.EntN != b.EntN) return false;
  bool sameCounts = true;
  // Equal totals can hide a different split, such as 3 + 2 against 2 + 3, so each kind's count is
  // compared before the entity lists are built.
  ForEachKind([&](auto kind) { sameCounts = sameCounts && a.*kind.kCount == b.*kind.kCount; });
  if (!sameCounts) return false;
  if (!sameLine(a.EntSunLine, b.EntSunLine)) return false;
  const std::vector<Entity> ea = Entities(a);
  const std::vector<Entity> eb = Entities(b);
  // SameEntity would not do here: with ==, a model holding a NaN coordinate would never match its
  // second load.
  const auto sameEntity = [](const Entity& x, const Entity& y) {
    return x.kind == y.kind && SameNumbers(x.geometry, y.geometry) &&
           SameNumbers(x.other, y.other) && x.ints == y.ints && x.text == y.text;
  };
  return std::equal(ea.begin(), ea.end(), eb.begin(), eb.end(), sameEntity);
}

}  // namespace fuzz_support
