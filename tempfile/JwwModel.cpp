// TJGdata's lifecycle and the pieces that the reader and the in-memory adders share: the entity
// index, the attribute stamp, the text rule, and the geometry derived for dimensions and solids.

#include <cmath>
#include <string>
#include <utility>

#include "TJGdata/EntityKinds.h"
#include "TJGdata/JwwGaibu.h"
#include "common/MyFunc.h"
#include "platform/Memory.h"
#include "tempfile/EntityGeometry.h"
#include "tempfile/JwwInternals.h"

namespace JwwGaibu {

TJGdata::TJGdata() {
  DataInit();
}

TJGdata::~TJGdata() {
  DataFree();
}

void TJGdata::DataInit() {
  // The entities and the output buffer go first, for they take no memory to empty: should memory
  // run out further on, the model holds nothing that its counts do not match.
  EntN = 0;
  EntNo.clear();
  ForEachKind([this](auto kind) {
    this->*kind.kCount = 0;
    (this->*kind.kArray).clear();
  });
  t_MemN = 0;
  t_Mem.clear();
  t_PLineN = 0;
  t_PLine.clear();
  IPointN = 0;

  // The force flags and working attributes start as the reset for writing leaves them; the
  // reading state that the reset keeps starts empty.
  S_Init();
  w_IPNo = 0;
  w_Attr = 0;
  w_CrvNo = 0;
  w_CrvFl = false;
  w_DimFl = false;

  MojiCode = false;
  Jikukaku = 0.0;
  ZumenFile.clear();
  LGrpScale.fill(1.0);
  ZumenXsize = 1189.0;
  ZumenYsize = 841.0;
  for (TJwwMojisyu& m : Mojisyu) m = TJwwMojisyu{3.0, 3.0, 0.0, 2};
  Zusun = false;
  AreaX1 = AreaY1 = AreaX2 = AreaY2 = 0.0;

  CurLGrp = 0;
  CurLay = 0;
  CurCol = 1;
  CurLtp = 1;
  CurWid = 0;
  CurMjs = 1;
  CurMjsW = 2.0;
  CurMjsH = 2.0;
  CurMjsD = 0.0;
  CurMjsC = 1;
  CurFont.clear();

  IPoints.assign(100, TJwwIndPoint{});
  WidF = false;
  LGrpStat.assign(16, 0);
  LGrpName.assign(16, std::u16string());
  LayStat.assign(256, 0);
  LayName.assign(256, std::u16string());

  EntSunLine = TJwwEntLine{};
  EntSunLine.att.Col = 1;
  EntSunLine.att.Ltp = 1;
  EntSunLine.x2 = 1.0;

  t_MemLost = false;
  aCol = 0;
  aSCol = 0;
}

namespace {
template <class T>
void Release(std::vector<T>& v) {
  std::vector<T>().swap(v);
}
}  // namespace

void TJGdata::DataFree() {
  Release(LGrpStat);
  Release(LGrpName);
  Release(LayStat);
  Release(LayName);
  Release(IPoints);
  Release(EntNo);
  ForEachKind([this](auto kind) { Release(this->*kind.kArray); });
  t_Mem.Release();
  Release(t_PLine);
}

void TJGdata::AddEntNo(int yn, int no) {
  detail::Internals::AppendIndex(*this, yn, no);
}

void TJGdata::GetCurAttr(TJwwEntAttr& att) {
  detail::Internals::StampAttributes(*this, att);
}

void TJGdata::CopyEntAttr(TJwwEntAttr& a1, TJwwEntAttr a2) {
  a1 = a2;
}

void detail::Internals::FillText(TJGdata& d, TJwwEntText& t, int no, double x1, double y1,
                                 double x2, double y2, std::u16string st) {
  t.no = no;
  t.cc = d.w_Mbs;
  t.cn = d.w_Mjs;
  if (t.cn >= 1 && t.cn <= 10) {
    const TJwwMojisyu& kind = d.Mojisyu[static_cast<std::size_t>(t.cn)];
    t.mw = kind.MjsW;
    t.mh = kind.MjsH;
    t.md = kind.MjsD;
    t.att.Col = kind.MjsC;
  } else {
    t.mw = d.w_MjsW;
    t.mh = d.w_MjsH;
    t.md = d.w_MjsD;
    t.att.Col = d.w_MjsC;
  }
  t.x1 = x1;
  t.y1 = y1;
  t.x2 = x2;
  t.y2 = y2;
  t.fo = d.w_Font;
  t.st = std::move(st);
}

namespace detail {

std::u16string MeasuredLengthText(double x1, double y1, double x2, double y2) {
  const double d = MyFunc::PointDistance(x1, y1, x2, y2);
  // The whole part is taken in floating point: a long line holds more units of 1e-10 than a
  // 64-bit integer can.
  const double units = std::floor(d / 1e-10 + 0.5);
  return MyFunc::FloatToText(units * 1e-10);
}

Solid4Shape Solid4Case(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4) {
  if (Coincide(x2, y2, x1, y1)) return Solid4Shape::Triangle134;
  if (Coincide(x3, y3, x1, y1)) return Solid4Shape::Nothing;
  if (Coincide(x4, y4, x1, y1)) return Solid4Shape::Triangle123;
  if (Coincide(x3, y3, x2, y2)) return Solid4Shape::Triangle124;
  if (Coincide(x4, y4, x2, y2)) return Solid4Shape::Nothing;
  if (Coincide(x4, y4, x3, y3)) return Solid4Shape::Triangle123;
  return Solid4Shape::Quad;
}

}  // namespace detail

}  // namespace JwwGaibu
