// Writing the stored entities back: the per-kind command order, the eight overrides, the solid
// colour and text size rules, polylines regrouped by S_EntAllp, the Esc abort and its polls, and
// a round trip of generated models through the file and back.

#include <gtest/gtest.h>

#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "common/MyFunc.h"
#include "platform/Keyboard.h"
#include "tempfile/JwwGaibu.h"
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
  TJwwEntAttr a;
  a.IPNo = ipno;
  a.LGrp = lgrp;
  a.Lay = lay;
  a.Col = col;
  a.Ltp = ltp;
  a.Wid = wid;
  a.Attr = attr;
  return a;
}

// Appends rec as the next record of its kind and gives it the next index entry.
template <class T>
void Add(TJGdata& g, int yn, std::vector<T>& arr, int& count, const T& rec) {
  if (arr.size() <= static_cast<std::size_t>(count))
    arr.resize(static_cast<std::size_t>(count) + 1);
  arr[static_cast<std::size_t>(count)] = rec;
  if (g.EntNo.size() <= static_cast<std::size_t>(g.EntN)) {
    g.EntNo.resize(static_cast<std::size_t>(g.EntN) + 1);
  }
  g.EntNo[static_cast<std::size_t>(g.EntN)] = TJwwEntNo{yn, count};
  ++g.EntN;
  ++count;
}

void AddLine(TJGdata& g, const TJwwEntAttr& att, int crv, double x1, double y1, double x2,
             double y2) {
  TJwwEntLine l;
  l.att = att;
  l.CrvNo = crv;
  l.x1 = x1;
  l.y1 = y1;
  l.x2 = x2;
  l.y2 = y2;
  Add(g, kEntLine, g.EntLine, g.EntLineN, l);
}

// The stored attributes most catalogue entities carry.
const TJwwEntAttr kStored = Att(1, 2, 3, 4, 5, 0, 7);

// One entity of every kind, each with stored attributes that no override below repeats.
struct CatalogEntry {
  const char* name;
  void (*add)(TJGdata&);
};

void AddCatalogLine(TJGdata& g) {
  TJwwEntAttr a = kStored;
  a.Attr = 1;
  AddLine(g, a, 0, 0, 0, 10, 0);
}

void AddCatalogCircle(TJGdata& g) {
  TJwwEntCircle c;
  c.att = kStored;
  c.cx = 1;
  c.cy = 2;
  c.cr = 3;
  Add(g, kEntCircle, g.EntCirc, g.EntCircN, c);
}

void AddCatalogArc(TJGdata& g) {
  TJwwEntArc c;
  c.att = kStored;
  c.att.Attr = 4;
  c.cx = 1;
  c.cy = 2;
  c.cr = 3;
  c.sa = 0;
  c.ea = 90;
  c.he = 1;
  c.ka = 0;
  Add(g, kEntArc, g.EntArc, g.EntArcN, c);
}

TJwwEntText CatalogText(int cn) {
  TJwwEntText t;
  t.att = Att(1, 2, 6, 4, 5, 2);  // Col: the text colour
  t.no = 3;
  t.cc = 1;
  t.cn = cn;
  t.mw = 2.5;
  t.mh = 3.5;
  t.md = 0.5;
  t.x1 = 5;
  t.y1 = 6;
  t.x2 = 1;
  t.y2 = 0;
  t.fo = u"Font A";
  t.st = u"abc";
  return t;
}

void AddCatalogText(TJGdata& g) {
  Add(g, kEntText, g.EntText, g.EntTextN, CatalogText(3));
}

void AddCatalogFreeText(TJGdata& g) {
  TJwwEntText t = CatalogText(0);
  t.no = 0;
  t.st = u"free";
  Add(g, kEntText, g.EntText, g.EntTextN, t);
}

void AddCatalogPoint(TJGdata& g) {
  TJwwEntPnt p;
  p.att = kStored;  // Col: the point colour
  p.att.Attr = 8;
  p.px = 1;
  p.py = 2;
  Add(g, kEntPnt, g.EntPnt, g.EntPntN, p);
}

void AddCatalogMark(TJGdata& g) {
  TJwwEntMark m;
  m.att = kStored;
  m.px = 1;
  m.py = 2;
  m.bai = 1.5;
  m.ang = 30;
  m.cod = 3;
  Add(g, kEntMark, g.EntMark, g.EntMarkN, m);
}

void AddCatalogDim(TJGdata& g) {
  TJwwEntDim d;
  d.att = kStored;
  d.att.Attr = 16;
  d.lin.att = Att(9, 9, 13, 14, 15, 0);  // group and layer of the line are not written
  d.lin.x1 = 0;
  d.lin.y1 = 0;
  d.lin.x2 = 100;
  d.lin.y2 = 0;
  d.txt.att = Att(1, 2, 6, 4, 5, 0);
  d.txt.no = 2;
  d.txt.cc = 2;
  d.txt.cn = 0;
  d.txt.mw = 2;
  d.txt.mh = 2.5;
  d.txt.md = 0;
  d.txt.x1 = 50;
  d.txt.y1 = 5;
  d.txt.x2 = 10;
  d.txt.y2 = 0;
  d.txt.fo = u"Font B";
  d.txt.st = u"100";
  Add(g, kEntDim, g.EntDim, g.EntDimN, d);
}

void AddCatalogBlock(TJGdata& g) {
  TJwwEntBlk b;
  b.att = kStored;
  b.px = 1;
  b.py = 2;
  b.nam = u"name";
  Add(g, kEntBlk, g.EntBlk, g.EntBlkN, b);
}

void AddCatalogSld2(TJGdata& g) {
  TJwwEntSld2 s;
  s.att = kStored;
  s.att.Col = 10;
  s.Color = 255;
  s.x1 = 0;
  s.y1 = 0;
  s.x2 = 5;
  s.y2 = 5;
  Add(g, kEntSld2, g.EntSld2, g.EntSld2N, s);
}

void AddCatalogSld3(TJGdata& g) {
  TJwwEntSld3 s;
  s.att = kStored;
  s.Color = 255;
  s.x1 = 0;
  s.y1 = 0;
  s.x2 = 5;
  s.y2 = 0;
  s.x3 = 5;
  s.y3 = 5;
  Add(g, kEntSld3, g.EntSld3, g.EntSld3N, s);
}

void AddCatalogSld4(TJGdata& g) {
  TJwwEntSld4 s;
  s.att = kStored;
  s.att.Attr = 3;
  s.Color = 255;
  s.x1 = 0;
  s.y1 = 0;
  s.x2 = 5;
  s.y2 = 0;
  s.x3 = 5;
  s.y3 = 5;
  s.x4 = 0;
  s.y4 = 5;
  Add(g, kEntSld4, g.EntSld4, g.EntSld4N, s);
}

TJwwEntSldC CatalogSldC(int fl) {
  TJwwEntSldC s;
  s.att = kStored;
  s.Color = 255;
  s.cx = 1;
  s.cy = 2;
  s.cr = 3;
  s.he = 1;
  s.ka = 0;
  s.sa = 0;
  s.da = 360;
  s.fl = fl;
  return s;
}

void AddCatalogSldC(TJGdata& g) {
  Add(g, kEntSldC, g.EntSldC, g.EntSldCN, CatalogSldC(0));
}

void AddCatalogSldE(TJGdata& g) {
  Add(g, kEntSldE, g.EntSldE, g.EntSldEN, CatalogSldC(100));
}

TJwwEntSldD CatalogSldD() {
  TJwwEntSldD s;
  s.att = kStored;
  s.Color = 255;
  s.cx = 1;
  s.cy = 2;
  s.cr = 3;
  s.he = 1;
  s.ka = 0;
  s.sa = 0;
  s.da = 360;
  s.ri = 1;
  return s;
}

void AddCatalogSldO(TJGdata& g) {
  Add(g, kEntSldO, g.EntSldO, g.EntSldON, CatalogSldD());
}

void AddCatalogSldG(TJGdata& g) {
  Add(g, kEntSldG, g.EntSldG, g.EntSldGN, CatalogSldD());
}

// Every kind, in kind order, the free-size text beside the standard one.
const std::vector<CatalogEntry>& Catalog() {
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
  for (const CatalogEntry& e : Catalog()) e.add(g);
}

// ---- Overrides ----

struct Overrides {
  int a1, a2, a3, a4, a5, a6, a7, a8;
};

constexpr Overrides kKeep = {-1, -1, -1, -1, -1, -1, -1, -1};
constexpr Overrides kGiven = {6, 7, 8, 9, 11, 12, 4, 255};

void EntAll(TJGdata& g, const Overrides& o) {
  g.S_EntAll(o.a1, o.a2, o.a3, o.a4, o.a5, o.a6, o.a7, o.a8);
}

void EntAllp(TJGdata& g, const Overrides& o) {
  g.S_EntAllp(o.a1, o.a2, o.a3, o.a4, o.a5, o.a6, o.a7, o.a8);
}

Lines Sent(const TJGdata& g) {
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
    platform::SetEscapeKeyReader([this] {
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

// A model ready for output: widths are written, the host's current group and layer are 1 and 2
// (the group and layer most catalogue entities carry), the output state is fresh.
class JwwWriteBackTest : public ::testing::Test {
 protected:
  JwwWriteBackTest() {
    g.WidF = true;
    g.CurLGrp = 1;
    g.CurLay = 2;
    g.S_Init();
  }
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
  const Lines restore = {u"lg1", u"ly2"};  // after a given group and layer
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
      TJGdata m;
      m.WidF = true;
      m.CurLGrp = 1;
      m.CurLay = 2;
      for (const CatalogEntry& e : Catalog()) {
        if (std::string(e.name) == c.kind) e.add(m);
      }
      ASSERT_EQ(m.EntN, 1);
      m.S_Init();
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
    m.WidF = true;
    m.CurLGrp = 1;
    m.CurLay = 2;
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
    m.EntSld3[0].att.Col = c.storedCol;
    m.EntSld3[0].Color = c.storedColor;
    m.S_Init();
    m.S_EntAll(-1, -1, c.a3, -1, -1, -1, -1, c.a8);
    EXPECT_EQ(Sent(m), (Lines{u"lg1", u"ly2", c.want, u"sl 0 0 5 0 5 5", u"lg0", u"ly0"}));
  }
}

// The whole catalogue in one call: attribute commands go out only where they change.
TEST_F(JwwWriteBackTest, EveryKindInOneModelFollowsTheChangeRule) {
  AddWholeCatalog(g);
  EntAll(g, kKeep);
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
    g.S_Init();
    g.StopJwwGaibu();
    polylines ? EntAllp(g, kKeep) : EntAll(g, kKeep);
    const int first = g.t_MemN;
    polylines ? EntAllp(g, kKeep) : EntAll(g, kKeep);
    const Lines all = Sent(g);
    const Lines second(all.begin() + first, all.end());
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
  g.S_LGrp(1);
  g.S_Lay(2);
  const int before = g.t_MemN;
  EntAll(g, kKeep);
  EXPECT_EQ(g.t_MemN, before);
}

TEST_F(JwwWriteBackTest, BlocksAndUnknownKindsWriteNothing) {
  AddCatalogBlock(g);
  AddCatalogBlock(g);
  // Index entries of kinds outside the table, and entries whose position names no record.
  for (const TJwwEntNo e :
       {TJwwEntNo{0, 0}, TJwwEntNo{16, 0}, TJwwEntNo{-1, 0}, TJwwEntNo{kEntLine, 0},
        TJwwEntNo{kEntText, -1}, TJwwEntNo{kEntSldG, 5}}) {
    g.EntNo.push_back(e);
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
  g.EntN = 5;  // more than EntNo holds
  EntAll(g, kKeep);
  EXPECT_EQ(Sent(g), (Lines{u"lg1", u"ly2", u"lc3", u"lt4", u"lw5", u"ci 1 2 3"}));
}

// Refused entities still get their attribute commands.
TEST_F(JwwWriteBackTest, RefusedEntitiesKeepTheirAttributeCommands) {
  AddLine(g, Att(1, 2, 3, 4, 5, 1), 0, 1, 1, 1, 1);  // zero length
  TJwwEntCircle c;
  c.att = Att(1, 2, 6, 4, 5, 0);
  c.cr = 1e-10;
  Add(g, kEntCircle, g.EntCirc, g.EntCircN, c);
  TJwwEntText t = CatalogText(3);
  t.st = u" \u3000 ";
  Add(g, kEntText, g.EntText, g.EntTextN, t);
  EntAll(g, kKeep);
  EXPECT_EQ(Sent(g), (Lines{u"lg1", u"ly2", u"lc3", u"lt4", u"lw5", u"z1", u"lc6", u"cn3", u"cc1",
                            u"cn\"$Font A", u"z2"}));
}

// ---- The model stays as it was ----

// Every field of every valid record, the index and the counts, as text.
std::string Dump(const TJGdata& m) {
  std::string out;
  char buf[64];
  const auto num = [&](double v) {
    std::snprintf(buf, sizeof buf, "%a ", v);
    out += buf;
  };
  const auto whole = [&](int v) { out += std::to_string(v) + " "; };
  const auto att = [&](const TJwwEntAttr& a) {
    for (const int v : {a.IPNo, a.LGrp, a.Lay, a.Col, a.Ltp, a.Wid, a.Attr}) whole(v);
  };
  const auto text = [&](const TJwwEntText& t) {
    att(t.att);
    for (const int v : {t.no, t.cc, t.cn}) whole(v);
    for (const double v : {t.mw, t.mh, t.md, t.x1, t.y1, t.x2, t.y2}) num(v);
    out += U8(t.fo) + "|" + U8(t.st) + "|";
  };
  whole(m.EntN);
  out += "\n";
  for (int i = 0; i < m.EntN; ++i) {
    whole(m.EntNo[static_cast<std::size_t>(i)].yn);
    whole(m.EntNo[static_cast<std::size_t>(i)].no);
  }
  out += "\n";
  for (int i = 0; i < m.EntLineN; ++i) {
    const TJwwEntLine& e = m.EntLine[static_cast<std::size_t>(i)];
    att(e.att);
    whole(e.CrvNo);
    for (const double v : {e.x1, e.y1, e.x2, e.y2}) num(v);
    out += "\n";
  }
  for (int i = 0; i < m.EntCircN; ++i) {
    const TJwwEntCircle& e = m.EntCirc[static_cast<std::size_t>(i)];
    att(e.att);
    for (const double v : {e.cx, e.cy, e.cr}) num(v);
    out += "\n";
  }
  for (int i = 0; i < m.EntArcN; ++i) {
    const TJwwEntArc& e = m.EntArc[static_cast<std::size_t>(i)];
    att(e.att);
    for (const double v : {e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka}) num(v);
    out += "\n";
  }
  for (int i = 0; i < m.EntTextN; ++i) {
    text(m.EntText[static_cast<std::size_t>(i)]);
    out += "\n";
  }
  for (int i = 0; i < m.EntPntN; ++i) {
    const TJwwEntPnt& e = m.EntPnt[static_cast<std::size_t>(i)];
    att(e.att);
    num(e.px);
    num(e.py);
    out += "\n";
  }
  for (int i = 0; i < m.EntMarkN; ++i) {
    const TJwwEntMark& e = m.EntMark[static_cast<std::size_t>(i)];
    att(e.att);
    for (const double v : {e.px, e.py, e.bai, e.ang}) num(v);
    whole(e.cod);
    out += "\n";
  }
  for (int i = 0; i < m.EntDimN; ++i) {
    const TJwwEntDim& e = m.EntDim[static_cast<std::size_t>(i)];
    att(e.att);
    att(e.lin.att);
    for (const double v : {e.lin.x1, e.lin.y1, e.lin.x2, e.lin.y2}) num(v);
    text(e.txt);
    out += "\n";
  }
  for (int i = 0; i < m.EntBlkN; ++i) {
    const TJwwEntBlk& e = m.EntBlk[static_cast<std::size_t>(i)];
    att(e.att);
    num(e.px);
    num(e.py);
    out += U8(e.nam) + "\n";
  }
  for (int i = 0; i < m.EntSld2N; ++i) {
    const TJwwEntSld2& e = m.EntSld2[static_cast<std::size_t>(i)];
    att(e.att);
    whole(e.Color);
    for (const double v : {e.x1, e.y1, e.x2, e.y2}) num(v);
    out += "\n";
  }
  for (int i = 0; i < m.EntSld3N; ++i) {
    const TJwwEntSld3& e = m.EntSld3[static_cast<std::size_t>(i)];
    att(e.att);
    whole(e.Color);
    for (const double v : {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3}) num(v);
    out += "\n";
  }
  for (int i = 0; i < m.EntSld4N; ++i) {
    const TJwwEntSld4& e = m.EntSld4[static_cast<std::size_t>(i)];
    att(e.att);
    whole(e.Color);
    for (const double v : {e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4}) num(v);
    out += "\n";
  }
  for (const auto* arr : {&m.EntSldC, &m.EntSldE}) {
    const int n = arr == &m.EntSldC ? m.EntSldCN : m.EntSldEN;
    for (int i = 0; i < n; ++i) {
      const TJwwEntSldC& e = (*arr)[static_cast<std::size_t>(i)];
      att(e.att);
      whole(e.Color);
      for (const double v : {e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da}) num(v);
      whole(e.fl);
      out += "\n";
    }
  }
  for (const auto* arr : {&m.EntSldO, &m.EntSldG}) {
    const int n = arr == &m.EntSldO ? m.EntSldON : m.EntSldGN;
    for (int i = 0; i < n; ++i) {
      const TJwwEntSldD& e = (*arr)[static_cast<std::size_t>(i)];
      att(e.att);
      whole(e.Color);
      for (const double v : {e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri}) num(v);
      out += "\n";
    }
  }
  for (const std::size_t size :
       {m.EntNo.size(), m.EntLine.size(), m.EntCirc.size(), m.EntArc.size(), m.EntText.size(),
        m.EntPnt.size(), m.EntMark.size(), m.EntDim.size(), m.EntBlk.size(), m.EntSld2.size(),
        m.EntSld3.size(), m.EntSld4.size(), m.EntSldC.size(), m.EntSldE.size(), m.EntSldO.size(),
        m.EntSldG.size()}) {
    out += std::to_string(size) + " ";
  }
  return out;
}

TEST_F(JwwWriteBackTest, ModelStaysAsItWas) {
  AddWholeCatalog(g);
  AddLine(g, kStored, 2, 0, 0, 1, 1);
  AddLine(g, kStored, 1, 1, 1, 2, 2);
  AddLine(g, kStored, 2, 1, 1, 2, 2);
  const std::string before = Dump(g);
  const int curLGrp = g.CurLGrp;
  const int curLay = g.CurLay;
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
  EXPECT_EQ(Access::w_LGrp(g), 1);
  EXPECT_EQ(Access::w_Lay(g), 2);
  EXPECT_EQ(Access::w_Col(g), 8);
  EXPECT_EQ(Access::w_Ltp(g), 9);
  EXPECT_EQ(Access::w_Wid(g), 11);
  EXPECT_EQ(Access::w_Mjs(g), 0);
  EXPECT_EQ(Access::w_MjsC(g), 12);
  EXPECT_EQ(Access::w_Mbs(g), 4);
  EXPECT_EQ(Access::w_Font(g), u"Font B");
  EXPECT_FALSE(Access::w_FlgLGrp(g));
  EXPECT_FALSE(Access::w_FlgLay(g));
}

// ---- S_EntAllp: polylines regrouped ----

// Lines with one set of attributes; the first line out carries the attribute commands.
const Lines kLineAttrs = {u"lg1", u"ly2", u"lc3", u"lt4", u"lw5"};

TEST_F(JwwWriteBackTest, PolylinesComeLastInAscendingCurveNumber) {
  AddLine(g, kStored, 2, 0, 0, 1, 0);  // curve 2, first member
  AddLine(g, kStored, 0, 9, 9, 8, 8);  // no curve
  TJwwEntCircle c;
  c.att = Att(1, 2, 7, 4, 5, 0);
  c.cr = 3;
  Add(g, kEntCircle, g.EntCirc, g.EntCircN, c);
  AddLine(g, kStored, 1, 5, 0, 6, 0);   // curve 1, first member
  AddLine(g, kStored, 2, 1, 0, 2, 0);   // curve 2, second member
  AddLine(g, kStored, -3, 7, 7, 6, 6);  // a negative curve number counts as none
  AddLine(g, kStored, 1, 6, 0, 7, 0);   // curve 1, second member
  EntAllp(g, kKeep);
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
       {u"pl", u"0 0 1 0", u"z1", u"1 0 2 0", u"#"}},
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
    m.WidF = true;
    m.CurLGrp = 1;
    m.CurLay = 2;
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
  EXPECT_EQ(Sent(g), Concat({kLineAttrs,
                             {u"pl", u"0 0 1 0", u"lc6", u"1 0 2 0", u"lg3", u"ly2", u"2 0 3 0",
                              u"#", u"lg1", u"ly2"}}));
}

TEST_F(JwwWriteBackTest, PolylinesTakeTheOverrides) {
  AddLine(g, kStored, 1, 0, 0, 1, 0);
  AddLine(g, kStored, 1, 1, 0, 2, 0);
  EntAllp(g, kGiven);
  EXPECT_EQ(Sent(g), (Lines{u"lg6", u"ly7", u"lc8", u"lt9", u"lw11", u"pl", u"0 0 1 0", u"1 0 2 0",
                            u"#", u"lg1", u"ly2"}));
}

TEST_F(JwwWriteBackTest, HugeAndSparseCurveNumbersAreWrittenWithoutHanging) {
  AddLine(g, kStored, 2000000000, 0, 0, 1, 0);
  AddLine(g, kStored, 7, 1, 0, 2, 0);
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
  m.WidF = true;
  m.CurLGrp = 1;
  m.CurLay = 2;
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
  const std::vector<Case> cases = {{0, 0},   {1, 1},   {99, 1},  {100, 1},
                                   {101, 2}, {200, 2}, {201, 3}, {1000, 10}};
  for (const Case& c : cases) {
    for (const bool polylines : {false, true}) {
      SCOPED_TRACE(std::to_string(c.entities) + (polylines ? " S_EntAllp" : " S_EntAll"));
      TJGdata m;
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
      m.S_Col(5, 0);
      c.before(m);
      EscapeKey esc(1);
      polylines ? EntAllp(m, kKeep) : EntAll(m, kKeep);
      EXPECT_EQ(esc.Calls(), 1);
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
    EscapeKey esc(2);
    polylines ? EntAllp(m, kKeep) : EntAll(m, kKeep);
    EXPECT_EQ(esc.Calls(), 2);
    // Lines 0 to 99 went out in group 3 and were discarded; the restore returns to group 1.
    EXPECT_EQ(Sent(m), (Lines{u"lg1", u"ly2"}));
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
  const int n = 12000;
  AddLine(g, kStored, 1, 0, 0, 1, 0);
  for (int i = 1; i < n - 1; ++i) AddLine(g, kStored, 0, 0, 0, i + 1, 0);
  AddLine(g, kStored, n, 0, 0, 2, 0);
  EscapeKey esc;
  EntAllp(g, kKeep);
  EXPECT_EQ(esc.Calls(), n / 100 + n);
}

TEST_F(JwwWriteBackTest, EscInTheSecondPassAbortsBeforeTheNextCurve) {
  struct Case {
    const char* name;
    std::vector<int> curves;
    int downAt;  // the call that finds the key down
    int calls;
  };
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
  for (int i = 0; i < 150; ++i) AddLine(g, kStored, i + 1, 0, 0, 1, 0);
  EscapeKey esc(2);
  EntAllp(g, kKeep);
  EXPECT_EQ(esc.Calls(), 2);
  EXPECT_EQ(Sent(g), (Lines{u"lg1", u"ly2"}));
}

TEST_F(JwwWriteBackTest, EscapeReaderIsUsedThroughMyFunc) {
  EscapeKey esc(1);
  EXPECT_TRUE(MyFunc::EscapePressed());
  EXPECT_EQ(esc.Calls(), 1);
}

}  // namespace
}  // namespace JwwGaibu
