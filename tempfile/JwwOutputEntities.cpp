// The text, point, curve and solid commands of TJGdata: the attribute commands for text kind,
// text base point, font, point colour and solid colour (under the change rule of the first
// commands), the "z" attribute lines, the polyline list, and the entity commands.
//
// An entity command sends nothing for degenerate geometry: two points coincide when they differ
// by less than 1e-10 in x and in y; a radius refuses values up to 1e-10, negative ones included;
// a flattening, magnification or text direction counts as zero when its absolute value is at most
// 1e-10.

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "TJGdata/JwwGaibu.h"
#include "common/MyFunc.h"
#include "tempfile/CommandLine.h"
#include "tempfile/EntityGeometry.h"

namespace JwwGaibu {

namespace {

// The key of a text line by the text code 1 to 9; 0, negative or above 9 give "ch".
constexpr std::array<std::u16string_view, 10> kTextKeys = {
    u"ch", u"cv", u"cs", u"cr", u"co", u"cp", u"ct", u"ck", u"cz", u"c2",
};

std::u16string_view TextKey(int no) {
  return (no >= 1 && no <= 9) ? kTextKeys[static_cast<std::size_t>(no)] : kTextKeys[0];
}

// A radius must be above 1e-10; zero and negative radii are refused.
bool RadiusTooSmall(double r) {
  return r <= 1e-10;
}

}  // namespace

// ---- Attribute commands ----

void TJGdata::S_Mjs(int mjs, double mw, double mh, double md, int col, int mode) {
  if (mode == 1) col = ColCode(col);
  if (mjs < 0 || mjs > 10) {
    // The drawing's current kind; one outside 1 to 10 means the free size, as when reading.
    mjs = (CurMjs >= 1 && CurMjs <= 10) ? CurMjs : 0;
    if (mjs == 0) {
      mw = CurMjsW;
      mh = CurMjsH;
      md = CurMjsD;
      col = CurMjsC;
    }
  }
  // The sizes are compared exactly: any change of a free size is sent.
  const bool sizesDiffer =
      mjs == 0 && (mw != w_MjsW || mh != w_MjsH || md != w_MjsD || col != w_MjsC);
  if (!w_FlgMjs && mjs == w_Mjs && !sizesDiffer) return;
  if (mjs == 0) {
    // The colour goes out as a real, which the general form writes without a point. Sizes that
    // are not finite send nothing and leave the working sizes as they were.
    const bool sent = detail::SendFinite(*this, detail::CommandLine(t_Line, u"cn0")
                                                    .Real(mw)
                                                    .Real(mh)
                                                    .Real(md)
                                                    .Real(static_cast<double>(col)));
    if (!sent) return;
    w_MjsW = mw;
    w_MjsH = mh;
    w_MjsD = md;
    w_MjsC = col;
  } else {
    SendMem(detail::CommandLine(t_Line, u"cn").Dec(mjs).View());
  }
  w_Mjs = mjs;
  w_FlgMjs = false;
}

void TJGdata::S_Mbs(int mbs) {
  if (mbs < 0 || mbs > 8) mbs = 0;
  if (!w_FlgMbs && mbs == w_Mbs) return;
  SendMem(detail::CommandLine(t_Line, u"cc").Dec(mbs).View());
  w_Mbs = mbs;
  w_FlgMbs = false;
}

void TJGdata::S_Font(std::u16string_view fnt) {
  const std::u16string_view name =
      (fnt.empty() || fnt == u"<>") ? std::u16string_view(CurFont) : fnt;
  if (!w_FlgFont && name == w_Font) return;
  // The quote after "cn" makes the host's reader keep the whole name, blanks included.
  SendMem(detail::CommandLine(t_Line, u"cn\"$").Text(name).View());
  w_Font.assign(name.data(), name.size());
  w_FlgFont = false;
}

void TJGdata::S_PCol(int col, int mode) {
  if (mode == 1) col = ColCode(col);
  if (!w_FlgPCol && col == w_PtCol) return;
  SendMem(detail::CommandLine(t_Line, u"pn").Dec(col).View());
  w_PtCol = col;
  w_FlgPCol = false;
}

void TJGdata::S_SCol(int col) {
  if (col < 0 || col > 16777215) col = 0;
  // The solid colour is colour 10 with a value: it is sent whenever the plain colour is not 10.
  if (!w_FlgCol && w_Col == 10 && !w_FlgSCol && col == w_SlCol) return;
  SendMem(detail::CommandLine(t_Line, u"lc10").Int(col).View());
  w_SlCol = col;
  w_FlgSCol = false;
  w_Col = 10;
  w_FlgCol = false;
}

void TJGdata::S_SColRGB(int r, int g, int b) {
  if (r < 0 || r > 255) r = 0;
  if (g < 0 || g > 255) g = 0;
  if (b < 0 || b > 255) b = 0;
  S_SCol(r + 256 * g + 65536 * b);
}

// ---- Entity attribute lines ----

void TJGdata::S_Attr(int att) {
  S_Attr((att & 1) != 0, (att & 2) != 0, (att & 4) != 0, (att & 8) != 0, (att & 16) != 0);
}

void TJGdata::S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5) {
  if (at1) SendMem(u"z1");
  if (at2) SendMem(u"z2");
  if (at3) SendMem(u"z3");
  // "z5" takes the place of "z4": the two are never sent together.
  if (at4 && !at5) SendMem(u"z4");
  if (at5) SendMem(u"z5");
}

void TJGdata::S_Attr(int at1, int at2, int at3, int at4, int at5) {
  S_Attr(at1 != 0, at2 != 0, at3 != 0, at4 != 0, at5 != 0);
}

// ---- Polylines ----

void TJGdata::S_PLineStart() {
  SendMem(u"pl");
}

void TJGdata::S_PLineEnd() {
  SendMem(u"#");
}

void TJGdata::S_PLineSet(double px1, double py1, double px2, double py2) {
  // The count is public: one that does not fit the list is repaired before appending.
  if (t_PLineN < 0 || static_cast<std::size_t>(t_PLineN) > t_PLine.size()) {
    t_PLineN = static_cast<int>(t_PLine.size());
  }
  const std::size_t n = static_cast<std::size_t>(t_PLineN);
  t_PLine.resize(n + 1);
  t_PLine[n] = TJwwPLine{px1, py1, px2, py2};
  t_PLineN = static_cast<int>(n + 1);
}

void TJGdata::S_PLine() {
  std::size_t n = t_PLineN > 0 ? static_cast<std::size_t>(t_PLineN) : 0;
  if (n > t_PLine.size()) n = t_PLine.size();
  if (n == 0) return;
  if (n == 1) {
    const TJwwPLine& s = t_PLine[0];
    S_Line(s.x1, s.y1, s.x2, s.y2);
    return;
  }
  S_PLineStart();
  for (std::size_t i = 0; i < n; ++i) {
    const TJwwPLine& s = t_PLine[i];
    S_Line(s.x1, s.y1, s.x2, s.y2);
  }
  S_PLineEnd();
}

void TJGdata::S_PLineReset() {
  t_PLineN = 0;
  std::vector<TJwwPLine>().swap(t_PLine);
}

// ---- Entities ----

void TJGdata::S_Ten(double x, double y) {
  detail::SendFinite(*this, detail::CommandLine(t_Line, u"pt").Real(x).Real(y));
}

void TJGdata::S_Mark(double x, double y, double bai, double ang, int cod) {
  if (cod < -7 || cod > 11) cod = -3;
  if (detail::CountsAsZero(bai)) bai = 1.0;
  detail::SendFinite(
      *this, detail::CommandLine(t_Line, u"pt").Real(x).Real(y).Real(bai).Real(ang).Int(cod));
}

void TJGdata::S_Circle(double x, double y, double r) {
  if (RadiusTooSmall(r)) return;
  detail::SendFinite(*this, detail::CommandLine(t_Line, u"ci").Real(x).Real(y).Real(r));
}

void TJGdata::S_Arc(double x, double y, double r, double sa, double ea, double h, double ka) {
  if (RadiusTooSmall(r) || detail::CountsAsZero(h)) return;
  detail::SendFinite(*this, detail::CommandLine(t_Line, u"ci")
                                .Real(x)
                                .Real(y)
                                .Real(r)
                                .Real(sa)
                                .Real(ea)
                                .Real(h)
                                .Real(ka));
}

void TJGdata::S_Text(int no, double x1, double y1, double x2, double y2, std::u16string_view m) {
  if (detail::CountsAsZero(x2) && detail::CountsAsZero(y2)) return;
  // Blank texts are not sent, but a text that is sent keeps its blanks.
  if (!detail::HasVisibleText(m)) return;
  detail::SendFinite(*this, detail::CommandLine(t_Line, TextKey(no))
                                .Real(x1)
                                .Real(y1)
                                .Real(x2)
                                .Real(y2)
                                .Text(u" \"")
                                .Text(m));
}

void TJGdata::S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, std::u16string_view m) {
  if (detail::Coincide(lx1, ly1, lx2, ly2)) return;
  if (detail::CountsAsZero(tx2) && detail::CountsAsZero(ty2)) return;
  // A blank text stands for the measured length of the dimension line.
  std::u16string measured;
  std::u16string_view text = m;
  if (!detail::HasVisibleText(m)) {
    measured = detail::MeasuredLengthText(lx1, ly1, lx2, ly2);
    text = measured;
  }
  // The dimension goes out as three lines, all of them or none.
  detail::CommandLine line(t_Line, u"");
  line.Real(lx1).Real(ly1).Real(lx2).Real(ly2);
  std::u16string placeScratch;
  detail::CommandLine place(placeScratch, u"cs");
  place.Real(tx1).Real(ty1).Real(tx2).Real(ty2).Text(u" \"").Text(text);
  if (!line.Finite() || !place.Finite()) return;
  SendMem(u"msg");
  SendMem(line.View());
  SendMem(place.View());
}

void TJGdata::S_Solid2(double x1, double y1, double x2, double y2) {
  if (detail::Coincide(x1, y1, x2, y2)) return;
  detail::SendFinite(*this, detail::CommandLine(t_Line, u"sl").Real(x1).Real(y1).Real(x2).Real(y2));
}

void TJGdata::S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (detail::Coincide(x1, y1, x2, y2) || detail::Coincide(x2, y2, x3, y3) ||
      detail::Coincide(x3, y3, x1, y1)) {
    return;
  }
  detail::SendFinite(
      *this,
      detail::CommandLine(t_Line, u"sl").Real(x1).Real(y1).Real(x2).Real(y2).Real(x3).Real(y3));
}

void TJGdata::S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4) {
  switch (detail::Solid4Case(x1, y1, x2, y2, x3, y3, x4, y4)) {
    case detail::Solid4Shape::Triangle134:
      S_Solid3(x1, y1, x3, y3, x4, y4);
      return;
    case detail::Solid4Shape::Triangle123:
      S_Solid3(x1, y1, x2, y2, x3, y3);
      return;
    case detail::Solid4Shape::Triangle124:
      S_Solid3(x1, y1, x2, y2, x4, y4);
      return;
    case detail::Solid4Shape::Nothing:
      return;
    case detail::Solid4Shape::Quad:
      break;
  }
  detail::SendFinite(*this, detail::CommandLine(t_Line, u"sl")
                                .Real(x1)
                                .Real(y1)
                                .Real(x2)
                                .Real(y2)
                                .Real(x3)
                                .Real(y3)
                                .Real(x4)
                                .Real(y4));
}

void TJGdata::S_SolidC(double x, double y, double r, double h, double ka, double sa, double da,
                       int cod) {
  if (RadiusTooSmall(r) || detail::CountsAsZero(h)) return;
  if (cod != -1 && cod != 0 && cod != 5 && cod != 100) return;
  detail::SendFinite(*this, detail::CommandLine(t_Line, u"sc")
                                .Real(x)
                                .Real(y)
                                .Real(r)
                                .Real(h)
                                .Real(ka)
                                .Real(sa)
                                .Real(da)
                                .Int(cod));
}

void TJGdata::S_SolidD(double x, double y, double r, double h, double ka, double sa, double da,
                       int cod) {
  if (RadiusTooSmall(r) || detail::CountsAsZero(h)) return;
  if (cod != 0 && cod != 100) return;
  detail::SendFinite(*this, detail::CommandLine(t_Line, u"se")
                                .Real(x)
                                .Real(y)
                                .Real(r)
                                .Real(h)
                                .Real(ka)
                                .Real(sa)
                                .Real(da)
                                .Int(cod));
}

namespace {

// An annular solid needs a ring: both radii above 1e-10 and the inner one clearly inside.
bool RingDegenerate(double r, double ri, double h) {
  return RadiusTooSmall(r) || RadiusTooSmall(ri) || ri >= r - 1e-10 || detail::CountsAsZero(h);
}

}  // namespace

void TJGdata::S_SolidO(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (RingDegenerate(r, ri, h)) return;
  detail::SendFinite(*this, detail::CommandLine(t_Line, u"so")
                                .Real(x)
                                .Real(y)
                                .Real(r)
                                .Real(h)
                                .Real(ka)
                                .Real(sa)
                                .Real(da)
                                .Real(ri));
}

void TJGdata::S_SolidG(double x, double y, double r, double h, double ka, double sa, double da,
                       double ri) {
  if (RingDegenerate(r, ri, h)) return;
  detail::SendFinite(*this, detail::CommandLine(t_Line, u"sg")
                                .Real(x)
                                .Real(y)
                                .Real(r)
                                .Real(h)
                                .Real(ka)
                                .Real(sa)
                                .Real(da)
                                .Real(ri));
}

}  // namespace JwwGaibu
