// The A_ operations of TJGdata: setters that change the working attributes, and adders that put
// one entity into the in-memory model stamped with those attributes, through the same add
// sequence and text rule as the reader, and under the same acceptance tests as the output command
// of the same name. The setters never touch the force flags of the output side.

#include <array>
#include <new>
#include <string>
#include <utility>

#include "TJGdata/JwwGaibu.h"
#include "common/MyFunc.h"
#include "tempfile/EntityGeometry.h"
#include "tempfile/JwwInternals.h"

namespace JwwGaibu {

using detail::Internals;

namespace {

struct ColourEntry {
  int code;
  int r, g, b;
};

// The host's colour codes with a known screen colour; every other code has the value 0.
constexpr std::array<ColourEntry, 25> kColours{{
    {1, 0, 192, 192},     {2, 0, 0, 0},       {3, 0, 192, 0},      {4, 192, 192, 0},
    {5, 192, 0, 192},     {6, 0, 0, 255},     {7, 0, 128, 128},    {8, 255, 0, 128},
    {9, 255, 128, 255},   {101, 0, 0, 0},     {102, 255, 0, 0},    {103, 0, 255, 0},
    {104, 0, 0, 255},     {105, 255, 255, 0}, {106, 255, 0, 255},  {107, 0, 255, 255},
    {108, 0, 0, 0},       {109, 192, 0, 128}, {110, 192, 128, 64}, {111, 255, 128, 0},
    {112, 128, 192, 128}, {113, 0, 128, 255}, {114, 128, 64, 255}, {115, 192, 192, 192},
    {116, 128, 128, 128},
}};

// Runs one add and keeps it all-or-nothing: when storage cannot be had part-way, the index and
// the kind's count are put back and the half-filled spare record is cleared, so no failure
// escapes and the model stays as it was.
template <class T, class Fill>
void AddOrNothing(int& entN, std::vector<T>& arr, int& count, Fill fill) {
  const int savedEntN = entN;
  const int savedCount = count;
  try {
    fill();
  } catch (...) {
    entN = savedEntN;
    count = savedCount;
    const auto spare = static_cast<std::size_t>(savedCount);
    if (spare < arr.size()) arr[spare] = T{};
  }
}

}  // namespace

int TJGdata::ColToRGB(int code) {
  for (const ColourEntry& e : kColours) {
    if (e.code == code) return MyFunc::MakeRGB(e.r, e.g, e.b);
  }
  return 0;
}

// ---- Setters ----

void TJGdata::A_LGrp(int lgrp) {
  w_LGrp = lgrp;
}

void TJGdata::A_Lay(int lay) {
  w_Lay = lay;
}

void TJGdata::A_Col(int col, int mode) {
  if (mode == 1) col = ColCode(col);
  w_Col = col;
  aCol = ColToRGB(col);
}

void TJGdata::A_Ltp(int ltp, int mode) {
  if (mode == 1) ltp = LtpCode(ltp);
  w_Ltp = ltp;
}

void TJGdata::A_Wid(int wid) {
  if (wid == -1) wid = CurWid;
  if (wid < 0 || wid > 30000) wid = 0;
  w_Wid = wid;
}

void TJGdata::A_Mjs(int mjs, double mw, double mh, double md, int col, int mode) {
  if (mode == 1) col = ColCode(col);
  if (mjs < 0 || mjs > 10) {
    mjs = CurMjs;
    if (mjs == 0) {
      mw = CurMjsW;
      mh = CurMjsH;
      md = CurMjsD;
      col = CurMjsC;
    }
  }
  // Size and colour are kept for every kind; a text of kind 1 to 10 takes them from Mojisyu.
  w_MjsW = mw;
  w_MjsH = mh;
  w_MjsD = md;
  w_MjsC = col;
  w_Mjs = mjs;
  aCol = ColToRGB(col);
}

void TJGdata::A_Mbs(int mbs) {
  if (mbs < 0 || mbs > 8) mbs = 0;
  w_Mbs = mbs;
}

void TJGdata::A_Font(std::u16string_view fnt) {
  try {
    if (fnt.empty() || fnt == u"<>") {
      w_Font = CurFont;
    } else {
      w_Font.assign(fnt);
    }
  } catch (...) {
    // No storage for the name: the font in force stays.
  }
}

void TJGdata::A_PCol(int col, int mode) {
  if (mode == 1) col = ColCode(col);
  w_PtCol = col;
  aCol = ColToRGB(col);
}

void TJGdata::A_SCol(int col) {
  if (col < 0 || col > 16777215) col = 0;
  w_SlCol = col;
  aSCol = col;
}

void TJGdata::A_SColRGB(int r, int g, int b) {
  if (r < 0 || r > 255) r = 0;
  if (g < 0 || g > 255) g = 0;
  if (b < 0 || b > 255) b = 0;
  w_SlCol = r + g * 256 + b * 65536;
  aSCol = w_SlCol;
}

void TJGdata::A_Attr(int att) {
  int bits = att & (1 | 2 | 4 | 16);
  // Bit 8 ("z4") counts only without bit 16 ("z5"), as S_Attr sends them.
  if ((att & 8) != 0 && (att & 16) == 0) bits |= 8;
  w_Attr = bits;
}

// ---- Adders ----

void TJGdata::A_Line(double ax1, double ay1, double ax2, double ay2) {
  if (detail::Coincide(ax1, ay1, ax2, ay2)) return;
  AddOrNothing(EntN, EntLine, EntLineN, [&] {
    TJwwEntLine& e = Internals::AddRecord(*this, kEntLine, EntLine, EntLineN);
    e.x1 = ax1;
    e.y1 = ay1;
    e.x2 = ax2;
    e.y2 = ay2;
  });
}

void TJGdata::A_Circle(double ax, double ay, double ar) {
  if (ar <= 1e-10) return;
  AddOrNothing(EntN, EntCirc, EntCircN, [&] {
    TJwwEntCircle& e = Internals::AddRecord(*this, kEntCircle, EntCirc, EntCircN);
    e.cx = ax;
    e.cy = ay;
    e.cr = ar;
  });
}

void TJGdata::A_Arc(double ax, double ay, double ar, double asa, double aea, double ah,
                    double aka) {
  if (ar <= 1e-10) return;
  // A flattening of zero means a round arc here, where the output command drops it.
  if (detail::CountsAsZero(ah)) ah = 1.0;
  AddOrNothing(EntN, EntArc, EntArcN, [&] {
    TJwwEntArc& e = Internals::AddRecord(*this, kEntArc, EntArc, EntArcN);
    e.cx = ax;
    e.cy = ay;
    e.cr = ar;
    e.sa = asa;
    e.ea = aea;
    e.he = ah;
    e.ka = aka;
  });
}

void TJGdata::A_Text(int ano, double ax1, double ay1, double ax2, double ay2,
                     std::u16string_view am) {
  if (ano < 0 || ano > 9) ano = 0;
  if (detail::CountsAsZero(ax2) && detail::CountsAsZero(ay2)) return;
  AddOrNothing(EntN, EntText, EntTextN, [&] {
    // The blank test only decides; the text is stored as given.
    if (MyFunc::RemoveBlanks(am).empty()) return;
    TJwwEntText& e = Internals::AddRecord(*this, kEntText, EntText, EntTextN);
    Internals::FillText(*this, e, ano, ax1, ay1, ax2, ay2, std::u16string(am));
  });
}

void TJGdata::A_Ten(double ax, double ay) {
  AddOrNothing(EntN, EntPnt, EntPntN, [&] {
    TJwwEntPnt& e = Internals::AddRecord(*this, kEntPnt, EntPnt, EntPntN);
    e.att.Col = w_PtCol;
    e.px = ax;
    e.py = ay;
  });
}

void TJGdata::A_Mark(double ax, double ay, double abai, double aang, int acod) {
  if (acod < -7 || acod > 11) acod = -3;
  if (detail::CountsAsZero(abai)) abai = 1.0;
  AddOrNothing(EntN, EntMark, EntMarkN, [&] {
    TJwwEntMark& e = Internals::AddRecord(*this, kEntMark, EntMark, EntMarkN);
    e.att.Col = w_PtCol;
    e.px = ax;
    e.py = ay;
    e.bai = abai;
    e.ang = aang;
    e.cod = acod;
  });
}

void TJGdata::A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1,
                    double tx2, double ty2, std::u16string_view m) {
  if (detail::Coincide(lx1, ly1, lx2, ly2)) return;
  if (detail::CountsAsZero(tx2) && detail::CountsAsZero(ty2)) return;
  AddOrNothing(EntN, EntDim, EntDimN, [&] {
    std::u16string text = MyFunc::RemoveBlanks(m).empty()
                              ? detail::MeasuredLengthText(lx1, ly1, lx2, ly2)
                              : std::u16string(m);
    TJwwEntDim& e = Internals::AddRecord(*this, kEntDim, EntDim, EntDimN);
    GetCurAttr(e.lin.att);
    e.lin.CrvNo = 0;
    e.lin.x1 = lx1;
    e.lin.y1 = ly1;
    e.lin.x2 = lx2;
    e.lin.y2 = ly2;
    // The text of a dimension is kind 2 ("cs"), as the reader stores it; its colour is the
    // text kind's, while the outer att keeps the line colour.
    GetCurAttr(e.txt.att);
    Internals::FillText(*this, e.txt, 2, tx1, ty1, tx2, ty2, std::move(text));
  });
}

void TJGdata::A_Solid2(double ax1, double ay1, double ax2, double ay2) {
  if (detail::Coincide(ax1, ay1, ax2, ay2)) return;
  AddOrNothing(EntN, EntSld2, EntSld2N, [&] {
    TJwwEntSld2& e = Internals::AddRecord(*this, kEntSld2, EntSld2, EntSld2N);
    e.Color = w_SlCol;
    e.x1 = ax1;
    e.y1 = ay1;
    e.x2 = ax2;
    e.y2 = ay2;
  });
}

void TJGdata::A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3) {
  if (detail::Coincide(ax1, ay1, ax2, ay2) || detail::Coincide(ax2, ay2, ax3, ay3) ||
      detail::Coincide(ax3, ay3, ax1, ay1)) {
    return;
  }
  AddOrNothing(EntN, EntSld3, EntSld3N, [&] {
    TJwwEntSld3& e = Internals::AddRecord(*this, kEntSld3, EntSld3, EntSld3N);
    e.Color = w_SlCol;
    e.x1 = ax1;
    e.y1 = ay1;
    e.x2 = ax2;
    e.y2 = ay2;
    e.x3 = ax3;
    e.y3 = ay3;
  });
}

void TJGdata::A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3,
                       double ax4, double ay4) {
  // The same cascade as S_Solid4, so that an added solid and a written one agree.
  switch (detail::Solid4Case(ax1, ay1, ax2, ay2, ax3, ay3, ax4, ay4)) {
    case detail::Solid4Shape::Triangle134:
      A_Solid3(ax1, ay1, ax3, ay3, ax4, ay4);
      return;
    case detail::Solid4Shape::Triangle123:
      A_Solid3(ax1, ay1, ax2, ay2, ax3, ay3);
      return;
    case detail::Solid4Shape::Triangle124:
      A_Solid3(ax1, ay1, ax2, ay2, ax4, ay4);
      return;
    case detail::Solid4Shape::Nothing:
      return;
    case detail::Solid4Shape::Quad:
      break;
  }
  AddOrNothing(EntN, EntSld4, EntSld4N, [&] {
    TJwwEntSld4& e = Internals::AddRecord(*this, kEntSld4, EntSld4, EntSld4N);
    e.Color = w_SlCol;
    e.x1 = ax1;
    e.y1 = ay1;
    e.x2 = ax2;
    e.y2 = ay2;
    e.x3 = ax3;
    e.y3 = ay3;
    e.x4 = ax4;
    e.y4 = ay4;
  });
}

namespace {

// Fills the fields after att that the circular solids "sc" and "se" share.
void FillSolidC(TJwwEntSldC& e, int color, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, int acod) {
  e.Color = color;
  e.cx = ax;
  e.cy = ay;
  e.cr = ar;
  e.he = ah;
  e.ka = aka;
  e.sa = asa;
  e.da = ada;
  e.fl = acod;
}

// Fills the fields after att that the ring solids "so" and "sg" share.
void FillSolidD(TJwwEntSldD& e, int color, double ax, double ay, double ar, double ah, double aka,
                double asa, double ada, double ari) {
  e.Color = color;
  e.cx = ax;
  e.cy = ay;
  e.cr = ar;
  e.he = ah;
  e.ka = aka;
  e.sa = asa;
  e.da = ada;
  e.ri = ari;
}

// The tests of S_SolidO and S_SolidG: refused for a radius or inner radius that counts as zero or
// below, an inner radius that is not clearly inside the outer one, or a flattening of zero.
bool RingRefused(double ar, double ah, double ari) {
  return ar <= 1e-10 || ari <= 1e-10 || ari >= ar - 1e-10 || detail::CountsAsZero(ah);
}

}  // namespace

void TJGdata::A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int acod) {
  if (ar <= 1e-10 || detail::CountsAsZero(ah)) return;
  if (acod != -1 && acod != 0 && acod != 5 && acod != 100) return;
  AddOrNothing(EntN, EntSldC, EntSldCN, [&] {
    FillSolidC(Internals::AddRecord(*this, kEntSldC, EntSldC, EntSldCN), w_SlCol, ax, ay, ar, ah,
               aka, asa, ada, acod);
  });
}

void TJGdata::A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, int acod) {
  if (ar <= 1e-10 || detail::CountsAsZero(ah)) return;
  if (acod != 0 && acod != 100) return;
  AddOrNothing(EntN, EntSldE, EntSldEN, [&] {
    FillSolidC(Internals::AddRecord(*this, kEntSldE, EntSldE, EntSldEN), w_SlCol, ax, ay, ar, ah,
               aka, asa, ada, acod);
  });
}

void TJGdata::A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  if (RingRefused(ar, ah, ari)) return;
  AddOrNothing(EntN, EntSldO, EntSldON, [&] {
    FillSolidD(Internals::AddRecord(*this, kEntSldO, EntSldO, EntSldON), w_SlCol, ax, ay, ar, ah,
               aka, asa, ada, ari);
  });
}

void TJGdata::A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa,
                       double ada, double ari) {
  if (RingRefused(ar, ah, ari)) return;
  AddOrNothing(EntN, EntSldG, EntSldGN, [&] {
    FillSolidD(Internals::AddRecord(*this, kEntSldG, EntSldG, EntSldGN), w_SlCol, ax, ay, ar, ah,
               aka, asa, ada, ari);
  });
}

}  // namespace JwwGaibu
