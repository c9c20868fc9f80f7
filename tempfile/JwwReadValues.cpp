// The handlers of the line forms that set values rather than add entities: the header values, the
// layer names, the working attributes, the polyline and dimension states and the indicated
// points. A missing or non-numeric field reads as 0.

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "TJGdata/JwwGaibu.h"
#include "common/MyFunc.h"
#include "tempfile/LineReader.h"
#include "tempfile/LineTokenizer.h"

namespace JwwGaibu::detail {

namespace {

// The digit at position pos of t read in base 16 (0 to 15); 0 when there is none or it is no digit.
int HexDigitAt(std::u16string_view t, std::size_t pos) {
  if (pos >= t.size()) return 0;
  const char16_t c = t[pos];
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return 0;
}

// The text base point at position pos of t: the digits 0 to 8; anything else (9 included) is 0.
int BasePointAt(std::u16string_view t, std::size_t pos) {
  if (pos >= t.size()) return 0;
  const char16_t c = t[pos];
  return (c >= u'0' && c <= u'8') ? c - u'0' : 0;
}

// t from pos on; empty when pos is at or beyond its end.
std::u16string_view Tail(std::u16string_view t, std::size_t pos) {
  return pos < t.size() ? t.substr(pos) : std::u16string_view();
}

// The value an attribute line carries in its first token after the two-letter key.
int KeyValue(const LineTokens& t) {
  return MyFunc::TextToInt(Tail(t.Token(0), 2));
}

// An Integer field.
int Whole(const LineTokens& t, int k) {
  return MyFunc::TextToInt(t.Token(k));
}

// The first-value rule: the first line of a kind also sets the drawing's current value.
void TakeValue(bool& first, int& cur, int& working, int value) {
  if (first) {
    cur = value;
    first = false;
  }
  working = value;
}

// The width, height, spacing and colour that a "cn0" line carries in tokens 1 to 4.
void TakeTextSizes(const LineTokens& t, double& width, double& height, double& spacing,
                   int& colour) {
  width = t.Number(1);
  height = t.Number(2);
  spacing = t.Number(3);
  colour = Whole(t, 4);
}

// The name of an "lgn"/"lyn" line: t0 after its key, then each further token after one blank.
std::u16string LayerNameOf(const LineTokens& t) {
  std::u16string name(Tail(t.Token(0), 3));
  for (int k = 1; k < t.count; ++k) {
    name.push_back(u' ');
    name.append(t.Token(k));
  }
  return name;
}

// One value of each of the ten text kinds, from tokens 1 to 10.
template <class T, class Read>
void SetTextKinds(TJGdata& d, T TJwwMojisyu::*field, Read read) {
  for (int k = 1; k <= 10; ++k) d.Mojisyu[static_cast<std::size_t>(k)].*field = read(k);
}

// The number that follows the key of an "hp" or "hhp" line: from keyLength up to the first of
// each mark that occurs, a later mark in the list overriding an earlier one. Gives the index in
// marks of the mark that decided, or -1 when none occurs.
struct KeyNumber {
  std::u16string_view digits;
  int mark = -1;
};
template <std::size_t M>
KeyNumber NumberBeforeMarks(std::u16string_view t0, std::size_t keyLength,
                            const std::u16string_view (&marks)[M]) {
  KeyNumber result{Tail(t0, keyLength), -1};
  for (std::size_t m = 0; m < M; ++m) {
    const std::size_t pos = t0.find(marks[m]);
    if (pos == std::u16string_view::npos) continue;
    result.digits = pos > keyLength ? t0.substr(keyLength, pos - keyLength) : std::u16string_view();
    result.mark = static_cast<int>(m);
  }
  return result;
}

}  // namespace

// ---- Header values ----

void LineReader::DrawingFile(TJGdata& d, const LineTokens& t, int) {
  d.ZumenFile.assign(Tail(t.Token(0), 5));
}

void LineReader::AxisAngle(TJGdata& d, const LineTokens& t, int) {
  d.Jikukaku = t.Number(1);
}

void LineReader::GroupScales(TJGdata& d, const LineTokens& t, int) {
  for (std::size_t k = 0; k < d.LGrpScale.size(); ++k) {
    d.LGrpScale[k] = t.Number(static_cast<int>(k) + 1);
  }
}

void LineReader::SheetSize(TJGdata& d, const LineTokens& t, int) {
  d.ZumenXsize = t.Number(1);
  d.ZumenYsize = t.Number(2);
}

void LineReader::TextWidths(TJGdata& d, const LineTokens& t, int) {
  SetTextKinds(d, &TJwwMojisyu::MjsW, [&](int k) { return t.Number(k); });
}

void LineReader::TextHeights(TJGdata& d, const LineTokens& t, int) {
  SetTextKinds(d, &TJwwMojisyu::MjsH, [&](int k) { return t.Number(k); });
}

void LineReader::TextSpacings(TJGdata& d, const LineTokens& t, int) {
  SetTextKinds(d, &TJwwMojisyu::MjsD, [&](int k) { return t.Number(k); });
}

void LineReader::TextColours(TJGdata& d, const LineTokens& t, int) {
  SetTextKinds(d, &TJwwMojisyu::MjsC, [&](int k) { return Whole(t, k); });
}

void LineReader::Zusun(TJGdata& d, const LineTokens&, int) {
  d.Zusun = true;
}

void LineReader::Area(TJGdata& d, const LineTokens& t, int) {
  d.AreaX1 = t.Number(1);
  d.AreaY1 = t.Number(2);
  d.AreaX2 = t.Number(3);
  d.AreaY2 = t.Number(4);
}

void LineReader::RgbValues(TJGdata& d, const LineTokens& t, int) {
  // Values beyond the table's 356 entries are ignored.
  const int last = std::min(t.count - 1, static_cast<int>(d.RGB.size()) - 1);
  for (int k = 1; k <= last; ++k) d.RGB[static_cast<std::size_t>(k)] = Whole(t, k);
}

// ---- Layer names and attributes ----

void LineReader::GroupName(TJGdata& d, const LineTokens& t, int) {
  // The name of the current group.
  const std::size_t g = static_cast<std::size_t>(d.w_LGrp);
  if (d.w_LGrp >= 0 && g < d.LGrpName.size()) d.LGrpName[g] = LayerNameOf(t);
}

void LineReader::LayerName(TJGdata& d, const LineTokens& t, int) {
  // The name of the current layer of the current group.
  const long long i = static_cast<long long>(d.w_LGrp) * 16 + d.w_Lay;
  if (i >= 0 && i < static_cast<long long>(d.LayName.size())) {
    d.LayName[static_cast<std::size_t>(i)] = LayerNameOf(t);
  }
}

void LineReader::Group(TJGdata& d, const LineTokens& t, int) {
  // The group digit in t0, its state in t1.
  const int g = HexDigitAt(t.Token(0), 2);
  TakeValue(d.w_FlgLGrp, d.CurLGrp, d.w_LGrp, g);
  if (t.count >= 2 && static_cast<std::size_t>(g) < d.LGrpStat.size()) {
    d.LGrpStat[static_cast<std::size_t>(g)] = Whole(t, 1);
  }
  d.w_CrvFl = false;
}

void LineReader::Layer(TJGdata& d, const LineTokens& t, int) {
  // The layer digit in t0, its state in t1.
  const int l = HexDigitAt(t.Token(0), 2);
  TakeValue(d.w_FlgLay, d.CurLay, d.w_Lay, l);
  const long long i = static_cast<long long>(d.w_LGrp) * 16 + l;
  if (t.count >= 2 && i >= 0 && i < static_cast<long long>(d.LayStat.size())) {
    d.LayStat[static_cast<std::size_t>(i)] = Whole(t, 1);
  }
  d.w_CrvFl = false;
}

void LineReader::Colour(TJGdata& d, const LineTokens& t, int) {
  // Colour 10 carries the solid colour value in t1.
  const int c = KeyValue(t);
  TakeValue(d.w_FlgCol, d.CurCol, d.w_Col, c);
  if (c == 10 && t.count >= 2) d.w_SlCol = Whole(t, 1);
  d.w_CrvFl = false;
}

void LineReader::LineType(TJGdata& d, const LineTokens& t, int) {
  TakeValue(d.w_FlgLtp, d.CurLtp, d.w_Ltp, KeyValue(t));
  d.w_CrvFl = false;
}

void LineReader::Width(TJGdata& d, const LineTokens& t, int) {
  TakeValue(d.w_FlgWid, d.CurWid, d.w_Wid, KeyValue(t));
  d.w_CrvFl = false;
  d.WidF = true;
}

void LineReader::Font(TJGdata& d, const LineTokens& t, int) {
  // The first font found also becomes the drawing's font.
  const std::u16string_view f = Tail(t.Token(0), 3);
  if (d.CurFont.empty()) d.CurFont.assign(f);
  d.w_Font.assign(f);
  d.w_CrvFl = false;
}

void LineReader::TextKind(TJGdata& d, const LineTokens& t, int) {
  // Text kind 0 carries width, height, spacing and colour.
  const int m = KeyValue(t);
  const bool sizes = m == 0 && t.count >= 5;
  if (d.w_FlgMjs) {
    d.CurMjs = m;
    if (sizes) TakeTextSizes(t, d.CurMjsW, d.CurMjsH, d.CurMjsD, d.CurMjsC);
    d.w_FlgMjs = false;
  }
  d.w_Mjs = m;
  if (sizes) TakeTextSizes(t, d.w_MjsW, d.w_MjsH, d.w_MjsD, d.w_MjsC);
  d.w_CrvFl = false;
}

void LineReader::BasePoint(TJGdata& d, const LineTokens& t, int) {
  d.w_Mbs = BasePointAt(t.Token(0), 2);
  d.w_CrvFl = false;
}

void LineReader::AttributeBit(TJGdata& d, const LineTokens&, int code) {
  d.w_Attr |= code;
}

void LineReader::PointColour(TJGdata& d, const LineTokens& t, int) {
  // The colour of points and marks.
  d.w_PtCol = KeyValue(t);
  d.w_CrvFl = false;
}

// ---- States and indicated points ----

void LineReader::PolylineStart(TJGdata& d, const LineTokens&, int) {
  // The next lines form a new polyline.
  ++d.w_CrvNo;
  d.w_CrvFl = true;
  d.w_DimFl = false;
}

void LineReader::DimensionStart(TJGdata& d, const LineTokens&, int) {
  d.w_DimFl = true;
  d.w_CrvFl = false;
}

void LineReader::StateEnd(TJGdata& d, const LineTokens&, int) {
  d.w_CrvFl = false;
  d.w_DimFl = false;
}

void LineReader::IndicatedPoint(TJGdata& d, const LineTokens& t, int) {
  // A mark after the number tells how the point was picked.
  static constexpr std::u16string_view kMarks[] = {u"-", u"ln", u"ci", u"ch"};
  const KeyNumber key = NumberBeforeMarks(t.Token(0), 2, kMarks);
  const int k = MyFunc::TextToInt(key.digits);
  if (k >= 1 && k <= 99 && static_cast<std::size_t>(k) < d.IPoints.size()) {
    TJwwIndPoint& p = d.IPoints[static_cast<std::size_t>(k)];
    p.flg = true;
    p.x = t.Number(1);
    p.y = t.Number(2);
    p.sta = key.mark + 1;
    ++d.IPointN;
  }
}

void LineReader::PickingPoint(TJGdata& d, const LineTokens& t, int) {
  // The point that picked the next entity.
  static constexpr std::u16string_view kMarks[] = {u"ln", u"ci", u"ch"};
  d.w_IPNo = MyFunc::TextToInt(NumberBeforeMarks(t.Token(0), 3, kMarks).digits);
}

}  // namespace JwwGaibu::detail
