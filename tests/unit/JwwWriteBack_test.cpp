// Writing the stored entities back: the per-kind command order, the eight overrides, the solid
// colour and text size rules, polylines regrouped by S_EntAllp, the Esc abort and its polls, and
// a round trip of generated models through the file and back.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "TJGdata/EntityKinds.h"
#include "TJGdata/JwwGaibu.h"
#include "common/MyFunc.h"
#include "platform/Keyboard.h"
#include "tests/unit/JwwTestAccess.h"
#include "tests/unit/TestSupport.h"

namespace JwwGaibu {
namespace {

namespace fs = std::filesystem;
using Access = TJGdataTestAccess;
using Lines = std::vector<std::u16string>;
using test_support::U16;
using test_support::U8;

// ---- Building models in memory ----

TJwwEntAttr Att(int lgrp, int lay, int col, int ltp, int wid, int attr, int ipno = 0) {
  // The arguments run group, layer, colour, line type, width, "z" bits, while IPNo is the record's
  // first field and comes last here because few callers set it.
  return {.IPNo = ipno, .LGrp = lgrp, .Lay = lay, .Col = col, .Ltp = ltp, .Wid = wid, .Attr = attr};
}

// Appends rec as the next record of kind Kind and gives it the next index entry.
template <int Kind>
void Add(TJGdata& g, const typename EntityKind<Kind>::Record& rec) {
  // The kind number picks, at compile time, the record array and the counter that belong to it, so
  // one template fills arrays of different record types and a record of the wrong type does not
  // compile.
  auto& arr = g.*EntityKind<Kind>::kArray;
  int& count = g.*EntityKind<Kind>::kCount;
  // The array's size and its count are separate: the array may be longer than the records in use,
  // so it grows only when the next position lies beyond its end.
  if (arr.size() <= static_cast<std::size_t>(count))
    arr.resize(static_cast<std::size_t>(count) + 1);
  arr[static_cast<std::size_t>(count)] = rec;
  if (g.EntNo.size() <= static_cast<std::size_t>(g.EntN)) {
    g.EntNo.resize(static_cast<std::size_t>(g.EntN) + 1);
  }
  // The index entry takes the count before it is raised, which is the zero-based position just
  // filled. The third line added gets the entry {kEntLine, 2}.
  g.EntNo[static_cast<std::size_t>(g.EntN)] = TJwwEntNo{Kind, count};
  ++g.EntN;
  ++count;
}

void AddLine(TJGdata& g, const TJwwEntAttr& att, int crv, double x1, double y1, double x2,
             double y2) {
  // A curve number of 0 or below means that the line belongs to no polyline; 1 and above name the
  // curve that S_EntAllp collects it into.
  Add<kEntLine>(g, {.att = att, .CrvNo = crv, .x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2});
}

// The stored attributes most catalogue entities carry.
const TJwwEntAttr kStored = Att(1, 2, 3, 4, 5, 0, 7);

// kStored with other "z" bits, or another colour.
TJwwEntAttr StoredWithBits(int attr) {
  // Bit b of Attr stands for the command "z" followed by b + 1, so 1 gives z1, 4 gives z3, 8 gives
  // z4, 16 gives z5, and 3 gives z1 and z2.
  TJwwEntAttr a = kStored;
  a.Attr = attr;
  return a;
}
TJwwEntAttr StoredInColour(int col) {
  TJwwEntAttr a = kStored;
  a.Col = col;
  return a;
}

// One entity of every kind, each with stored attributes that no override below repeats.
struct CatalogEntry {
  const char* name;
  void (*add)(TJGdata&);
};

void AddCatalogLine(TJGdata& g) {
  AddLine(g, StoredWithBits(1), 0, 0, 0, 10, 0);
}

void AddCatalogCircle(TJGdata& g) {
  Add<kEntCircle>(g, {.att = kStored, .cx = 1, .cy = 2, .cr = 3});
}

void AddCatalogArc(TJGdata& g) {
  // The seven numbers go out in the order of the fields, "ci 1 2 3 0 90 1 0". The value of he must
  // not be near 0, or the arc is refused.
  Add<kEntArc>(
      g,
      {.att = StoredWithBits(4), .cx = 1, .cy = 2, .cr = 3, .sa = 0, .ea = 90, .he = 1, .ka = 0});
}

TJwwEntText CatalogText(int cn) {
  // The line type 4 and width 5 never reach the output, because a text sends neither. Its field no
  // chooses the command: 0 goes out as "ch", 2 as "cs" and 3 as "cr".
  return {.att = Att(1, 2, 6, 4, 5, 2),  // Col: the text colour
          .no = 3,
          .cc = 1,
          .cn = cn,
          .mw = 2.5,
          .mh = 3.5,
          .md = 0.5,
          .x1 = 5,
          .y1 = 6,
          .x2 = 1,
          .y2 = 0,
          .fo = u"Font A",
          .st = u"abc"};
}

void AddCatalogText(TJGdata& g) {
  Add<kEntText>(g, CatalogText(3));
}

void AddCatalogFreeText(TJGdata& g) {
  // With cn at 0 the text has no standard kind, so its own width, height, spacing and colour
  // travel in the command: "cn0 2.5 3.5 0.5 6". With cn at 3 a plain "cn3" is enough.
  TJwwEntText t = CatalogText(0);
  t.no = 0;
  t.st = u"free";
  Add<kEntText>(g, t);
}

void AddCatalogPoint(TJGdata& g) {
  Add<kEntPnt>(g, {.att = StoredWithBits(8), .px = 1, .py = 2});  // Col: the point colour
}

void AddCatalogMark(TJGdata& g) {
  // The three extra numbers turn the point command into that of a mark, "pt 1 2 1.5 30 3". Group,
  // layer, colour and width equal those of the catalogue's point, so a mark right after it needs
  // no attribute commands.
  Add<kEntMark>(g, {.att = kStored, .px = 1, .py = 2, .bai = 1.5, .ang = 30, .cod = 3});
}

void AddCatalogDim(TJGdata& g) {
  // The dimension, its line and its text each hold attributes of their own. The line's 13, 14 and
  // 15 differ from the 3, 4 and 5 of the dimension, so the expected "lc13", "lt14" and "lw15" show
  // which record was read.
  Add<kEntDim>(g, {.att = StoredWithBits(16),
                   // group and layer of the line are not written
                   .lin = {.att = Att(9, 9, 13, 14, 15, 0), .x1 = 0, .y1 = 0, .x2 = 100, .y2 = 0},
                   .txt = {.att = Att(1, 2, 6, 4, 5, 0),
                           .no = 2,
                           .cc = 2,
                           .cn = 0,
                           .mw = 2,
                           .mh = 2.5,
                           .md = 0,
                           .x1 = 50,
                           .y1 = 5,
                           .x2 = 10,
                           .y2 = 0,
                           .fo = u"Font B",
                           .st = u"100"}});
}

void AddCatalogBlock(TJGdata& g) {
  Add<kEntBlk>(g, {.att = kStored, .px = 1, .py = 2, .nam = u"name"});
}

void AddCatalogSld2(TJGdata& g) {
  // Stored colour 10 makes the field Color count: this solid sends "lc10 255". The other catalogue
  // solids also hold 255 in Color but have stored colour 3, so they send a plain "lc3".
  Add<kEntSld2>(g, {.att = StoredInColour(10), .Color = 255, .x1 = 0, .y1 = 0, .x2 = 5, .y2 = 5});
}

void AddCatalogSld3(TJGdata& g) {
  Add<kEntSld3>(
      g, {.att = kStored, .Color = 255, .x1 = 0, .y1 = 0, .x2 = 5, .y2 = 0, .x3 = 5, .y3 = 5});
}

void AddCatalogSld4(TJGdata& g) {
  Add<kEntSld4>(g, {.att = StoredWithBits(3),
                    .Color = 255,
                    .x1 = 0,
                    .y1 = 0,
                    .x2 = 5,
                    .y2 = 0,
                    .x3 = 5,
                    .y3 = 5,
                    .x4 = 0,
                    .y4 = 5});
}

// The circle and sweep of the catalogue's circular solids, in either record type.
template <class Solid>
Solid CatalogCircularSolid() {
  // The fields that differ between the two record types, fl and ri, are not named here and are set
  // by the callers. On output the order changes to centre, radius, he, ka, sa, da.
  return {.att = kStored,
          .Color = 255,
          .cx = 1,
          .cy = 2,
          .cr = 3,
          .he = 1,
          .ka = 0,
          .sa = 0,
          .da = 360};
}

TJwwEntSldC CatalogSldC(int fl) {
  // The code fl is the last number of the command and decides whether the solid is accepted: 0
  // suits both "sc" and "se", 100 does too, and 1 is refused by both.
  TJwwEntSldC s = CatalogCircularSolid<TJwwEntSldC>();
  s.fl = fl;
  return s;
}

void AddCatalogSldC(TJGdata& g) {
  Add<kEntSldC>(g, CatalogSldC(0));
}

void AddCatalogSldE(TJGdata& g) {
  // This kind shares its record type with the one above but has its own array, its own command
  // "se", and a width, which "sc" does not send.
  Add<kEntSldE>(g, CatalogSldC(100));
}

TJwwEntSldD CatalogSldD() {
  TJwwEntSldD s = CatalogCircularSolid<TJwwEntSldD>();
  // The inner radius 1 has to lie strictly between 0 and the radius 3, or the command refuses the
  // solid.
  s.ri = 1;
  return s;
}

void AddCatalogSldO(TJGdata& g) {
  Add<kEntSldO>(g, CatalogSldD());
}

void AddCatalogSldG(TJGdata& g) {
  Add<kEntSldG>(g, CatalogSldD());
}

// Every kind, in kind order, the free-size text beside the standard one.
const std::vector<CatalogEntry>& Catalog() {
  // Tests find an entry by its name, and a name that matches nothing adds nothing, so a test that
  // looks up a kind has to make sure that an entity was really added.
  static const std::vector<CatalogEntry> entries = {
      {"line", AddCatalogLine},   {"circle", AddCatalogCircle},      {"arc", AddCatalogArc},
      {"text", AddCatalogText},   {"free text", AddCatalogFreeText}, {"point", AddCatalogPoint},
      {"mark", AddCatalogMark},   {"dimension", AddCatalogDim},      {"block", AddCatalogBlock},
      {"solid2", AddCatalogSld2}, {"solid3", AddCatalogSld3},        {"solid4", AddCatalogSld4},
      {"solidC", AddCatalogSldC}, {"solidE", AddCatalogSldE},        {"solidO", AddCatalogSldO},
      {"solidG", AddCatalogSldG},
  };
  return entries;
}

void AddWholeCatalog(TJGdata& g) {
  // The order of the entries becomes the order of the index, and the tests on the whole catalogue
  // rely on it line by line.
  for (const CatalogEntry& e : Catalog()) e.add(g);
}

// Widths are written, the host's current group and layer are 1 and 2 (the group and layer most
// catalogue entities carry).
void ReadyForOutput(TJGdata& m) {
  // Without WidF no "lw" line is written at all. The current group and layer are what the
  // write-back returns to at its end, so entities stored in 1 and 2 need no closing "lg1" and
  // "ly2".
  m.WidF = true;
  m.CurLGrp = 1;
  m.CurLay = 2;
}

// ---- Overrides ----

struct Overrides {
  int a1, a2, a3, a4, a5, a6, a7, a8;
};

// For group and layer -1 is one of several keep values, because anything outside 0 to 15 keeps;
// for the others it is the one value that keeps.
constexpr Overrides kKeep = {-1, -1, -1, -1, -1, -1, -1, -1};
// The solid colour 255 has no effect in this set: it counts when the third value is 10, and here
// that value is 8.
constexpr Overrides kGiven = {6, 7, 8, 9, 11, 12, 4, 255};

void EntAll(TJGdata& g, const Overrides& o) {
  // The eight values are, in order, group, layer, colour, line type, width, text colour, text base
  // point and the RGB value for solids of colour 10.
  g.S_EntAll(o.a1, o.a2, o.a3, o.a4, o.a5, o.a6, o.a7, o.a8);
}

void EntAllp(TJGdata& g, const Overrides& o) {
  g.S_EntAllp(o.a1, o.a2, o.a3, o.a4, o.a5, o.a6, o.a7, o.a8);
}

Lines Sent(const TJGdata& g) {
  // t_MemN tells how many lines are in use, so lines of t_Mem beyond it must not be compared. The
  // result is a copy and stays valid while later calls add to the buffer.
  return Lines(g.t_Mem.begin(), g.t_Mem.begin() + g.t_MemN);
}

Lines Concat(std::initializer_list<Lines> parts) {
  Lines out;
  for (const Lines& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// ---- The Esc key ----

// Installs an Esc reader that counts its calls and reports the key held down from call downAt on
// (never when downAt is 0); the system's reader comes back when it goes.
class EscapeKey {
 public:
  explicit EscapeKey(int downAt = 0) : downAt_(downAt) {
    // The installed reader holds a pointer to this object, which is why the object cannot be
    // copied and why the reader has to be replaced before the object ends.
    platform::SetEscapeKeyReader([this] {
      // The call is counted before the comparison, so the first call is number 1. With downAt 2
      // the first call reports the key up, and the second and later ones report it down.
      ++calls_;
      return downAt_ != 0 && calls_ >= downAt_;
    });
  }
  ~EscapeKey() { platform::SetEscapeKeyReader({}); }
  EscapeKey(const EscapeKey&) = delete;
  EscapeKey& operator=(const EscapeKey&) = delete;

  int Calls() const { return calls_; }

 private:
  int downAt_;
  int calls_ = 0;
};

// A model ready for output (ReadyForOutput) with a fresh output state.
class JwwWriteBackTest : public ::testing::Test {
 protected:
  // The group and layer have to be in place before output starts, and S_Init then marks the
  // attributes as unsent, so the first command of each sort goes out even if its value looks
  // unchanged.
  JwwWriteBackTest() {
    ReadyForOutput(g);
    g.S_Init();
  }
  // A test that leaves an Esc reader installed cannot influence the next one, because the system's
  // reader is put back here as well.
  ~JwwWriteBackTest() override { platform::SetEscapeKeyReader({}); }

  TJGdata g;
};

// ---- Commands per kind, with every override kept and with every override given ----

TEST_F(JwwWriteBackTest, EachKindGoesOutInItsCommandOrder) {
  struct Case {
    const char* kind;
    Overrides o;
    Lines want;
  };
  // The kept cases end without these two lines, since their entities already lie in group 1 and
  // layer 2. The given cases end in group 6 and layer 7 and so have to return.
  const Lines restore = {u"lg1", u"ly2"};  // after a given group and layer
  // The table also shows which attributes a kind sends. Solids send no line type, and among them
  // only "solid2" and "solidE" send a width, so a given line type 9 or width 11 leaves no trace on
  // the others.
  const std::vector<Case> cases = {
      {"line", kKeep, {u"lg1", u"ly2", u"lc3", u"lt4", u"lw5", u"z1", u"0 0 10 0"}},
      {"line", kGiven,
       Concat({{u"lg6", u"ly7", u"lc8", u"lt9", u"lw11", u"z1", u"0 0 10 0"}, restore})},
      {"circle", kKeep, {u"lg1", u"ly2", u"lc3", u"lt4", u"lw5", u"ci 1 2 3"}},
      {"circle", kGiven, Concat({{u"lg6", u"ly7", u"lc8", u"lt9", u"lw11", u"ci 1 2 3"}, restore})},
      {"arc", kKeep, {u"lg1", u"ly2", u"lc3", u"lt4", u"lw5", u"z3", u"ci 1 2 3 0 90 1 0"}},
      {"arc", kGiven,
       Concat({{u"lg6", u"ly7", u"lc8", u"lt9", u"lw11", u"z3", u"ci 1 2 3 0 90 1 0"}, restore})},
      // A standard text goes out as its kind; with a text colour given, as a free-size text with
      // its stored size.
      {"text", kKeep, {u"lg1", u"ly2", u"cn3", u"cc1", u"cn\"$Font A", u"z2", u"cr 5 6 1 0 \"abc"}},
      {"text", kGiven,
       Concat({{u"lg6", u"ly7", u"cn0 2.5 3.5 0.5 12", u"cc4", u"cn\"$Font A", u"z2",
                u"cr 5 6 1 0 \"abc"},
               restore})},
      {"free text",
       kKeep,
       {u"lg1", u"ly2", u"cn0 2.5 3.5 0.5 6", u"cc1", u"cn\"$Font A", u"z2", u"ch 5 6 1 0 \"free"}},
      {"free text", kGiven,
       Concat({{u"lg6", u"ly7", u"cn0 2.5 3.5 0.5 12", u"cc4", u"cn\"$Font A", u"z2",
                u"ch 5 6 1 0 \"free"},
               restore})},
      {"point", kKeep, {u"lg1", u"ly2", u"pn3", u"lw5", u"z4", u"pt 1 2"}},
      {"point", kGiven, Concat({{u"lg6", u"ly7", u"pn8", u"lw11", u"z4", u"pt 1 2"}, restore})},
      {"mark", kKeep, {u"lg1", u"ly2", u"pn3", u"lw5", u"pt 1 2 1.5 30 3"}},
      {"mark", kGiven, Concat({{u"lg6", u"ly7", u"pn8", u"lw11", u"pt 1 2 1.5 30 3"}, restore})},
      // Group and layer of the dimension, colour, type and width of its line, the text
      // attributes of its text, the "z" lines of the dimension.
      {"dimension",
       kKeep,
       {u"lg1", u"ly2", u"lc13", u"lt14", u"lw15", u"cn0 2 2.5 0 6", u"cc2", u"cn\"$Font B", u"z5",
        u"msg", u"0 0 100 0", u"cs 50 5 10 0 \"100"}},
      {"dimension", kGiven,
       Concat({{u"lg6", u"ly7", u"lc8", u"lt9", u"lw11", u"cn0 2 2.5 0 12", u"cc4", u"cn\"$Font B",
                u"z5", u"msg", u"0 0 100 0", u"cs 50 5 10 0 \"100"},
               restore})},
      {"block", kKeep, restore},
      {"block", kGiven, restore},
      {"solid2", kKeep, {u"lg1", u"ly2", u"lc10 255", u"lw5", u"sl 0 0 5 5"}},
      {"solid2", kGiven, Concat({{u"lg6", u"ly7", u"lc8", u"lw11", u"sl 0 0 5 5"}, restore})},
      {"solid3", kKeep, {u"lg1", u"ly2", u"lc3", u"sl 0 0 5 0 5 5"}},
      {"solid3", kGiven, Concat({{u"lg6", u"ly7", u"lc8", u"sl 0 0 5 0 5 5"}, restore})},
      {"solid4", kKeep, {u"lg1", u"ly2", u"lc3", u"z1", u"z2", u"sl 0 0 5 0 5 5 0 5"}},
      {"solid4", kGiven,
       Concat({{u"lg6", u"ly7", u"lc8", u"z1", u"z2", u"sl 0 0 5 0 5 5 0 5"}, restore})},
      {"solidC", kKeep, {u"lg1", u"ly2", u"lc3", u"sc 1 2 3 1 0 0 360 0"}},
      {"solidC", kGiven, Concat({{u"lg6", u"ly7", u"lc8", u"sc 1 2 3 1 0 0 360 0"}, restore})},
      {"solidE", kKeep, {u"lg1", u"ly2", u"lc3", u"lw5", u"se 1 2 3 1 0 0 360 100"}},
      {"solidE", kGiven,
       Concat({{u"lg6", u"ly7", u"lc8", u"lw11", u"se 1 2 3 1 0 0 360 100"}, restore})},
      {"solidO", kKeep, {u"lg1", u"ly2", u"lc3", u"so 1 2 3 1 0 0 360 1"}},
      {"solidO", kGiven, Concat({{u"lg6", u"ly7", u"lc8", u"so 1 2 3 1 0 0 360 1"}, restore})},
      {"solidG", kKeep, {u"lg1", u"ly2", u"lc3", u"sg 1 2 3 1 0 0 360 1"}},
      {"solidG", kGiven, Concat({{u"lg6", u"ly7", u"lc8", u"sg 1 2 3 1 0 0 360 1"}, restore})},
  };
  for (const Case& c : cases) {
    for (const bool polylines : {false, true}) {
      SCOPED_TRACE(std::string(c.kind) + (c.o.a1 == -1 ? " kept" : " given") +
                   (polylines ? " S_EntAllp" : " S_EntAll"));
      // Each run needs a model and output state of its own: after a shared one, commands whose
      // value was already sent would be left out and the expected lists would not match.
      TJGdata m;
      ReadyForOutput(m);
      for (const CatalogEntry& e : Catalog()) {
        if (std::string(e.name) == c.kind) e.add(m);
      }
      // This stops the run if the kind's name is missing from the catalogue, or stands there
      // twice, before a comparison of an unintended model can mislead.
      ASSERT_EQ(m.EntN, 1);
      m.S_Init();
      // No catalogue entity lies in a curve, so both calls have to give the same lines.
      if (polylines) {
        EntAllp(m, c.o);
      } else {
        EntAll(m, c.o);
      }
      EXPECT_EQ(Sent(m), c.want);
    }
  }
}

// Keep values and given values at the edges of each override, on the entities that use it.
TEST_F(JwwWriteBackTest, OverridesKeepOnlyAtTheirKeepValue) {
  struct Case {
    const char* name;
    void (*add)(TJGdata&);
    Overrides o;
    Lines want;
  };
  const Lines lineTail = {u"z1", u"0 0 10 0"};
  // Group and layer are checked at both edges of 0 to 15. The other overrides treat any number but
  // -1 as given, so -2 is sent on, and only the range rule of the command concerned can change it.
  const std::vector<Case> cases = {
      {"group and layer 16 keep",
       AddCatalogLine,
       {16, 16, -1, -1, -1, -1, -1, -1},
       Concat({{u"lg1", u"ly2", u"lc3", u"lt4", u"lw5"}, lineTail})},
      {"group and layer -2 keep",
       AddCatalogLine,
       {-2, -2, -1, -1, -1, -1, -1, -1},
       Concat({{u"lg1", u"ly2", u"lc3", u"lt4", u"lw5"}, lineTail})},
      {"group and layer 0 are given",
       AddCatalogLine,
       {0, 0, -1, -1, -1, -1, -1, -1},
       Concat({{u"lg0", u"ly0", u"lc3", u"lt4", u"lw5"}, lineTail, {u"lg1", u"ly2"}})},
      {"group and layer 15 are given",
       AddCatalogLine,
       {15, 15, -1, -1, -1, -1, -1, -1},
       Concat({{u"lgF", u"lyF", u"lc3", u"lt4", u"lw5"}, lineTail, {u"lg1", u"ly2"}})},
      {"group given, layer kept",
       AddCatalogLine,
       {3, 99, -1, -1, -1, -1, -1, -1},
       Concat({{u"lg3", u"ly2", u"lc3", u"lt4", u"lw5"}, lineTail, {u"lg1", u"ly2"}})},
      // Colour, type and width keep only at exactly -1 and go to the commands unchanged: colour
      // and type as host codes (0 is not the current colour), width through S_Wid's range.
      {"colour, type and width -2",
       AddCatalogLine,
       {-1, -1, -2, -2, -2, -1, -1, -1},
       Concat({{u"lg1", u"ly2", u"lc-2", u"lt-2", u"lw0"}, lineTail})},
      {"colour, type and width 0",
       AddCatalogLine,
       {-1, -1, 0, 0, 0, -1, -1, -1},
       Concat({{u"lg1", u"ly2", u"lc0", u"lt0", u"lw0"}, lineTail})},
      {"colour 101, type 31, width 40000",
       AddCatalogLine,
       {-1, -1, 101, 31, 40000, -1, -1, -1},
       Concat({{u"lg1", u"ly2", u"lc101", u"lt31", u"lw0"}, lineTail})},
      {"text colour and base point overrides do not touch a line",
       AddCatalogLine,
       {-1, -1, -1, -1, -1, 5, 6, 7},
       Concat({{u"lg1", u"ly2", u"lc3", u"lt4", u"lw5"}, lineTail})},
      {"line overrides do not touch a text",
       AddCatalogText,
       {-1, -1, 8, 9, 11, -1, -1, 255},
       {u"lg1", u"ly2", u"cn3", u"cc1", u"cn\"$Font A", u"z2", u"cr 5 6 1 0 \"abc"}},
      {"text colour 0 is given",
       AddCatalogText,
       {-1, -1, -1, -1, -1, 0, -1, -1},
       {u"lg1", u"ly2", u"cn0 2.5 3.5 0.5 0", u"cc1", u"cn\"$Font A", u"z2", u"cr 5 6 1 0 \"abc"}},
      {"text colour -2 is given",
       AddCatalogText,
       {-1, -1, -1, -1, -1, -2, -1, -1},
       {u"lg1", u"ly2", u"cn0 2.5 3.5 0.5 -2", u"cc1", u"cn\"$Font A", u"z2", u"cr 5 6 1 0 \"abc"}},
      {"base point 8",
       AddCatalogText,
       {-1, -1, -1, -1, -1, -1, 8, -1},
       {u"lg1", u"ly2", u"cn3", u"cc8", u"cn\"$Font A", u"z2", u"cr 5 6 1 0 \"abc"}},
      {"base point 0",
       AddCatalogText,
       {-1, -1, -1, -1, -1, -1, 0, -1},
       {u"lg1", u"ly2", u"cn3", u"cc0", u"cn\"$Font A", u"z2", u"cr 5 6 1 0 \"abc"}},
      {"base point 9 becomes 0",
       AddCatalogText,
       {-1, -1, -1, -1, -1, -1, 9, -1},
       {u"lg1", u"ly2", u"cn3", u"cc0", u"cn\"$Font A", u"z2", u"cr 5 6 1 0 \"abc"}},
      {"base point -2 becomes 0",
       AddCatalogText,
       {-1, -1, -1, -1, -1, -1, -2, -1},
       {u"lg1", u"ly2", u"cn3", u"cc0", u"cn\"$Font A", u"z2", u"cr 5 6 1 0 \"abc"}},
      {"point colour and width",
       AddCatalogPoint,
       {-1, -1, 0, -1, 30000, -1, -1, -1},
       {u"lg1", u"ly2", u"pn0", u"lw30000", u"z4", u"pt 1 2"}},
      {"type override does not touch a point",
       AddCatalogPoint,
       {-1, -1, -1, 9, -1, -1, -1, -1},
       {u"lg1", u"ly2", u"pn3", u"lw5", u"z4", u"pt 1 2"}},
      {"width override does not touch a three-point solid",
       AddCatalogSld3,
       {-1, -1, -1, 9, 11, -1, -1, -1},
       {u"lg1", u"ly2", u"lc3", u"sl 0 0 5 0 5 5"}},
      {"dimension: text colour and base point given, line kept",
       AddCatalogDim,
       {-1, -1, -1, -1, -1, 3, 7, -1},
       {u"lg1", u"ly2", u"lc13", u"lt14", u"lw15", u"cn0 2 2.5 0 3", u"cc7", u"cn\"$Font B", u"z5",
        u"msg", u"0 0 100 0", u"cs 50 5 10 0 \"100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TJGdata m;
    ReadyForOutput(m);
    c.add(m);
    m.S_Init();
    EntAll(m, c.o);
    EXPECT_EQ(Sent(m), c.want);
  }
}

TEST_F(JwwWriteBackTest, WithoutWidthsInTheHostsFileNoWidthGoesOut) {
  g.WidF = false;
  AddCatalogLine(g);
  AddCatalogPoint(g);
  AddCatalogSld2(g);
  // All three entities have the given attributes, so later ones repeat little. The solid sends no
  // "lc8" because the line's still holds, and the point's "pn8" in between does not disturb it:
  // point colour and line colour are remembered apart.
  EntAll(g, kGiven);
  EXPECT_EQ(Sent(g), (Lines{u"lg6", u"ly7", u"lc8", u"lt9", u"z1", u"0 0 10 0", u"pn8", u"z4",
                            u"pt 1 2", u"sl 0 0 5 5", u"lg1", u"ly2"}));
}

// Colour 10 is a plain colour code for every kind but the solids, which take the RGB value a8.
TEST_F(JwwWriteBackTest, Colour10IsTheSolidColourOnlyForSolids) {
  struct Case {
    const char* kind;
    std::u16string colour;  // the colour line the entity gets
  };
  // Text and block are missing because they have no colour line to check: a text takes its colour
  // from the sixth override, and a block writes nothing.
  const std::vector<Case> cases = {
      {"line", u"lc10"},         {"circle", u"lc10"},       {"arc", u"lc10"},
      {"point", u"pn10"},        {"mark", u"pn10"},         {"dimension", u"lc10"},
      {"solid2", u"lc10 65280"}, {"solid3", u"lc10 65280"}, {"solid4", u"lc10 65280"},
      {"solidC", u"lc10 65280"}, {"solidE", u"lc10 65280"}, {"solidO", u"lc10 65280"},
      {"solidG", u"lc10 65280"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    TJGdata m;
    for (const CatalogEntry& e : Catalog()) {
      if (std::string(e.name) == c.kind) e.add(m);
    }
    m.S_Init();
    m.S_EntAll(-1, -1, 10, -1, -1, -1, -1, 65280);
    const Lines sent = Sent(m);
    // The first two lines are the group and layer, which a fresh output state forces out, so the
    // colour is at position 2. The check keeps that access within the list.
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent[2], c.colour);
  }
}

TEST_F(JwwWriteBackTest, SolidColourRuleHasFourCases) {
  struct Case {
    const char* name;
    int storedCol;
    int storedColor;
    int a3;
    int a8;
    std::u16string want;
  };
  // RGB values are accepted from 0 to 16777215, so 16777216 is the first one too large. An
  // unusable value changes the number after "lc10" to 0, but the solid is still written.
  const std::vector<Case> cases = {
      {"kept, stored colour 10: its RGB value", 10, 255, -1, 65280, u"lc10 255"},
      {"kept, other stored colour: that colour", 4, 255, -1, 65280, u"lc4"},
      {"given 10: the RGB value a8", 4, 255, 10, 65280, u"lc10 65280"},
      {"given 10 on a solid of colour 10: a8", 10, 255, 10, 65280, u"lc10 65280"},
      {"any other given colour: that colour", 10, 255, 6, 65280, u"lc6"},
      {"given 0: colour 0", 10, 255, 0, 65280, u"lc0"},
      {"a8 out of range becomes 0", 4, 255, 10, -5, u"lc10 0"},
      {"a8 above 16777215 becomes 0", 4, 255, 10, 16777216, u"lc10 0"},
      {"stored value out of range becomes 0", 10, 16777216, -1, 65280, u"lc10 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TJGdata m;
    AddCatalogSld3(m);
    // Both stored values are overwritten after the solid is added, so each case can combine any
    // stored colour with any stored RGB value.
    m.EntSld3[0].att.Col = c.storedCol;
    m.EntSld3[0].Color = c.storedColor;
    m.S_Init();
    m.S_EntAll(-1, -1, c.a3, -1, -1, -1, -1, c.a8);
    // The model was not prepared with a current group and layer, so they are 0 and the restore
    // ends in "lg0" and "ly0".
    EXPECT_EQ(Sent(m), (Lines{u"lg1", u"ly2", c.want, u"sl 0 0 5 0 5 5", u"lg0", u"ly0"}));
  }
}

// The whole catalogue in one call: attribute commands go out only where they change.
TEST_F(JwwWriteBackTest, EveryKindInOneModelFollowsTheChangeRule) {
  AddWholeCatalog(g);
  EntAll(g, kKeep);
  // The gaps in the list are the point of it. The free text repeats neither "cc1" nor the font,
  // the mark follows the point with no attributes, and "lw5" returns at the two-point solid
  // because the dimension had set 15. No restore follows, as the whole catalogue stays in group 1
  // and layer 2.
  const Lines want = {
      u"lg1",
      u"ly2",
      u"lc3",
      u"lt4",
      u"lw5",
      u"z1",
      u"0 0 10 0",  // line
      u"ci 1 2 3",  // circle
      u"z3",
      u"ci 1 2 3 0 90 1 0",  // arc
      u"cn3",
      u"cc1",
      u"cn\"$Font A",
      u"z2",
      u"cr 5 6 1 0 \"abc",  // text
      u"cn0 2.5 3.5 0.5 6",
      u"z2",
      u"ch 5 6 1 0 \"free",  // free text
      u"pn3",
      u"z4",
      u"pt 1 2",           // point
      u"pt 1 2 1.5 30 3",  // mark
      u"lc13",
      u"lt14",
      u"lw15",
      u"cn0 2 2.5 0 6",
      u"cc2",
      u"cn\"$Font B",
      u"z5",
      u"msg",
      u"0 0 100 0",
      u"cs 50 5 10 0 \"100",  // dimension; the block writes nothing
      u"lc10 255",
      u"lw5",
      u"sl 0 0 5 5",  // two-point solid
      u"lc3",
      u"sl 0 0 5 0 5 5",  // three-point solid
      u"z1",
      u"z2",
      u"sl 0 0 5 0 5 5 0 5",  // four-point solid
      u"sc 1 2 3 1 0 0 360 0",
      u"se 1 2 3 1 0 0 360 100",
      u"so 1 2 3 1 0 0 360 1",
      u"sg 1 2 3 1 0 0 360 1",
  };
  EXPECT_EQ(Sent(g), want);
}

// A second call writes every entity again; its attribute commands are left out where the last
// value sent already holds, while "z" lines go out every time.
TEST_F(JwwWriteBackTest, SecondCallWritesEverythingAgainUnderTheChangeRule) {
  AddWholeCatalog(g);
  for (const bool polylines : {false, true}) {
    SCOPED_TRACE(polylines ? "S_EntAllp" : "S_EntAll");
    // Together these two calls give the second round an empty buffer and forget what the first
    // round sent, so both rounds start alike.
    g.S_Init();
    g.StopJwwGaibu();
    polylines ? EntAllp(g, kKeep) : EntAll(g, kKeep);
    // The second call appends to the same buffer, so the count after the first call marks where
    // the lines of the second begin.
    const int first = g.t_MemN;
    polylines ? EntAllp(g, kKeep) : EntAll(g, kKeep);
    const Lines all = Sent(g);
    const Lines second(all.begin() + first, all.end());
    // The first call ended with colour 3, width 5 and line type 14, the last left by the
    // dimension, so the line needs just "lt4" again. The point needs no "pn3", because no other
    // point colour was sent in between.
    const Lines want = {
        u"lt4",
        u"z1",
        u"0 0 10 0",
        u"ci 1 2 3",
        u"z3",
        u"ci 1 2 3 0 90 1 0",
        u"cn3",
        u"cc1",
        u"cn\"$Font A",
        u"z2",
        u"cr 5 6 1 0 \"abc",
        u"cn0 2.5 3.5 0.5 6",
        u"z2",
        u"ch 5 6 1 0 \"free",
        u"z4",
        u"pt 1 2",
        u"pt 1 2 1.5 30 3",
        u"lc13",
        u"lt14",
        u"lw15",
        u"cn0 2 2.5 0 6",
        u"cc2",
        u"cn\"$Font B",
        u"z5",
        u"msg",
        u"0 0 100 0",
        u"cs 50 5 10 0 \"100",
        u"lc10 255",
        u"lw5",
        u"sl 0 0 5 5",
        u"lc3",
        u"sl 0 0 5 0 5 5",
        u"z1",
        u"z2",
        u"sl 0 0 5 0 5 5 0 5",
        u"sc 1 2 3 1 0 0 360 0",
        u"se 1 2 3 1 0 0 360 100",
        u"so 1 2 3 1 0 0 360 1",
        u"sg 1 2 3 1 0 0 360 1",
    };
    EXPECT_EQ(second, want);
  }
}

TEST_F(JwwWriteBackTest, OtherCommandsMayComeBeforeAndAfter) {
  AddCatalogCircle(g);
  // The comment sets no attribute, so the circle still sends its full set. The line added
  // afterwards gets no commands of its own and takes what the circle left in force.
  g.S_Comment(u"before");
  EntAll(g, kKeep);
  g.S_Line(0, 0, 1, 1);
  EXPECT_EQ(Sent(g),
            (Lines{u"h#before", u"lg1", u"ly2", u"lc3", u"lt4", u"lw5", u"ci 1 2 3", u"0 0 1 1"}));
}

// ---- What writes nothing ----

TEST_F(JwwWriteBackTest, EmptyModelWritesTheRestoreAndBzWhenCarried) {
  struct Case {
    bool zusun;
    int curLGrp;
    int curLay;
    Lines want;
  };
  // Overrides apply to entities alone: group 6 and layer 7 are given here, yet neither appears.
  // Group and layer are written as one hexadecimal digit, so 15 becomes "lgF" and 10 becomes
  // "lyA".
  const std::vector<Case> cases = {
      {false, 1, 2, {u"lg1", u"ly2"}},
      {true, 1, 2, {u"bz", u"lg1", u"ly2"}},
      {true, 0, 0, {u"bz", u"lg0", u"ly0"}},
      {true, 15, 10, {u"bz", u"lgF", u"lyA"}},
  };
  for (const Case& c : cases) {
    for (const bool polylines : {false, true}) {
      SCOPED_TRACE(std::to_string(c.curLGrp) + (c.zusun ? " bz" : "") +
                   (polylines ? " S_EntAllp" : " S_EntAll"));
      TJGdata m;
      m.Zusun = c.zusun;
      m.CurLGrp = c.curLGrp;
      m.CurLay = c.curLay;
      m.S_Init();
      polylines ? EntAllp(m, kGiven) : EntAll(m, kGiven);
      EXPECT_EQ(Sent(m), c.want);
    }
  }
}

TEST_F(JwwWriteBackTest, RestoreIsLeftOutWhenNothingChanged) {
  // Sending the current group and layer beforehand settles both, so the restore at the end finds
  // nothing to change and the line count stays the same.
  g.S_LGrp(1);
  g.S_Lay(2);
  const int before = g.t_MemN;
  EntAll(g, kKeep);
  EXPECT_EQ(g.t_MemN, before);
}

TEST_F(JwwWriteBackTest, BlocksAndUnknownKindsWriteNothing) {
  // Two blocks stand first in the index, so the walk has to go on past entities that write
  // nothing.
  AddCatalogBlock(g);
  AddCatalogBlock(g);
  // Index entries of kinds outside the table, and entries whose position names no record.
  for (const TJwwEntNo e :
       {TJwwEntNo{0, 0}, TJwwEntNo{16, 0}, TJwwEntNo{-1, 0}, TJwwEntNo{kEntLine, 0},
        TJwwEntNo{kEntText, -1}, TJwwEntNo{kEntSldG, 5}}) {
    g.EntNo.push_back(e);
    // Raising EntN along with the index puts the odd entries inside the range that is walked;
    // otherwise they would not be reached and the test would prove nothing.
    ++g.EntN;
  }
  for (const bool polylines : {false, true}) {
    SCOPED_TRACE(polylines ? "S_EntAllp" : "S_EntAll");
    g.S_Init();
    g.StopJwwGaibu();
    polylines ? EntAllp(g, kKeep) : EntAll(g, kKeep);
    EXPECT_EQ(Sent(g), (Lines{u"lg1", u"ly2"}));
  }
}

TEST_F(JwwWriteBackTest, CountBeyondTheIndexIsNotWalked) {
  AddCatalogCircle(g);
  // The walk has to stop at the shorter of EntN and the length of EntNo, since trusting the count
  // alone would read past the end of the index.
  g.EntN = 5;  // more than EntNo holds
  EntAll(g, kKeep);
  EXPECT_EQ(Sent(g), (Lines{u"lg1", u"ly2", u"lc3", u"lt4", u"lw5", u"ci 1 2 3"}));
}

// Refused entities still get their attribute commands.
TEST_F(JwwWriteBackTest, RefusedEntitiesKeepTheirAttributeCommands) {
  AddLine(g, Att(1, 2, 3, 4, 5, 1), 0, 1, 1, 1, 1);  // zero length
  // The radius equals the limit 1e-10 and is refused, because a circle has to be larger than that.
  // The text that follows consists of ordinary blanks and the wide blank U+3000, which counts as
  // blank too.
  Add<kEntCircle>(g, {.att = Att(1, 2, 6, 4, 5, 0), .cr = 1e-10});
  TJwwEntText t = CatalogText(3);
  t.st = u" \u3000 ";
  Add<kEntText>(g, t);
  EntAll(g, kKeep);
  // The line has bit 1 and the text bit 2, yet neither "z1" nor "z2" is left. Colour 6 stays,
  // since attribute commands describe a lasting state and not just the next entity.
  EXPECT_EQ(Sent(g), (Lines{u"lg1", u"ly2", u"lc3", u"lt4", u"lw5", u"lc6", u"cn3", u"cc1",
                            u"cn\"$Font A"}));
}

// "z" lines mark the next entity the host reads: those of a refused entity are taken back, so
// that they do not mark the entity after it.
TEST_F(JwwWriteBackTest, RefusedEntitiesLeaveNoZLinesForTheNextEntity) {
  struct Case {
    const char* name;
    void (*add)(TJGdata&);  // a refused entity with attribute bits 31
    Lines want;             // what it leaves, before the circle that follows
  };
  const std::vector<Case> cases = {
      {"zero-length line",
       [](TJGdata& m) { AddLine(m, Att(1, 2, 3, 4, 5, 31), 0, 1, 1, 1, 1); },
       {u"lg1", u"ly2", u"lc3", u"lt4", u"lw5"}},
      {"circle of radius 0",
       [](TJGdata& m) { Add<kEntCircle>(m, {.att = Att(1, 2, 3, 4, 5, 31)}); },
       {u"lg1", u"ly2", u"lc3", u"lt4", u"lw5"}},
      {"text without direction",
       [](TJGdata& m) {
         TJwwEntText t = CatalogText(3);
         t.att.Attr = 31;
         t.x2 = 0;
         Add<kEntText>(m, t);
       },
       {u"lg1", u"ly2", u"cn3", u"cc1", u"cn\"$Font A", u"lc3", u"lt4", u"lw5"}},
      {"four-point solid whose third corner is the first",
       [](TJGdata& m) {
         // The corners not named are 0, so the solid runs (0,0), (1,0), (0,0), (1,1), and its
         // third corner falls on the first.
         Add<kEntSld4>(m, {.att = Att(1, 2, 3, 4, 5, 31), .x2 = 1, .x4 = 1, .y4 = 1});
       },
       {u"lg1", u"ly2", u"lc3", u"lt4", u"lw5"}},
      {"circular solid of code 1",
       [](TJGdata& m) {
         // The code 1 is outside the values that "sc" takes, which are -1, 0, 5 and 100.
         TJwwEntSldC s = CatalogSldC(1);
         s.att.Attr = 31;
         Add<kEntSldC>(m, s);
       },
       {u"lg1", u"ly2", u"lc3", u"lt4", u"lw5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TJGdata m;
    ReadyForOutput(m);
    c.add(m);
    // This circle has no "z" bits, so any "z" line in front of it could only come from the refused
    // entity.
    AddCatalogCircle(m);
    m.S_Init();
    EntAll(m, kKeep);
    // After the text case the list contains "lc3", "lt4" and "lw5" as well: a text sends none of
    // these, so the circle has to.
    EXPECT_EQ(Sent(m), Concat({c.want, {u"ci 1 2 3"}}));
  }
}

// ---- The model stays as it was ----

// Every field of every valid record, the index and the counts, as text.
struct DumpText {
  std::string out;
  void Num(double v) {
    char buf[64];
    // The format %a prints a double exactly in hexadecimal, so a change in the last bit shows,
    // which a rounded decimal could hide. The buffer of 64 characters is ample for a sign, 13
    // hexadecimal digits and an exponent.
    std::snprintf(buf, sizeof buf, "%a ", v);
    out += buf;
  }
  void Nums(std::initializer_list<double> vs) {
    for (const double v : vs) Num(v);
  }
  void Wholes(std::initializer_list<int> vs) {
    // The blank after each number keeps neighbours apart; without it 1 and 23 would read the same
    // as 12 and 3.
    for (const int v : vs) out += std::to_string(v) + " ";
  }
  void Att(const TJwwEntAttr& a) { Wholes({a.IPNo, a.LGrp, a.Lay, a.Col, a.Ltp, a.Wid, a.Attr}); }
  void Text(const TJwwEntText& t) {
    Att(t.att);
    Wholes({t.no, t.cc, t.cn});
    Nums({t.mw, t.mh, t.md, t.x1, t.y1, t.x2, t.y2});
    out += U8(t.fo) + "|" + U8(t.st) + "|";
  }
};

// Dump picks one of these overloads by record type. A type without one fails to compile, but a
// field added to an existing record has to be added here by hand, or a change to it goes unseen.
void DumpRecord(DumpText& d, const TJwwEntLine& e) {
  d.Att(e.att);
  d.Wholes({e.CrvNo});
  d.Nums({e.x1, e.y1, e.x2, e.y2});
}
void DumpRecord(DumpText& d, const TJwwEntCircle& e) {
  d.Att(e.att);
  d.Nums({e.cx, e.cy, e.cr});
}
void DumpRecord(DumpText& d, const TJwwEntArc& e) {
  d.Att(e.att);
  d.Nums({e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka});
}
void DumpRecord(DumpText& d, const TJwwEntText& e) {
  d.Text(e);
}
void DumpRecord(DumpText& d, const TJwwEntPnt& e) {
  d.Att(e.att);
  d.Nums({e.px, e.py});
}
void DumpRecord(DumpText& d, const TJwwEntMark& e) {
  d.Att(e.att);
  d.Nums({e.px, e.py, e.bai, e.ang});
  d.Wholes({e.cod});
}
void DumpRecord(DumpText& d, const TJwwEntDim& e) {
  d.Att(e.att);
  // The group and layer of the dimension's line are not written to the output, but they are part
  // of the model and must stay unchanged, so they are included here.
  d.Att(e.lin.att);
  d.Nums({e.lin.x1, e.lin.y1, e.lin.x2, e.lin.y2});
  d.Text(e.txt);
}
void DumpRecord(DumpText& d, const TJwwEntBlk& e) {
  d.Att(e.att);
  d.Nums({e.px, e.py});
  d.out += U8(e.nam);
}
void DumpRecord(DumpText& d, const TJwwEntSld2& e) {
  d.Att(e.att);
  d.Wholes({e.Color});
  d.Nums({e.x1, e.y1, e.x2, e.y2});
}
void DumpRecord(DumpText& d, const TJwwEntSld3& e) {
  d.Att(e.att);
  d.Wholes({e.Color});
  d.Nums({e.x1, e.y1, e.x2, e.y2, e.x3, e.y3});
}
void DumpRecord(DumpText& d, const TJwwEntSld4& e) {
  d.Att(e.att);
  d.Wholes({e.Color});
  d.Nums({e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4});
}
// Two kinds share this record type, and the next overload also serves two. Dump visits each kind's
// array in turn, so their records do not mix.
void DumpRecord(DumpText& d, const TJwwEntSldC& e) {
  d.Att(e.att);
  d.Wholes({e.Color});
  d.Nums({e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da});
  d.Wholes({e.fl});
}
void DumpRecord(DumpText& d, const TJwwEntSldD& e) {
  d.Att(e.att);
  d.Wholes({e.Color});
  d.Nums({e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri});
}

std::string Dump(const TJGdata& m) {
  DumpText d;
  d.Wholes({m.EntN});
  d.out += "\n";
  // This reads the index up to EntN without a bound check, so Dump must not be used on a model
  // whose count exceeds its index.
  for (int i = 0; i < m.EntN; ++i) {
    d.Wholes({m.EntNo[static_cast<std::size_t>(i)].yn, m.EntNo[static_cast<std::size_t>(i)].no});
  }
  d.out += "\n";
  ForEachKind([&](auto kind) {
    for (int i = 0; i < m.*kind.kCount; ++i) {
      DumpRecord(d, (m.*kind.kArray)[static_cast<std::size_t>(i)]);
      d.out += "\n";
    }
  });
  // The sizes of the arrays are recorded beside their used records, so that a write-back which
  // merely lengthens one of them is noticed too.
  d.out += std::to_string(m.EntNo.size()) + " ";
  ForEachKind([&](auto kind) { d.out += std::to_string((m.*kind.kArray).size()) + " "; });
  return d.out;
}

TEST_F(JwwWriteBackTest, ModelStaysAsItWas) {
  AddWholeCatalog(g);
  // These lines give curves 2, 1, 2, out of order, so that S_EntAllp has something to regroup and
  // any sorting done in the model itself would show in the dump.
  AddLine(g, kStored, 2, 0, 0, 1, 1);
  AddLine(g, kStored, 1, 1, 1, 2, 2);
  AddLine(g, kStored, 2, 1, 1, 2, 2);
  const std::string before = Dump(g);
  const int curLGrp = g.CurLGrp;
  const int curLay = g.CurLay;
  // Repeating the calls with and without overrides also catches an override stored in a record,
  // and a change that only a second pass would make.
  for (int round = 0; round < 2; ++round) {
    EntAll(g, kGiven);
    EntAllp(g, kGiven);
    EntAll(g, kKeep);
    EntAllp(g, kKeep);
  }
  EXPECT_EQ(Dump(g), before);
  EXPECT_EQ(g.CurLGrp, curLGrp);
  EXPECT_EQ(g.CurLay, curLay);
}

TEST_F(JwwWriteBackTest, LastSentValuesHoldTheRestoredGroupAndLayer) {
  AddCatalogDim(g);
  EntAll(g, kGiven);
  // The dimension was sent in group 6 and layer 7, but the remembered values must be 1 and 2 from
  // the restore. Otherwise a later command for group 1 would be repeated, and one for group 6
  // wrongly left out.
  EXPECT_EQ(Access::w_LGrp(g), 1);
  EXPECT_EQ(Access::w_Lay(g), 2);
  EXPECT_EQ(Access::w_Col(g), 8);
  EXPECT_EQ(Access::w_Ltp(g), 9);
  EXPECT_EQ(Access::w_Wid(g), 11);
  // A given text colour turns the text into a free-size one, so the remembered text kind is 0 and
  // its colour is 12.
  EXPECT_EQ(Access::w_Mjs(g), 0);
  EXPECT_EQ(Access::w_MjsC(g), 12);
  EXPECT_EQ(Access::w_Mbs(g), 4);
  EXPECT_EQ(Access::w_Font(g), u"Font B");
  // Both flags are down because group and layer have been sent since S_Init, so the next command
  // for either goes out only on a change.
  EXPECT_FALSE(Access::w_FlgLGrp(g));
  EXPECT_FALSE(Access::w_FlgLay(g));
}

// ---- S_EntAllp: polylines regrouped ----

// Lines with one set of attributes; the first line out carries the attribute commands.
const Lines kLineAttrs = {u"lg1", u"ly2", u"lc3", u"lt4", u"lw5"};

TEST_F(JwwWriteBackTest, PolylinesComeLastInAscendingCurveNumber) {
  AddLine(g, kStored, 2, 0, 0, 1, 0);  // curve 2, first member
  AddLine(g, kStored, 0, 9, 9, 8, 8);  // no curve
  Add<kEntCircle>(g, {.att = Att(1, 2, 7, 4, 5, 0), .cr = 3});
  AddLine(g, kStored, 1, 5, 0, 6, 0);   // curve 1, first member
  AddLine(g, kStored, 2, 1, 0, 2, 0);   // curve 2, second member
  AddLine(g, kStored, -3, 7, 7, 6, 6);  // a negative curve number counts as none
  AddLine(g, kStored, 1, 6, 0, 7, 0);   // curve 1, second member
  EntAllp(g, kKeep);
  // Entities outside curves keep their index order, so the circle's colour 7 has to be followed by
  // "lc3" for the line with curve number -3. Then curve 1 is written before curve 2, although
  // curve 2 starts the index, and members keep their index order inside each bracket.
  EXPECT_EQ(Sent(g), Concat({kLineAttrs,
                             {u"9 9 8 8", u"lc7", u"ci 0 0 3", u"lc3", u"7 7 6 6", u"pl",
                              u"5 0 6 0", u"6 0 7 0", u"#", u"pl", u"0 0 1 0", u"1 0 2 0", u"#"}}));
}

TEST_F(JwwWriteBackTest, EntAllWritesCurveLinesInPlaceWithoutBrackets) {
  AddLine(g, kStored, 2, 0, 0, 1, 0);
  AddLine(g, kStored, 0, 9, 9, 8, 8);
  AddLine(g, kStored, 1, 5, 0, 6, 0);
  AddLine(g, kStored, 2, 1, 0, 2, 0);
  EntAll(g, kKeep);
  // The curve numbers 2, 0, 1, 2 leave no trace: this call looks at the index order alone, and a
  // reader of the result sees four separate lines.
  EXPECT_EQ(Sent(g), Concat({kLineAttrs, {u"0 0 1 0", u"9 9 8 8", u"5 0 6 0", u"1 0 2 0"}}));
}

TEST_F(JwwWriteBackTest, PolylineBrackets) {
  struct Member {
    int crv;
    double x1, y1, x2, y2;
    int attr;
  };
  struct Case {
    const char* name;
    std::vector<Member> lines;
    Lines want;  // after the attribute commands of the first line
  };
  // The curve number itself is not sent, it only sets the order: numbers 1 and 3 give two brackets
  // with nothing between them. A refused member takes its "z1" with it, so the next member in the
  // bracket is not marked.
  const std::vector<Case> cases = {
      {"a single line: pl after its width and before its z lines",
       {{1, 0, 0, 1, 0, 3}},
       {u"pl", u"z1", u"z2", u"0 0 1 0", u"#"}},
      {"curve numbers 1 and 3 only: two brackets",
       {{3, 0, 0, 1, 0, 0}, {1, 2, 0, 3, 0, 0}},
       {u"pl", u"2 0 3 0", u"#", u"pl", u"0 0 1 0", u"#"}},
      {"a refused member still gets its bracket", {{1, 4, 4, 4, 4, 0}}, {u"pl", u"#"}},
      {"a refused member inside a curve",
       {{1, 0, 0, 1, 0, 0}, {1, 1, 0, 1, 0, 1}, {1, 1, 0, 2, 0, 0}},
       {u"pl", u"0 0 1 0", u"1 0 2 0", u"#"}},
      {"a curve whose members are all refused",
       {{1, 0, 0, 0, 0, 0}, {1, 1, 1, 1, 1, 0}, {2, 0, 0, 1, 0, 0}},
       {u"pl", u"#", u"pl", u"0 0 1 0", u"#"}},
      {"members of one curve apart in the index, other entities between",
       {{1, 0, 0, 1, 0, 0}, {0, 8, 8, 9, 9, 0}, {2, 5, 5, 6, 6, 0}, {1, 1, 0, 2, 0, 0}},
       {u"8 8 9 9", u"pl", u"0 0 1 0", u"1 0 2 0", u"#", u"pl", u"5 5 6 6", u"#"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TJGdata m;
    ReadyForOutput(m);
    for (const Member& l : c.lines) {
      TJwwEntAttr a = kStored;
      a.Attr = l.attr;
      AddLine(m, a, l.crv, l.x1, l.y1, l.x2, l.y2);
    }
    m.S_Init();
    EntAllp(m, kKeep);
    EXPECT_EQ(Sent(m), Concat({kLineAttrs, c.want}));
  }
}

TEST_F(JwwWriteBackTest, PolylineMembersCarryTheirOwnAttributesInsideTheBracket) {
  AddLine(g, Att(1, 2, 3, 4, 5, 0), 1, 0, 0, 1, 0);
  AddLine(g, Att(1, 2, 6, 4, 5, 0), 1, 1, 0, 2, 0);
  AddLine(g, Att(3, 2, 6, 4, 5, 0), 1, 2, 0, 3, 0);
  EntAllp(g, kKeep);
  // The bracket stays open while attributes change inside it. A new group also brings out the
  // layer again, "lg3" and then "ly2", although the layer has not changed; the restore does the
  // same with "lg1" and "ly2".
  EXPECT_EQ(Sent(g), Concat({kLineAttrs,
                             {u"pl", u"0 0 1 0", u"lc6", u"1 0 2 0", u"lg3", u"ly2", u"2 0 3 0",
                              u"#", u"lg1", u"ly2"}}));
}

TEST_F(JwwWriteBackTest, PolylinesTakeTheOverrides) {
  AddLine(g, kStored, 1, 0, 0, 1, 0);
  AddLine(g, kStored, 1, 1, 0, 2, 0);
  EntAllp(g, kGiven);
  // Both members share the given attributes, so these go out once, before "pl", and the restore
  // comes after the closing "#".
  EXPECT_EQ(Sent(g), (Lines{u"lg6", u"ly7", u"lc8", u"lt9", u"lw11", u"pl", u"0 0 1 0", u"1 0 2 0",
                            u"#", u"lg1", u"ly2"}));
}

TEST_F(JwwWriteBackTest, HugeAndSparseCurveNumbersAreWrittenWithoutHanging) {
  AddLine(g, kStored, 2000000000, 0, 0, 1, 0);
  AddLine(g, kStored, 7, 1, 0, 2, 0);
  // This is the largest value of a 32-bit int. Counting through the numbers one at a time would
  // take billions of steps, and a counter raised past this curve would overflow.
  AddLine(g, kStored, 2147483647, 2, 0, 3, 0);
  EntAllp(g, kKeep);
  EXPECT_EQ(Sent(g),
            Concat({kLineAttrs,
                    {u"pl", u"1 0 2 0", u"#", u"pl", u"0 0 1 0", u"#", u"pl", u"2 0 3 0", u"#"}}));
}

TEST_F(JwwWriteBackTest, WithoutCurvesEntAllpWritesWhatEntAllWrites) {
  AddWholeCatalog(g);
  EntAll(g, kGiven);
  const Lines all = Sent(g);
  TJGdata m;
  ReadyForOutput(m);
  // The catalogue's line has curve number 0, so the second pass has nothing to write and both
  // calls must agree to the last line.
  AddWholeCatalog(m);
  m.S_Init();
  EntAllp(m, kGiven);
  EXPECT_EQ(Sent(m), all);
}

// ---- Esc ----

TEST_F(JwwWriteBackTest, EntAllPollsEscAtEveryHundredthPosition) {
  struct Case {
    int entities;
    int polls;
  };
  // The polls fall at positions 0, 100, 200 and so on, which makes the number of entities divided
  // by 100 and rounded up: 100 entities are polled once and 101 twice, at 0 and at 100.
  const std::vector<Case> cases = {{0, 0},   {1, 1},   {99, 1},  {100, 1},
                                   {101, 2}, {200, 2}, {201, 3}, {1000, 10}};
  for (const Case& c : cases) {
    for (const bool polylines : {false, true}) {
      SCOPED_TRACE(std::to_string(c.entities) + (polylines ? " S_EntAllp" : " S_EntAll"));
      TJGdata m;
      // The end point i + 1 keeps each line from having zero length, because a refused line would
      // spoil the count of lines below.
      for (int i = 0; i < c.entities; ++i) AddLine(m, kStored, 0, 0, 0, i + 1, 0);
      m.S_Init();
      EscapeKey esc;
      polylines ? EntAllp(m, kKeep) : EntAll(m, kKeep);
      EXPECT_EQ(esc.Calls(), c.polls);
      // lg ly lc lt, one line each, the restore to group 0 and layer 0
      EXPECT_EQ(m.t_MemN, c.entities == 0 ? 2 : 4 + c.entities + 2);
    }
  }
}

// Esc down at the first poll: what the caller had buffered, "bz" and every entity are gone, and
// only the restore is left, as far as it is needed.
TEST_F(JwwWriteBackTest, EscAtTheFirstPollEmptiesTheBuffer) {
  struct Case {
    const char* name;
    void (*before)(TJGdata&);
    Lines want;
  };
  const std::vector<Case> cases = {
      {"fresh output state: group and layer forced", [](TJGdata&) {}, {u"lg1", u"ly2"}},
      {"group and layer already sent",
       [](TJGdata& m) {
         m.S_LGrp(1);
         m.S_Lay(2);
       },
       {}},
      {"group sent, layer differs",
       [](TJGdata& m) {
         m.S_LGrp(1);
         m.S_Lay(5);
       },
       {u"ly2"}},
  };
  for (const Case& c : cases) {
    for (const bool polylines : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (polylines ? " S_EntAllp" : " S_EntAll"));
      TJGdata m;
      m.WidF = true;
      m.Zusun = true;
      m.CurLGrp = 1;
      m.CurLay = 2;
      AddWholeCatalog(m);
      AddLine(m, kStored, 1, 0, 0, 1, 0);
      m.S_Init();
      m.S_Comment(u"the caller's own line");
      // Sending a colour beforehand leaves a remembered value behind. The abort throws away the
      // line "lc5" itself but not the memory of it, which the checks at the end rely on.
      m.S_Col(5, 0);
      c.before(m);
      // The key reader is installed after the preparation and is down from its first call, so the
      // write-back is stopped at position 0, before it sends an entity.
      EscapeKey esc(1);
      polylines ? EntAllp(m, kKeep) : EntAll(m, kKeep);
      EXPECT_EQ(esc.Calls(), 1);
      // In the last case group 1 and layer 5 were sent by hand, so the restore needs "ly2" alone,
      // even though the lines that set group 1 have been discarded.
      EXPECT_EQ(Sent(m), c.want);
      // The abort leaves the last-sent values and the force flags as they were.
      EXPECT_EQ(Access::w_Col(m), 5);
      EXPECT_FALSE(Access::w_FlgCol(m));
      EXPECT_TRUE(Access::w_FlgLtp(m));
    }
  }
}

TEST_F(JwwWriteBackTest, EscAtPosition100StopsAfterTheFirstHundred) {
  for (const bool polylines : {false, true}) {
    SCOPED_TRACE(polylines ? "S_EntAllp" : "S_EntAll");
    TJGdata m;
    m.CurLGrp = 1;
    m.CurLay = 2;
    for (int i = 0; i < 250; ++i) AddLine(m, Att(3, 4, 1, 1, 0, 0), 0, 0, 0, i + 1, 0);
    AddLine(m, kStored, 1, 0, 0, 1, 0);
    m.S_Init();
    // Call 1 is the poll at position 0 and call 2 the one at position 100, so the first hundred
    // lines are processed before the stop. The curve at the end of the index must not start a
    // second pass, or more calls would be counted.
    EscapeKey esc(2);
    polylines ? EntAllp(m, kKeep) : EntAll(m, kKeep);
    EXPECT_EQ(esc.Calls(), 2);
    // Lines 0 to 99 went out in group 3 and were discarded; the restore returns to group 1.
    EXPECT_EQ(Sent(m), (Lines{u"lg1", u"ly2"}));
    // The discarded lines had set the remembered group to 3. It has to be 1 again, in step with
    // the "lg1" that remains in the buffer.
    EXPECT_EQ(Access::w_LGrp(m), 1);
  }
}

TEST_F(JwwWriteBackTest, EntAllpPollsOncePerCurveNumberInTheSecondPass) {
  struct Case {
    const char* name;
    std::vector<int> curves;  // one line each, in index order
    int firstPassPolls;
    int secondPassPolls;
  };
  // Numbers without lines are polled as well: curves 1 and 3 cost three polls, for 1, 2 and 3. In
  // the last case six are due: the run 1 to 6, curve 7, the run up to 1999999999, curve
  // 2000000000, the run after it and curve 2147483647.
  const std::vector<Case> cases = {
      {"no curves", {0, 0, 0}, 1, 0},
      {"curves 1 and 3", {1, 0, 3}, 1, 3},
      {"curves 1, 1, 2", {1, 1, 2}, 1, 2},
      {"a single line of curve 5", {5}, 1, 5},
      {"curve 10000", {10000}, 1, 10000},
      {"descending", {4, 3, 2, 1}, 1, 4},
      // Beyond 10000 and beyond the size of the index, each run of numbers without lines is
      // polled once: curve 1, the run 2 to 19999, curve 20000.
      {"sparse: curves 1 and 20000", {1, 20000}, 1, 3},
      {"sparse: a single line of curve 2000000000", {2000000000}, 1, 2},
      {"sparse: curves 7, 2000000000 and 2147483647", {2000000000, 7, 2147483647}, 1, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TJGdata m;
    for (std::size_t i = 0; i < c.curves.size(); ++i) {
      AddLine(m, kStored, c.curves[i], 0, 0, static_cast<double>(i) + 1, 0);
    }
    m.S_Init();
    EscapeKey esc;
    EntAllp(m, kKeep);
    EXPECT_EQ(esc.Calls(), c.firstPassPolls + c.secondPassPolls);
  }
}

// While the highest curve number is within the size of the index, every curve number from 1 to
// the highest is polled, however large the gap.
TEST_F(JwwWriteBackTest, EntAllpPollsEveryCurveNumberUpToTheSizeOfTheIndex) {
  // The value is above 10000 on purpose: a highest curve of 12000 is still polled number by number
  // because the index has 12000 entries too, made of the first line, 11998 lines without a curve
  // and the last line.
  const int n = 12000;
  AddLine(g, kStored, 1, 0, 0, 1, 0);
  for (int i = 1; i < n - 1; ++i) AddLine(g, kStored, 0, 0, 0, i + 1, 0);
  AddLine(g, kStored, n, 0, 0, 2, 0);
  EscapeKey esc;
  EntAllp(g, kKeep);
  // The first pass polls 120 times, once per hundred positions, and the second 12000 times, once
  // per curve number: 12120 in total.
  EXPECT_EQ(esc.Calls(), n / 100 + n);
}

TEST_F(JwwWriteBackTest, EscInTheSecondPassAbortsBeforeTheNextCurve) {
  struct Case {
    const char* name;
    std::vector<int> curves;
    int downAt;  // the call that finds the key down
    int calls;
  };
  // Call 1 belongs to the first pass, so call 2 is curve 1 and call 3 is curve 2. With curves 1
  // and 2000000000, call 3 is the gap between them and call 4 the last curve.
  const std::vector<Case> cases = {
      {"at curve 2", {1, 2, 3}, 3, 3},
      {"at curve 1", {1, 2, 3}, 2, 2},
      {"at the number without lines", {1, 3}, 3, 3},
      {"in a sparse gap", {1, 2000000000}, 3, 3},
      {"at the last curve", {1, 2000000000}, 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TJGdata m;
    m.Zusun = true;
    m.CurLGrp = 1;
    m.CurLay = 2;
    AddCatalogCircle(m);
    for (const int crv : c.curves) AddLine(m, kStored, crv, 0, 0, 1, 0);
    m.S_Init();
    EscapeKey esc(c.downAt);
    EntAllp(m, kKeep);
    EXPECT_EQ(esc.Calls(), c.calls);
    // The circle and the lines sent in group 1 were discarded; group 1 and layer 2 are the last
    // values sent, so the restore has nothing to add.
    EXPECT_EQ(Sent(m), Lines{});
  }
}

TEST_F(JwwWriteBackTest, EscInTheFirstPassSkipsTheSecond) {
  // Each line is a curve of its own, so the first pass writes none of them, yet their positions
  // still count for the polls at 0 and 100.
  for (int i = 0; i < 150; ++i) AddLine(g, kStored, i + 1, 0, 0, 1, 0);
  EscapeKey esc(2);
  EntAllp(g, kKeep);
  EXPECT_EQ(esc.Calls(), 2);
  // Unlike in the test above, nothing was sent before the stop, so group and layer are still
  // unsent and the restore writes both.
  EXPECT_EQ(Sent(g), (Lines{u"lg1", u"ly2"}));
}

TEST_F(JwwWriteBackTest, EscapeReaderIsUsedThroughMyFunc) {
  EscapeKey esc(1);
  EXPECT_TRUE(MyFunc::EscapePressed());
  EXPECT_EQ(esc.Calls(), 1);
}

// ---- A host's file, loaded and written back ----

std::u16string DataFile(const char* name) {
  // K715_TEST_DATA is a string set by the build that names the folder of test data.
  return U16(std::string(K715_TEST_DATA) + "/" + name);
}

// The fixture holds every kind: lines, two curves read in file order and a third on another
// layer, circle, arc, a standard and a free-size text, point, mark, dimension, block and the
// seven solids.
TEST(JwwWriteBackFile, HostsFileIsWrittenBackInIndexOrder) {
  // A real Esc key pressed on the machine during the run would abort the write-back, so the
  // system's reader is replaced even in tests that do not count polls.
  EscapeKey esc;  // never down
  // The expected output is cut into pieces shared by both calls: the pieces hold what keeps its
  // relative order, and only the curve lines move between the two results.
  const Lines entities = {
      u"lg2", u"ly3", u"lc5", u"lt2", u"lw20", u"z1", u"0 0 100 0",
  };
  const Lines others = {
      u"ci 50 50 10",
      u"ci 50 50 20 0 90 1 0",
  };
  const Lines texts = {
      u"cn3",
      u"cc2",
      u"cn\"$MS Mincho",
      u"ch 5 5 1 0 \"hello world",
      u"cn0 2.5 2.5 0.5 7",
      u"cv 5 10 0 1 \"vertical",
      u"pn4",
      u"pt 1 2",
      u"pt 3 4 2 45 1",
      u"lc6",
      u"msg",
      u"0 0 200 0",
      u"cs 100 5 10 0 \"200",
      u"lc10 16711680",
      u"sl 0 0 10 0 10 10 0 10",
      u"sl 0 0 10 0 5 5",
      u"sl 0 0 5 5",
      u"lc2",
      u"sc 0 0 10 1 0 0 360 0",
      u"se 0 0 10 1 0 0 360 100",
      u"so 0 0 10 1 0 0 360 5",
      u"sg 0 0 10 1 0 0 360 5",
  };
  {
    SCOPED_TRACE("S_EntAll");
    TJGdata g;
    g.OpenTempFile(DataFile("writeback_model.txt"));
    ASSERT_EQ(g.EntN, 21);
    g.S_Init();
    EntAll(g, kKeep);
    // Curve 1 needs no colour command here, since the line before it has the same colour 5. In the
    // S_EntAllp result below it follows the solids of colour 2, and "lc5" has to be sent.
    EXPECT_EQ(Sent(g), Concat({{u"bz"},
                               entities,
                               {u"0 0 10 0", u"10 0 10 10"},
                               others,
                               {u"lc3", u"20 20 30 30"},
                               texts,
                               {u"ly4", u"40 40 50 50", u"50 50 60 60", u"ly3"}}));
  }
  {
    SCOPED_TRACE("S_EntAllp");
    TJGdata g;
    g.OpenTempFile(DataFile("writeback_model.txt"));
    g.S_Init();
    EntAllp(g, kKeep);
    EXPECT_EQ(Sent(g),
              Concat({{u"bz"},
                      entities,
                      others,
                      texts,
                      {u"lc5", u"pl", u"0 0 10 0", u"10 0 10 10", u"#",              // curve 1
                       u"lc3", u"pl", u"20 20 30 30", u"#",                          // curve 2
                       u"ly4", u"lc2", u"pl", u"40 40 50 50", u"50 50 60 60", u"#",  // curve 3
                       u"ly3"}}));
  }
}

// ---- Round trip: load, write every entity back, save, load again ----

// A temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    // The counter separates folders made by one process and the random number separates processes
    // running at the same time, so parallel test runs do not share files.
    static std::atomic<unsigned> serial{0};
    std::random_device rd;
    dir_ = fs::temp_directory_path() /
           ("JwwWriteBack_" + std::to_string(rd()) + "_" + std::to_string(serial++));
    fs::create_directories(dir_);
  }
  ~TempFolder() {
    // With an error code remove_all reports failure without throwing, which matters because an
    // exception leaving a destructor ends the program. A folder that cannot be removed is simply
    // left behind.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  fs::path Path(const char* name) const { return dir_ / name; }

 private:
  fs::path dir_;
};

// Writes a host's file of random entities of every kind, each behind the attribute lines the
// host writes, in UTF-8 with its byte-order mark. Numbers have at most 15 significant digits; a
// few entities are of the kinds the output commands refuse or normalise.
class HostFileWriter {
 public:
  // A seed repeats its file within one build. Another standard library may differ, because the
  // mapping of uniform_int_distribution and the order in which the operands of + are evaluated are
  // not fixed by the language.
  explicit HostFileWriter(unsigned seed) : rng_(seed) {}

  std::string Generate() {
    out_ = "\xEF\xBB\xBF";
    if (Chance(50)) Put("bz");
    Put("hk 0");
    for (const char* key : {"hcw", "hch", "hcd"}) {
      std::string line = key;
      // Ten numbers are written because a text picks its standard kind from 1 to 10.
      for (int k = 1; k <= 10; ++k) line += " " + Positive();
      Put(line);
    }
    std::string hcc = "hcc";
    for (int k = 1; k <= 10; ++k) hcc += " " + std::to_string(Int(0, 9));
    Put(hcc);
    const int count = Int(20, 60);
    for (int i = 0; i < count; ++i) Entity();
    return out_;
  }

 private:
  int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }
  // The draw is from 1 to 100 with both ends included, so 5 means the values 1 to 5, and 0 would
  // mean never.
  bool Chance(int percent) { return Int(1, 100) <= percent; }
  void Put(const std::string& line) { out_ += line + "\r\n"; }
  // The value indexes a string of sixteen digits without a check, so it must be 0 to 15.
  static std::string Hex(int v) { return std::string(1, "0123456789ABCDEF"[v]); }

  // A decimal of 1 to 15 significant digits, plain or with an exponent, never within 1e-10 of 0.
  std::string Digits() {
    const int k = Int(1, 15);
    // The first digit is 1 to 9, so the number cannot be zero and its count of significant digits
    // is really k.
    std::string d(1, static_cast<char>('1' + Int(0, 8)));
    for (int i = 1; i < k; ++i) d += static_cast<char>('0' + Int(0, 9));
    if (Chance(10)) {
      // The first digit stands before the point, so the digits 1234 with exponent 5 become
      // "1.234E5". The smallest possible value is 1E-9, still above the 1e-10 that the commands
      // treat as zero.
      return d.substr(0, 1) + (k > 1 ? "." + d.substr(1) : "") + "E" + std::to_string(Int(-9, 20));
    }
    // With the digits 1234, p = -2 gives "0.001234", p = 2 gives "12.34" and p = 6 gives "123400".
    // The test for p >= k has to come before the split, or p = 4 would leave a point with nothing
    // behind it.
    const int p = Int(-3, 8);  // the value is 0.d times 10 to the power p
    if (p <= 0) return "0." + std::string(static_cast<std::size_t>(-p), '0') + d;
    if (p >= k) return d + std::string(static_cast<std::size_t>(p - k), '0');
    return d.substr(0, static_cast<std::size_t>(p)) + "." + d.substr(static_cast<std::size_t>(p));
  }
  std::string Number() { return (Chance(40) ? "-" : "") + Digits(); }
  std::string Positive() { return Digits(); }
  std::string Numbers(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " " : "") + Number();
    return s;
  }
  int Colour() {
    // Six draws in ten give 0 to 9, three give 101 to 356 and one gives -1. Colour 10 is left out
    // on purpose, because it means something different for solids and Attributes decides on it.
    const int r = Int(0, 9);
    if (r < 6) return Int(0, 9);
    if (r < 9) return Int(101, 356);
    return -1;
  }
  int Width() {
    if (Chance(5)) return Chance(50) ? 40000 : -5;  // S_Wid writes these as 0
    return Int(0, 100);
  }
  int LineType() {
    const int r = Int(0, 2);
    // The three ranges are equally likely, whatever their length.
    return r == 0 ? Int(1, 9) : (r == 1 ? Int(11, 19) : Int(31, 40));
  }

  // Layer group, layer, colour (solid colour for solids), line type and width.
  void Attributes(bool solid) {
    Put("lg" + Hex(Int(0, 15)));
    Put("ly" + Hex(Int(0, 15)));
    if (solid && Chance(50)) {
      const int value = Chance(5) ? 20000000 : Int(0, 16777215);  // out of range: written as 0
      Put("lc10 " + std::to_string(value));
    } else {
      int c = Chance(10) ? 10 : Colour();
      // For a solid, colour 10 calls for an RGB value behind it. A bare "lc10" has none, so colour
      // 4 takes its place.
      if (solid && c == 10) c = 4;
      Put("lc" + std::to_string(c));
    }
    Put("lt" + std::to_string(LineType()));
    Put("lw" + std::to_string(Width()));
  }
  void TextAttributes() {
    if (Chance(50)) {
      Put("cn" + std::to_string(Int(1, 10)));
    } else {
      Put("cn0 " + Positive() + " " + Positive() + " " + Positive() + " " +
          std::to_string(Colour()));
    }
    Put("cc" + std::to_string(Int(0, 8)));
    static const char* const fonts[] = {"ＭＳ ゴシック", "MS Mincho", "Arial", "游明朝"};
    if (Chance(70)) Put(std::string("cn\"$") + fonts[Int(0, 3)]);
  }
  std::string Text() {
    static const char* const texts[] = {
        "abc", "hello world", "日本語のテキスト", "say \"hi\"", "a=b", "  lead", "１２３"};
    if (Chance(5)) return "  ";  // blank: refused
    return texts[Int(0, 6)];
  }
  // The four numbers of a text line; both direction values 0 now and then (refused).
  std::string TextNumbers() {
    // The first two numbers are the position and the last two the direction, and the text is
    // refused only if both direction values are zero.
    if (Chance(5)) return Numbers(2) + " 0 0";
    return Numbers(4);
  }
  // "hhp" and "z" lines for the next entity.
  void Picks() {
    if (Chance(20)) Put("hhp" + std::to_string(Int(1, 99)));
    if (Chance(30)) {
      // The bits are drawn as one number, so 5 gives "z1" and "z3", and at least one line is
      // written because 0 is not drawn.
      const int bits = Int(1, 31);
      for (int b = 0; b < 5; ++b) {
        if (bits & (1 << b)) Put("z" + std::to_string(b + 1));
      }
    }
  }
  std::string LineNumbers() {
    if (Chance(5)) {  // zero length: refused
      // Each coordinate is drawn once and its text used twice, so both ends are read as exactly
      // the same number.
      const std::string x = Number();
      const std::string y = Number();
      return x + " " + y + " " + x + " " + y;
    }
    return Numbers(4);
  }

  void Entity() {
    // Sixteen draws cover the kinds unevenly: 9, 10 and 11 lead to the cornered solids, and 14 and
    // 15 share the last branch.
    switch (Int(0, 15)) {
      case 0:
        Attributes(false);
        Picks();
        Put(LineNumbers());
        break;
      case 1: {  // a polyline: members share the attributes set before "pl"
        Attributes(false);
        Put("pl");
        // No members at all is a possible draw, which gives a "pl" without lines, and three
        // polylines in ten have no closing "#".
        const int members = Int(0, 4);
        for (int m = 0; m < members; ++m) {
          Picks();
          Put(LineNumbers());
        }
        if (Chance(70)) Put("#");
        break;
      }
      case 2:
        Attributes(false);
        Picks();
        Put("ci " + Numbers(2) + " " + (Chance(5) ? "0" : Positive()));
        break;
      case 3:
        Attributes(false);
        Picks();
        Put("ci " + Numbers(2) + " " + Positive() + " " + Numbers(2) + " " +
            (Chance(5) ? "0" : Number()) + " " + Number());
        break;
      case 4: {
        static const char* const keys[] = {"ch", "cv", "cs", "cr", "co",
                                           "cp", "ct", "ck", "cz", "c2"};
        Attributes(false);
        TextAttributes();
        Picks();
        Put(std::string(keys[Int(0, 9)]) + " " + TextNumbers() + " \"" + Text());
        break;
      }
      case 5:
        Attributes(false);
        Put("pn" + std::to_string(Colour()));
        Picks();
        Put("pt " + Numbers(2));
        break;
      case 6:
        Attributes(false);
        Put("pn" + std::to_string(Colour()));
        Picks();
        // The size 0 and the codes outside -7 to 11 are normalised and not refused: the size comes
        // back as 1 and the code as -3.
        Put("pt " + Numbers(2) + " " + (Chance(5) ? "0" : Number()) + " " + Number() + " " +
            std::to_string(Int(-9, 13)));
        break;
      case 7: {  // a dimension carries no "z" lines: the host puts them before the whole
        Attributes(false);
        TextAttributes();
        Put("msg");
        Put(Numbers(4));
        std::string text = Text();
        // A blank text would have the whole dimension refused, so it is replaced.
        if (text == "  ") text = "100";
        Put("cs " + Numbers(3) + " " + Positive() + " \"" + text);
        break;
      }
      case 8:
        Attributes(false);
        Put("BL " + Numbers(2) + " block" + std::to_string(Int(1, 9)));
        break;
      case 9:
      case 10:
      case 11:
        Attributes(true);
        Picks();
        // The draw gives 4, 6 or 8 numbers, that is two, three or four corners, and the corner
        // count alone decides the kind of solid.
        Put("sl " + Numbers(2 * (Int(0, 2) + 2)));
        break;
      case 12: {
        static const int codes[] = {-1, 0, 5, 100, 1};  // 1: refused
        Attributes(true);
        Picks();
        Put("sc " + Numbers(2) + " " + Positive() + " " + (Chance(5) ? "0" : Number()) + " " +
            Numbers(3) + " " + std::to_string(codes[Int(0, 4)]));
        break;
      }
      case 13: {
        static const int codes[] = {0, 100, 0, 100, 5};  // 5: refused by the "se" command
        Attributes(true);
        Picks();
        Put("se " + Numbers(2) + " " + Positive() + " " + Number() + " " + Numbers(3) + " " +
            std::to_string(codes[Int(0, 4)]));
        break;
      }
      default: {
        Attributes(true);
        Picks();
        // Starting at 2 leaves at least the inner radius 1 below the outer one, so the range 1 to
        // r - 1 is never empty.
        const int r = Int(2, 1000);
        const int ri = Chance(5) ? r : Int(1, r - 1);  // an inner radius of r: refused
        Put(std::string(Chance(50) ? "so " : "sg ") + Numbers(2) + " " + std::to_string(r) + " " +
            Number() + " " + Numbers(3) + " " + std::to_string(ri));
        break;
      }
    }
  }

  std::mt19937 rng_;
  std::string out_;
};

// One entity as the output carries it: the fields the writer sends for its kind, after the
// normalisation of the commands; IPNo, the line type of kinds that send none, and the sizes of
// standard text kinds (the header's table is not written back) are left out.
struct Carried {
  bool written = true;  // false: a block, or an entity the output commands refuse
  bool line = false;
  int crv = 0;
  std::string fields;
};

bool Zero(double v) {
  // The limit itself counts as zero here, while Meet below asks for a distance strictly under it.
  // These checks have to agree with those of the output commands, since they predict which
  // entities are refused.
  return v <= 1e-10 && v >= -1e-10;
}

bool Meet(double x1, double y1, double x2, double y2) {
  return std::abs(x1 - x2) < 1e-10 && std::abs(y1 - y2) < 1e-10;
}

// What the write-back carries of an entity, field by field in the order it goes out.
struct Carrier {
  Carried c;
  void Num(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, " %a", v);
    c.fields += buf;
  }
  void Nums(std::initializer_list<double> vs) {
    for (const double v : vs) Num(v);
  }
  void Whole(int v) { c.fields += " " + std::to_string(v); }
  // Widths from 0 to 30000 are sent as they are, and anything outside becomes 0: both 40000 and -5
  // do.
  void Width(int w) { Whole(w < 0 || w > 30000 ? 0 : w); }
  // When bit 16 is set, bit 8 is dropped, because 23 is 16 + 4 + 2 + 1. So 31 is carried as 23 and
  // 24 as 16, while 12 stays 12.
  void Bits(int a) { Whole((a & 16) ? (a & 23) : (a & 15)); }
  void Group(const TJwwEntAttr& a) {
    Whole(a.LGrp);
    Whole(a.Lay);
  }
  // Group, layer, colour, line type, width and "z" bits of a line-like entity.
  void LineAttributes(const TJwwEntAttr& a) {
    Group(a);
    Whole(a.Col);
    Whole(a.Ltp);
    Width(a.Wid);
    Bits(a.Attr);
  }
  void PointAttributes(const TJwwEntAttr& a) {
    Group(a);
    Whole(a.Col);
    Width(a.Wid);
    Bits(a.Attr);
  }
  void SolidColour(const TJwwEntAttr& a, int color) {
    Whole(a.Col);
    // The RGB value matters only with colour 10. For other colours it is not sent, so comparing it
    // would report a difference that the file cannot avoid.
    if (a.Col == 10) Whole(color < 0 || color > 16777215 ? 0 : color);
  }
  void TextSize(const TJwwEntText& t) {
    Whole(t.cc);
    Whole(t.cn);
    if (t.cn == 0) {
      Nums({t.mw, t.mh, t.md});
      Whole(t.att.Col);
    }
  }
  void Strings(const TJwwEntText& t) { c.fields += "|" + U8(t.fo) + "|" + U8(t.st); }
};

bool Visible(const std::u16string& s) {
  return !MyFunc::RemoveBlanks(s).empty();
}

void Carry(Carrier& k, const TJwwEntLine& r, int) {
  k.LineAttributes(r.att);
  k.Nums({r.x1, r.y1, r.x2, r.y2});
  k.c.line = true;
  // The curve number is kept outside the compared fields because writing renumbers the curves. It
  // is recorded for a refused line too, since such a line still gives its curve a bracket.
  k.c.crv = r.CrvNo;
  k.c.written = !Meet(r.x1, r.y1, r.x2, r.y2);
}
void Carry(Carrier& k, const TJwwEntCircle& r, int) {
  k.LineAttributes(r.att);
  k.Nums({r.cx, r.cy, r.cr});
  k.c.written = r.cr > 1e-10;
}
void Carry(Carrier& k, const TJwwEntArc& r, int) {
  k.LineAttributes(r.att);
  k.Nums({r.cx, r.cy, r.cr, r.sa, r.ea, r.he, r.ka});
  k.c.written = r.cr > 1e-10 && !Zero(r.he);
}
void Carry(Carrier& k, const TJwwEntText& r, int) {
  k.Group(r.att);
  k.Bits(r.att.Attr);
  // Colour, line type and width as sent for lines are not compared here, as a text does not send
  // them. Its own colour is added by TextSize when the size is free.
  k.Whole(r.no);
  k.TextSize(r);
  k.Nums({r.x1, r.y1, r.x2, r.y2});
  k.Strings(r);
  k.c.written = !(Zero(r.x2) && Zero(r.y2)) && Visible(r.st);
}
void Carry(Carrier& k, const TJwwEntPnt& r, int) {
  k.PointAttributes(r.att);
  k.Nums({r.px, r.py});
}
void Carry(Carrier& k, const TJwwEntMark& r, int) {
  k.PointAttributes(r.att);
  k.Nums({r.px, r.py, Zero(r.bai) ? 1.0 : r.bai, r.ang});
  k.Whole(r.cod < -7 || r.cod > 11 ? -3 : r.cod);
}
void Carry(Carrier& k, const TJwwEntDim& r, int) {
  k.Group(r.att);
  k.Bits(r.att.Attr);
  // Colour, type and width come from the line inside the dimension, while the group, layer and "z"
  // bits above come from the dimension itself, just as the output mixes them.
  k.Whole(r.lin.att.Col);
  k.Whole(r.lin.att.Ltp);
  k.Width(r.lin.att.Wid);
  k.Nums({r.lin.x1, r.lin.y1, r.lin.x2, r.lin.y2});
  k.Whole(r.txt.no);
  k.TextSize(r.txt);
  k.Nums({r.txt.x1, r.txt.y1, r.txt.x2, r.txt.y2});
  k.Strings(r.txt);
  // The line and the text go out as one unit, so a fault in either one, such as a zero-length line
  // or a blank text, keeps back the whole dimension.
  k.c.written = !Meet(r.lin.x1, r.lin.y1, r.lin.x2, r.lin.y2) &&
                !(Zero(r.txt.x2) && Zero(r.txt.y2)) && Visible(r.txt.st);
}
void Carry(Carrier& k, const TJwwEntBlk&, int) {
  k.c.written = false;
}
void Carry(Carrier& k, const TJwwEntSld2& r, int) {
  k.Group(r.att);
  k.SolidColour(r.att, r.Color);
  // The two-point solid carries a width; the solids with three and four corners do not.
  k.Width(r.att.Wid);
  k.Bits(r.att.Attr);
  k.Nums({r.x1, r.y1, r.x2, r.y2});
  k.c.written = !Meet(r.x1, r.y1, r.x2, r.y2);
}
void Carry(Carrier& k, const TJwwEntSld3& r, int) {
  k.Group(r.att);
  k.SolidColour(r.att, r.Color);
  k.Bits(r.att.Attr);
  k.Nums({r.x1, r.y1, r.x2, r.y2, r.x3, r.y3});
  // All three pairs of corners are tested, the closing one from the third back to the first
  // included, and one pair that meets is enough for a refusal.
  k.c.written = !Meet(r.x1, r.y1, r.x2, r.y2) && !Meet(r.x2, r.y2, r.x3, r.y3) &&
                !Meet(r.x3, r.y3, r.x1, r.y1);
}
void Carry(Carrier& k, const TJwwEntSld4& r, int) {
  k.Group(r.att);
  k.SolidColour(r.att, r.Color);
  k.Bits(r.att.Attr);
  k.Nums({r.x1, r.y1, r.x2, r.y2, r.x3, r.y3, r.x4, r.y4});  // the generated corners are distinct
}
void Carry(Carrier& k, const TJwwEntSldC& r, int yn) {
  k.Group(r.att);
  k.SolidColour(r.att, r.Color);
  if (yn == kEntSldE) k.Width(r.att.Wid);
  k.Bits(r.att.Attr);
  k.Nums({r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da});
  k.Whole(r.fl);
  // The kind has to be known because one record type serves two commands: "sc" also takes -1 and
  // 5, which "se" refuses.
  const bool code = yn == kEntSldC ? (r.fl == -1 || r.fl == 0 || r.fl == 5 || r.fl == 100)
                                   : (r.fl == 0 || r.fl == 100);
  k.c.written = r.cr > 1e-10 && !Zero(r.he) && code;
}
void Carry(Carrier& k, const TJwwEntSldD& r, int) {
  k.Group(r.att);
  k.SolidColour(r.att, r.Color);
  k.Bits(r.att.Attr);
  k.Nums({r.cx, r.cy, r.cr, r.he, r.ka, r.sa, r.da, r.ri});
  // The inner radius has to be above zero and below the outer one, each by more than 1e-10.
  k.c.written = r.cr > 1e-10 && r.ri > 1e-10 && r.ri < r.cr - 1e-10 && !Zero(r.he);
}

std::vector<Carried> CarriedEntities(const TJGdata& m) {
  std::vector<Carried> out;
  ForEachEntity(m, [&out](const auto& rec, int yn) {
    Carrier k;
    // The kind number opens the text, so two kinds that share a record type cannot be taken for
    // each other even if their numbers are equal.
    k.c.fields = std::to_string(yn) + ":";
    Carry(k, rec, yn);
    out.push_back(k.c);
  });
  return out;
}

// What a load of the written file must hold: with polylines, every entity but the members first
// and then the curves in ascending number, renumbered from 1 (a curve whose members were all
// refused still has its bracket and so its number); without, every line in place and in no curve.
std::vector<std::string> Expected(const std::vector<Carried>& first, bool polylines) {
  std::vector<std::string> out;
  const auto item = [](const Carried& c, int crv) {
    return c.fields + (c.line ? " crv " + std::to_string(crv) : "");
  };
  for (const Carried& c : first) {
    // With polylines, accepted members are held back for the loops below. A negative curve number
    // counts as no curve, so such a line stays in place and is expected with number 0.
    if (c.written && !(polylines && c.line && c.crv >= 1)) out.push_back(item(c, 0));
  }
  if (!polylines) return out;
  std::vector<int> curves;
  for (const Carried& c : first) {
    // Refused lines are collected as well. If curve 4 has only refused members and curve 9 has
    // good ones, curve 9 is expected as number 2, because the empty bracket of curve 4 used up
    // number 1.
    if (c.line && c.crv >= 1) curves.push_back(c.crv);
  }
  std::sort(curves.begin(), curves.end());
  // Removing repeated numbers this way works on neighbours alone and so needs the sorted order
  // from the line before.
  curves.erase(std::unique(curves.begin(), curves.end()), curves.end());
  for (std::size_t k = 0; k < curves.size(); ++k) {
    // Going through the entities in index order for each curve keeps the members in the order in
    // which they are written.
    for (const Carried& c : first) {
      if (c.line && c.crv == curves[k] && c.written) {
        out.push_back(item(c, static_cast<int>(k) + 1));
      }
    }
  }
  return out;
}

std::vector<std::string> Loaded(const std::vector<Carried>& second) {
  std::vector<std::string> out;
  // The flag written is not looked at: whatever was loaded must be expected, and an entity that
  // should have been refused then shows up as a surplus.
  for (const Carried& c : second)
    out.push_back(c.fields + (c.line ? " crv " + std::to_string(c.crv) : ""));
  return out;
}

void RoundTrip(const std::u16string& input, const TempFolder& folder, bool polylines) {
  EscapeKey esc;  // never down
  TJGdata first;
  first.OpenTempFile(input);
  // An input that loads as empty would pass the comparisons below without testing anything. The
  // check ends this function only, so the caller goes on with its next round.
  ASSERT_GT(first.EntN, 0);
  // The dump is taken before any output, so the comparison after the write-back shows whether
  // writing altered the loaded model.
  const std::string before = Dump(first);
  first.S_Init();
  polylines ? EntAllp(first, kKeep) : EntAll(first, kKeep);
  EXPECT_EQ(Dump(first), before);
  const std::u16string output = folder.Path("JWC_TEMP.TXT").u16string();
  ASSERT_TRUE(first.SaveTempFile(output));

  TJGdata second;
  second.OpenTempFile(output);
  EXPECT_EQ(second.Zusun, first.Zusun);
  EXPECT_EQ(second.MojiCode, first.MojiCode);
  // The first model may hold blocks, but they are not written, so none can come back.
  EXPECT_EQ(second.EntBlkN, 0);
  const std::vector<std::string> got = Loaded(CarriedEntities(second));
  const std::vector<std::string> want = Expected(CarriedEntities(first), polylines);
  // A wrong count does not end the test, because the loop that follows can still show where the
  // two lists part.
  EXPECT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size() && i < want.size(); ++i) {
    if (got[i] != want[i]) {
      ADD_FAILURE() << "entity " << i << "\n  loaded:   " << got[i] << "\n  expected: " << want[i];
      // One missing entity shifts the rest of the list, so only the first difference is worth
      // reporting.
      break;
    }
  }
}

TEST(JwwWriteBackRoundTrip, HostsFileComesBack) {
  TempFolder folder;
  for (const bool polylines : {false, true}) {
    SCOPED_TRACE(polylines ? "S_EntAllp" : "S_EntAll");
    // Both rounds save to the same file name in the folder, and the second simply replaces the
    // output of the first.
    RoundTrip(DataFile("writeback_model.txt"), folder, polylines);
  }
}

TEST(JwwWriteBackRoundTrip, GeneratedModelsComeBack) {
  TempFolder folder;
  const fs::path input = folder.Path("input.txt");
  for (unsigned seed = 1; seed <= 40; ++seed) {
    HostFileWriter writer(seed);
    {
      // The inner block closes the stream, so the file is complete before it is loaded. Binary
      // mode keeps the written line ends as they are on systems that would otherwise translate
      // them.
      std::ofstream out(input, std::ios::binary);
      out << writer.Generate();
    }
    for (const bool polylines : {false, true}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (polylines ? " S_EntAllp" : " S_EntAll"));
      RoundTrip(input.u16string(), folder, polylines);
    }
  }
}

// Beyond 15 significant digits a number comes back rounded to 15.
TEST(JwwWriteBackRoundTrip, LongNumbersComeBackRoundedTo15Digits) {
  EscapeKey esc;  // never down
  TempFolder folder;
  const fs::path input = folder.Path("input.txt");
  {
    std::ofstream out(input, std::ios::binary);
    // The first number has 17 significant digits. Its 15th digit is 5 and a 6 follows, so it
    // rounds up to 0.123456789012346.
    out << "lw1\r\n0.12345678901234567 1 2 3\r\n";
  }
  TJGdata first;
  first.OpenTempFile(input.u16string());
  ASSERT_EQ(first.EntLineN, 1);
  first.S_Init();
  EntAll(first, kKeep);
  const std::u16string output = folder.Path("JWC_TEMP.TXT").u16string();
  ASSERT_TRUE(first.SaveTempFile(output));
  TJGdata second;
  second.OpenTempFile(output);
  ASSERT_EQ(second.EntLineN, 1);
  EXPECT_EQ(second.EntLine[0].x1, MyFunc::TextToFloat(u"0.123456789012346"));
  // The two values must differ, which proves that the load kept the extra digits and that the
  // rounding happened on the way out.
  EXPECT_NE(second.EntLine[0].x1, first.EntLine[0].x1);
  EXPECT_EQ(second.EntLine[0].y2, 3.0);
}

}  // namespace
}  // namespace JwwGaibu
