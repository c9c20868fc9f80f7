// Writing the stored entities back to the host: S_EntAll and S_EntAllp turn the whole model into
// output commands, each entity with its stored attributes or with chosen attributes overridden.
// The model is only read; only the output buffer and the change rule's last-sent values move.
//
// Order in which the commands go out:
//
//   "bz"                      first, when the host's file carried it
//   every entity, in index order (S_EntAllp: every entity but the polyline members):
//     line, circle, arc       lg ly lc lt lw  z..  the entity
//     text                    lg ly cn cc font  z..  the text
//     point, mark             lg ly pn lw  z..  the entity
//     dimension               lg ly lc lt lw (of its line) cn cc font (of its text)  z..
//                             msg, the dimension line, its "cs" text
//     two-point and "se"      lg ly (lc or lc10) lw  z..  the solid
//     the other solids        lg ly (lc or lc10)  z..  the solid
//     block, unknown kind     nothing
//   S_EntAllp only, the polylines in ascending curve number, each as
//     lg ly lc lt lw of its first member, "pl", z.. first member,
//     then per further member lg ly lc lt lw z.. member, and "#" after the last
//   lg CurLGrp, ly CurLay     last, in every case (after an Esc abort too)
//
// Every attribute command obeys the change rule, so it goes out only where its value differs from
// the last one sent or its force flag is set; "z" lines go out before every entity that has them,
// and are taken back when the entity command refuses the entity (its attribute commands stay).
// An Esc abort discards the whole buffer, what the caller had sent before included, and then
// writes only the final layer group and layer.

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

#include "TJGdata/EntityKinds.h"
#include "TJGdata/JwwGaibu.h"
#include "common/MyFunc.h"

namespace JwwGaibu {

namespace {

// The Esc key is read at every index position that is a multiple of this.
constexpr int kEscapePollStride = 100;

// Up to this highest curve number (or up to the size of the index, if larger) the second pass of
// S_EntAllp reads the Esc key once for every curve number, lines or not.
constexpr int kExactPollLimit = 10000;

// The overrides of S_EntAll and S_EntAllp, as they were given.
struct Overrides {
  int a1, a2, a3, a4, a5, a6, a7, a8;
};

// Layer group and layer override only within 0 to 15.
int GroupOrLayer(int given, int stored) {
  return (given >= 0 && given <= 15) ? given : stored;
}

// The other overrides keep the stored value at exactly -1.
int Given(int given, int stored) {
  return given != -1 ? given : stored;
}

void SendGroupAndLayer(TJGdata& g, const TJwwEntAttr& att, int a1, int a2) {
  g.S_LGrp(GroupOrLayer(a1, att.LGrp));
  g.S_Lay(GroupOrLayer(a2, att.Lay));
}

// Colour, line type and width of a line-like entity, as host codes.
void SendColourTypeWidth(TJGdata& g, const TJwwEntAttr& att, const Overrides& o) {
  g.S_Col(Given(o.a3, att.Col), 0);
  g.S_Ltp(Given(o.a4, att.Ltp), 0);
  g.S_Wid(Given(o.a5, att.Wid));
}

// A solid's colour: its own RGB value when it was drawn in colour 10, a plain colour otherwise;
// an override of 10 selects the RGB value a8.
void SendSolidColour(TJGdata& g, const TJwwEntAttr& att, int color, int a3, int a8) {
  if (a3 == -1) {
    if (att.Col == 10) {
      g.S_SCol(color);
    } else {
      g.S_Col(att.Col, 0);
    }
  } else if (a3 == 10) {
    g.S_SCol(a8);
  } else {
    g.S_Col(a3, 0);
  }
}

// Text kind with size and colour, base point and font of a text. A given text colour turns the
// text into a free-size text with its own stored size.
void SendTextAttributes(TJGdata& g, const TJwwEntText& t, int a6, int a7) {
  if (a6 == -1) {
    g.S_Mjs(t.cn, t.mw, t.mh, t.md, t.att.Col, 0);
  } else {
    g.S_Mjs(0, t.mw, t.mh, t.md, a6, 0);
  }
  g.S_Mbs(Given(a7, t.cc));
  g.S_Font(t.fo);
}

// Sends the "z" lines of an entity, then the entity command. "z" lines mark the next entity the
// host reads, so when the command refuses the entity (degenerate geometry, blank text) they are
// taken back: left in place they would mark whatever entity comes next.
template <class Command>
void SendEntity(TJGdata& g, int attr, Command&& command) {
  const int mark = g.t_MemN;
  g.S_Attr(attr);
  const int afterAttr = g.t_MemN;
  command();
  if (g.t_MemN == afterAttr) g.t_MemN = mark;
}

// ---- What differs between the kinds: the attribute commands and the entity command ----

void SendAttributes(TJGdata& g, const TJwwEntLine& e, int, const Overrides& o) {
  SendColourTypeWidth(g, e.att, o);
}
void SendAttributes(TJGdata& g, const TJwwEntCircle& e, int, const Overrides& o) {
  SendColourTypeWidth(g, e.att, o);
}
void SendAttributes(TJGdata& g, const TJwwEntArc& e, int, const Overrides& o) {
  SendColourTypeWidth(g, e.att, o);
}
void SendAttributes(TJGdata& g, const TJwwEntText& e, int, const Overrides& o) {
  SendTextAttributes(g, e, o.a6, o.a7);
}
// Points and marks: the point colour and the width.
template <class PointLike>
void SendPointAttributes(TJGdata& g, const PointLike& e, const Overrides& o) {
  g.S_PCol(Given(o.a3, e.att.Col), 0);
  g.S_Wid(Given(o.a5, e.att.Wid));
}
void SendAttributes(TJGdata& g, const TJwwEntPnt& e, int, const Overrides& o) {
  SendPointAttributes(g, e, o);
}
void SendAttributes(TJGdata& g, const TJwwEntMark& e, int, const Overrides& o) {
  SendPointAttributes(g, e, o);
}
// A dimension: colour, type and width of its line, then the text attributes of its text.
void SendAttributes(TJGdata& g, const TJwwEntDim& e, int, const Overrides& o) {
  SendColourTypeWidth(g, e.lin.att, o);
  SendTextAttributes(g, e.txt, o.a6, o.a7);
}
// Solids: the solid colour; the two-point solid and "se" the width too.
template <class Solid>
void SendAttributes(TJGdata& g, const Solid& e, int yn, const Overrides& o) {
  SendSolidColour(g, e.att, e.Color, o.a3, o.a8);
  if (yn == kEntSld2 || yn == kEntSldE) g.S_Wid(Given(o.a5, e.att.Wid));
}

void Draw(TJGdata& g, const TJwwEntLine& e, int) {
  g.S_Line(e.x1, e.y1, e.x2, e.y2);
}
void Draw(TJGdata& g, const TJwwEntCircle& e, int) {
  g.S_Circle(e.cx, e.cy, e.cr);
}
void Draw(TJGdata& g, const TJwwEntArc& e, int) {
  g.S_Arc(e.cx, e.cy, e.cr, e.sa, e.ea, e.he, e.ka);
}
void Draw(TJGdata& g, const TJwwEntText& e, int) {
  g.S_Text(e.no, e.x1, e.y1, e.x2, e.y2, e.st);
}
void Draw(TJGdata& g, const TJwwEntPnt& e, int) {
  g.S_Ten(e.px, e.py);
}
void Draw(TJGdata& g, const TJwwEntMark& e, int) {
  g.S_Mark(e.px, e.py, e.bai, e.ang, e.cod);
}
void Draw(TJGdata& g, const TJwwEntDim& e, int) {
  g.S_Dim(e.lin.x1, e.lin.y1, e.lin.x2, e.lin.y2, e.txt.x1, e.txt.y1, e.txt.x2, e.txt.y2, e.txt.st);
}
void Draw(TJGdata& g, const TJwwEntSld2& e, int) {
  g.S_Solid2(e.x1, e.y1, e.x2, e.y2);
}
void Draw(TJGdata& g, const TJwwEntSld3& e, int) {
  g.S_Solid3(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3);
}
void Draw(TJGdata& g, const TJwwEntSld4& e, int) {
  g.S_Solid4(e.x1, e.y1, e.x2, e.y2, e.x3, e.y3, e.x4, e.y4);
}
// "sc" and "se" share their record, as do "so" and "sg".
void Draw(TJGdata& g, const TJwwEntSldC& e, int yn) {
  if (yn == kEntSldC) {
    g.S_SolidC(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl);
  } else {
    g.S_SolidD(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.fl);
  }
}
void Draw(TJGdata& g, const TJwwEntSldD& e, int yn) {
  if (yn == kEntSldO) {
    g.S_SolidO(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri);
  } else {
    g.S_SolidG(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da, e.ri);
  }
}

// ---- The writer of every kind ----

// Group and layer of the entity, the attribute commands of its kind, its "z" lines and command.
template <class Record>
void Put(TJGdata& g, const Record& e, int yn, const Overrides& o) {
  SendGroupAndLayer(g, e.att, o.a1, o.a2);
  SendAttributes(g, e, yn, o);
  SendEntity(g, e.att.Attr, [&] { Draw(g, e, yn); });
}
// Blocks are passed over.
void Put(TJGdata&, const TJwwEntBlk&, int, const Overrides&) {}

// The writer of the entry's kind; invalid entries write nothing.
void PutEnt(TJGdata& g, TJwwEntNo e, const Overrides& o) {
  VisitEntity(g, e, [&](const auto& rec, int yn) { Put(g, rec, yn, o); });
}

// One member of a polyline: its curve number and its index position.
struct CurveMember {
  int crv;
  int pos;
  bool operator<(const CurveMember& o) const { return crv != o.crv ? crv < o.crv : pos < o.pos; }
};

// The second pass of S_EntAllp: one bracket per curve number that has lines, in ascending curve
// number, its members in index order; the member after each is the next later line of the same
// curve. members holds every member, highest is the highest curve number, n the size of the index
// walked. Esc is read once for every curve number from 1 to the highest. Numbers without lines
// write nothing between their polls, so when the numbering is sparse (the highest curve number
// exceeds both the size of the index and kExactPollLimit, as with a single line of curve
// 2000000000) each run of such numbers is read once instead of once per number: an abort happens
// at the same point of the output, and the number of polls stays within the larger of the two
// bounds plus one per curve. False when Esc aborted.
bool PutPolylines(TJGdata& g, std::vector<CurveMember>& members, int highest, int n,
                  const Overrides& o) {
  // Collected in index order; a model read from the host's file has them in curve order too.
  if (!std::is_sorted(members.begin(), members.end())) {
    std::sort(members.begin(), members.end());
  }
  const bool pollEveryNumber = highest <= std::max(n, kExactPollLimit);
  long long polledUpTo = 0;  // curve numbers 1 to polledUpTo have been read for Esc
  std::size_t k = 0;
  while (k < members.size()) {
    const int crv = members[k].crv;
    std::size_t end = k + 1;
    while (end < members.size() && members[end].crv == crv) ++end;

    const long long missing = static_cast<long long>(crv) - 1 - polledUpTo;
    const long long gapPolls = missing <= 0 ? 0 : (pollEveryNumber ? missing : 1);
    for (long long p = 0; p < gapPolls; ++p) {
      if (MyFunc::EscapePressed()) return false;
    }
    if (MyFunc::EscapePressed()) return false;

    // The bracket opens after the first member's attribute commands and closes after the last.
    for (std::size_t m = k; m < end; ++m) {
      const TJwwEntNo entry = g.EntNo[static_cast<std::size_t>(members[m].pos)];
      const TJwwEntLine& e = *RecordAt<kEntLine>(g, entry.no);  // a line: the first pass saw it
      SendGroupAndLayer(g, e.att, o.a1, o.a2);
      SendColourTypeWidth(g, e.att, o);
      if (m == k) g.S_PLineStart();
      SendEntity(g, e.att.Attr, [&] { Draw(g, e, kEntLine); });
    }
    g.S_PLineEnd();
    polledUpTo = crv;
    k = end;
  }
  return true;
}

}  // namespace

// ---- The two public operations ----

void TJGdata::S_EntAll(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
  try {
    const Overrides o{a1, a2, a3, a4, a5, a6, a7, a8};
    if (Zusun) SendMem(u"bz");
    const int n = static_cast<int>(IndexLength(*this));
    for (int i = 0; i < n; ++i) {
      if (i % kEscapePollStride == 0 && MyFunc::EscapePressed()) {
        StopJwwGaibu();
        break;
      }
      PutEnt(*this, EntNo[static_cast<std::size_t>(i)], o);
    }
    S_LGrp(CurLGrp);
    S_Lay(CurLay);
  } catch (const std::bad_alloc&) {
    // Out of memory part-way: the entities after that point are missing, so the buffer counts
    // as incomplete and is not written.
    t_MemLost = true;
  }
}

void TJGdata::S_EntAllp(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8) {
  try {
    const Overrides o{a1, a2, a3, a4, a5, a6, a7, a8};
    if (Zusun) SendMem(u"bz");
    int highest = 0;
    bool aborted = false;
    const int n = static_cast<int>(IndexLength(*this));

    // First pass: everything but the polyline members, in index order. The members are collected
    // with their curve numbers, so that the polylines are built in one sort rather than in one walk
    // of the index per curve number.
    std::vector<CurveMember> members;
    for (int i = 0; i < n; ++i) {
      if (i % kEscapePollStride == 0 && MyFunc::EscapePressed()) {
        aborted = true;
        break;
      }
      const TJwwEntNo e = EntNo[static_cast<std::size_t>(i)];
      const TJwwEntLine* line = e.yn == kEntLine ? RecordAt<kEntLine>(*this, e.no) : nullptr;
      if (line == nullptr || line->CrvNo < 1) {
        PutEnt(*this, e, o);  // as S_EntAll writes it (nothing for an entry naming no record)
        continue;
      }
      try {
        members.push_back(CurveMember{line->CrvNo, i});
        highest = std::max(highest, line->CrvNo);
      } catch (const std::bad_alloc&) {
        // Out of memory, as when the output buffer cannot grow: this member is not written, and
        // the buffer counts as incomplete.
        t_MemLost = true;
      }
    }

    if (!aborted && highest >= 1) aborted = !PutPolylines(*this, members, highest, n, o);
    if (aborted) StopJwwGaibu();
    S_LGrp(CurLGrp);
    S_Lay(CurLay);
  } catch (const std::bad_alloc&) {
    // Out of memory part-way: the buffer counts as incomplete and is not written.
    t_MemLost = true;
  }
}

}  // namespace JwwGaibu
