// The handlers of the entity line forms: each appends one record, stamped with the working
// attributes. The attribute bits and the picking point apply to one entity; every entity but a
// line also ends a polyline and a dimension.

#include <cmath>
#include <cstddef>

#include "TJGdata/EntityKinds.h"
#include "TJGdata/JwwGaibu.h"
#include "common/MyFunc.h"
#include "tempfile/JwwInternals.h"
#include "tempfile/LineReader.h"
#include "tempfile/LineTokenizer.h"

namespace JwwGaibu::detail {

// A corner of a solid. Corners are the same point when both coordinates differ by at most 1e-12.
struct Corner {
  double x = 0.0;
  double y = 0.0;
};

namespace {

bool SameCorner(Corner a, Corner b) {
  return std::fabs(a.x - b.x) <= 1e-12 && std::fabs(a.y - b.y) <= 1e-12;
}

// The corner in tokens k and k + 1.
Corner CornerAt(const LineTokens& t, int k) {
  return Corner{t.Number(k), t.Number(k + 1)};
}

// An Integer field.
int Whole(const LineTokens& t, int k) {
  return MyFunc::TextToInt(t.Token(k));
}

// The last value of a circular solid's line: a whole number for "sc" and "se", the inner radius
// for "so" and "sg".
void LastValue(TJwwEntSldC& s, const LineTokens& t) {
  s.fl = Whole(t, 8);
}
void LastValue(TJwwEntSldD& s, const LineTokens& t) {
  s.ri = t.Number(8);
}

}  // namespace

// ---- Shared steps ----

void LineReader::EndLine(TJGdata& d) {
  d.w_Attr = 0;
  d.w_IPNo = 0;
}

void LineReader::EndEntity(TJGdata& d) {
  EndLine(d);
  d.w_CrvFl = false;
  d.w_DimFl = false;
}

template <int Kind>
auto& LineReader::Add(TJGdata& d) {
  return Internals::AddRecord(d, Kind, d.*EntityKind<Kind>::kArray, d.*EntityKind<Kind>::kCount);
}

void LineReader::AddSolid2(TJGdata& d, Corner a, Corner b) {
  TJwwEntSld2& s = Add<kEntSld2>(d);
  s.Color = d.w_SlCol;
  s.x1 = a.x, s.y1 = a.y, s.x2 = b.x, s.y2 = b.y;
}

void LineReader::AddSolid3(TJGdata& d, Corner a, Corner b, Corner c) {
  TJwwEntSld3& s = Add<kEntSld3>(d);
  s.Color = d.w_SlCol;
  s.x1 = a.x, s.y1 = a.y, s.x2 = b.x, s.y2 = b.y, s.x3 = c.x, s.y3 = c.y;
}

template <int Kind>
void LineReader::CircularSolid(TJGdata& d, const LineTokens& t) {
  auto& s = Add<Kind>(d);
  s.Color = d.w_SlCol;
  s.cx = t.Number(1), s.cy = t.Number(2), s.cr = t.Number(3);
  s.he = t.Number(4), s.ka = t.Number(5), s.sa = t.Number(6), s.da = t.Number(7);
  LastValue(s, t);
  EndEntity(d);
}

// ---- The handlers ----

void LineReader::Circle(TJGdata& d, const LineTokens& t, int) {
  TJwwEntCircle& c = Add<kEntCircle>(d);
  c.cx = t.Number(1), c.cy = t.Number(2), c.cr = t.Number(3);
  EndEntity(d);
}

void LineReader::Arc(TJGdata& d, const LineTokens& t, int) {
  TJwwEntArc& a = Add<kEntArc>(d);
  a.cx = t.Number(1), a.cy = t.Number(2), a.cr = t.Number(3);
  a.sa = t.Number(4), a.ea = t.Number(5), a.he = t.Number(6), a.ka = t.Number(7);
  EndEntity(d);
}

void LineReader::Text(TJGdata& d, const LineTokens& t, int code) {
  // "cs" (code 2) after "msg" is the text of a dimension, whose line was read before it.
  if (d.w_DimFl && code == 2) {
    TJwwEntDim& dim = Add<kEntDim>(d);
    dim.lin.att = d.EntSunLine.att;
    dim.lin.CrvNo = 0;
    dim.lin.x1 = d.EntSunLine.x1, dim.lin.y1 = d.EntSunLine.y1;
    dim.lin.x2 = d.EntSunLine.x2, dim.lin.y2 = d.EntSunLine.y2;
    d.GetCurAttr(dim.txt.att);
    Internals::FillText(d, dim.txt, 2, t.Number(1), t.Number(2), t.Number(3), t.Number(4),
                        t.String(kTextToken));
  } else {
    TJwwEntText& text = Add<kEntText>(d);
    Internals::FillText(d, text, code, t.Number(1), t.Number(2), t.Number(3), t.Number(4),
                        t.String(kTextToken));
  }
  EndEntity(d);
}

void LineReader::Point(TJGdata& d, const LineTokens& t, int) {
  TJwwEntPnt& p = Add<kEntPnt>(d);
  p.att.Col = d.w_PtCol;
  p.px = t.Number(1), p.py = t.Number(2);
  EndEntity(d);
}

void LineReader::Mark(TJGdata& d, const LineTokens& t, int) {
  TJwwEntMark& m = Add<kEntMark>(d);
  m.att.Col = d.w_PtCol;
  m.px = t.Number(1), m.py = t.Number(2);
  m.bai = t.Number(3), m.ang = t.Number(4), m.cod = Whole(t, 5);
  EndEntity(d);
}

void LineReader::Block(TJGdata& d, const LineTokens& t, int) {
  TJwwEntBlk& b = Add<kEntBlk>(d);
  b.px = t.Number(1), b.py = t.Number(2);
  b.nam = t.String(kBlockNameToken);
  EndEntity(d);
}

void LineReader::Solid2Points(TJGdata& d, const LineTokens& t, int) {
  AddSolid2(d, CornerAt(t, 1), CornerAt(t, 3));
  EndEntity(d);
}

void LineReader::Solid3Points(TJGdata& d, const LineTokens& t, int) {
  // A repeated corner makes it a two-point solid.
  const Corner p1 = CornerAt(t, 1), p2 = CornerAt(t, 3), p3 = CornerAt(t, 5);
  if (SameCorner(p1, p2)) {
    AddSolid2(d, p1, p3);
  } else if (SameCorner(p2, p3)) {
    AddSolid2(d, p1, p2);
  } else {
    AddSolid3(d, p1, p2, p3);
  }
  EndEntity(d);
}

void LineReader::Solid4Points(TJGdata& d, const LineTokens& t, int) {
  // Reduced by the first of these cases that holds.
  const Corner p1 = CornerAt(t, 1), p2 = CornerAt(t, 3), p3 = CornerAt(t, 5), p4 = CornerAt(t, 7);
  if (SameCorner(p1, p2) && SameCorner(p1, p3)) {
    AddSolid2(d, p1, p4);
  } else if (SameCorner(p2, p3) && SameCorner(p2, p4)) {
    AddSolid2(d, p1, p2);
  } else if (SameCorner(p1, p2) && SameCorner(p3, p4)) {
    AddSolid2(d, p1, p3);
  } else if (SameCorner(p4, p1) || SameCorner(p4, p2) || SameCorner(p4, p3)) {
    AddSolid3(d, p1, p2, p3);
  } else if (SameCorner(p3, p1) || SameCorner(p3, p2)) {
    AddSolid3(d, p1, p2, p4);
  } else if (SameCorner(p2, p1)) {
    AddSolid3(d, p1, p3, p4);
  } else {
    TJwwEntSld4& s = Add<kEntSld4>(d);
    s.Color = d.w_SlCol;
    s.x1 = p1.x, s.y1 = p1.y, s.x2 = p2.x, s.y2 = p2.y;
    s.x3 = p3.x, s.y3 = p3.y, s.x4 = p4.x, s.y4 = p4.y;
  }
  EndEntity(d);
}

void LineReader::SolidC(TJGdata& d, const LineTokens& t, int) {
  CircularSolid<kEntSldC>(d, t);
}

void LineReader::SolidE(TJGdata& d, const LineTokens& t, int) {
  CircularSolid<kEntSldE>(d, t);
}

void LineReader::SolidO(TJGdata& d, const LineTokens& t, int) {
  CircularSolid<kEntSldO>(d, t);
}

void LineReader::SolidG(TJGdata& d, const LineTokens& t, int) {
  CircularSolid<kEntSldG>(d, t);
}

void LineReader::Line(TJGdata& d, const LineTokens& t, int) {
  AddLine(d, t.Number(0), t.Number(1), t.Number(2), t.Number(3));
}

void LineReader::AddLine(TJGdata& d, double x1, double y1, double x2, double y2) {
  if (d.w_DimFl) {
    d.GetCurAttr(d.EntSunLine.att);
    d.EntSunLine.CrvNo = 0;
    d.EntSunLine.x1 = x1, d.EntSunLine.y1 = y1;
    d.EntSunLine.x2 = x2, d.EntSunLine.y2 = y2;
  } else {
    TJwwEntLine& l = Add<kEntLine>(d);
    l.CrvNo = d.w_CrvFl ? d.w_CrvNo : 0;
    l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2;
  }
  EndLine(d);
}

void LineReader::Lines(TJGdata& d, const double* v, std::size_t n) {
  // The attribute bits and the picking point go to the first line alone, and each line of a
  // dimension replaces its pending line: such lines are read one by one. Once EndLine has cleared
  // the bits and the point, the lines left are stamped alike and lie in the same polyline (a line
  // ends neither a polyline nor a dimension).
  for (; n > 0 && (d.w_DimFl || d.w_Attr != 0 || d.w_IPNo != 0); --n, v += 4) {
    AddLine(d, v[0], v[1], v[2], v[3]);
  }
  if (n == 0) return;
  const int crvNo = d.w_CrvFl ? d.w_CrvNo : 0;
  Internals::AddRecords(d, kEntLine, d.EntLine, d.EntLineN, n, [&](TJwwEntLine& l, std::size_t k) {
    const double* p = v + 4 * k;
    l.CrvNo = crvNo;
    l.x1 = p[0], l.y1 = p[1], l.x2 = p[2], l.y2 = p[3];
  });
}

}  // namespace JwwGaibu::detail
