#ifndef TEMPFILE_LINEREADER_H
#define TEMPFILE_LINEREADER_H

// What each line form of the exchange file does to the model: one handler per form, named by its
// row of the table of forms (LineForms.h), where the form's key and token count stand beside it.
// Internal to the library. A handler takes the model, the line's tokens and the row's code ("z1"
// to "z5": the bit; the text keys: the key code). Header lines set the header values, attribute
// lines the working attributes (the first of each kind also the drawing's current value), and
// entity lines append one record each, stamped with the working attributes.

#include <cstddef>

namespace JwwGaibu {

class TJGdata;

namespace detail {

struct LineTokens;
struct Corner;

// The handler of a line form.
using LineHandler = void (*)(TJGdata& d, const LineTokens& t, int code);

// The handlers; a friend of TJGdata, whose reading state they move.
class LineReader {
 public:
  // The token that a text's record keeps as its text, and a block's as its name.
  static constexpr int kTextToken = 5;
  static constexpr int kBlockNameToken = 3;

  // ---- Header values (JwwReadValues.cpp) ----
  static void DrawingFile(TJGdata& d, const LineTokens& t, int code);
  static void AxisAngle(TJGdata& d, const LineTokens& t, int code);
  static void GroupScales(TJGdata& d, const LineTokens& t, int code);
  static void SheetSize(TJGdata& d, const LineTokens& t, int code);
  static void TextWidths(TJGdata& d, const LineTokens& t, int code);
  static void TextHeights(TJGdata& d, const LineTokens& t, int code);
  static void TextSpacings(TJGdata& d, const LineTokens& t, int code);
  static void TextColours(TJGdata& d, const LineTokens& t, int code);
  static void Zusun(TJGdata& d, const LineTokens& t, int code);
  static void Area(TJGdata& d, const LineTokens& t, int code);
  static void RgbValues(TJGdata& d, const LineTokens& t, int code);

  // ---- Layer names, attributes, states, indicated points (JwwReadValues.cpp) ----
  static void GroupName(TJGdata& d, const LineTokens& t, int code);
  static void LayerName(TJGdata& d, const LineTokens& t, int code);
  static void Group(TJGdata& d, const LineTokens& t, int code);
  static void Layer(TJGdata& d, const LineTokens& t, int code);
  static void Colour(TJGdata& d, const LineTokens& t, int code);
  static void LineType(TJGdata& d, const LineTokens& t, int code);
  static void Width(TJGdata& d, const LineTokens& t, int code);
  static void Font(TJGdata& d, const LineTokens& t, int code);
  static void TextKind(TJGdata& d, const LineTokens& t, int code);
  static void BasePoint(TJGdata& d, const LineTokens& t, int code);
  static void AttributeBit(TJGdata& d, const LineTokens& t, int code);
  static void PointColour(TJGdata& d, const LineTokens& t, int code);
  static void PolylineStart(TJGdata& d, const LineTokens& t, int code);
  static void DimensionStart(TJGdata& d, const LineTokens& t, int code);
  static void StateEnd(TJGdata& d, const LineTokens& t, int code);
  static void IndicatedPoint(TJGdata& d, const LineTokens& t, int code);
  static void PickingPoint(TJGdata& d, const LineTokens& t, int code);

  // ---- Entities (JwwReadEntities.cpp) ----
  static void Circle(TJGdata& d, const LineTokens& t, int code);
  static void Arc(TJGdata& d, const LineTokens& t, int code);
  static void Text(TJGdata& d, const LineTokens& t, int code);
  static void Point(TJGdata& d, const LineTokens& t, int code);
  static void Mark(TJGdata& d, const LineTokens& t, int code);
  static void Block(TJGdata& d, const LineTokens& t, int code);
  static void Solid2Points(TJGdata& d, const LineTokens& t, int code);
  static void Solid3Points(TJGdata& d, const LineTokens& t, int code);
  static void Solid4Points(TJGdata& d, const LineTokens& t, int code);
  static void SolidC(TJGdata& d, const LineTokens& t, int code);
  static void SolidE(TJGdata& d, const LineTokens& t, int code);
  static void SolidO(TJGdata& d, const LineTokens& t, int code);
  static void SolidG(TJGdata& d, const LineTokens& t, int code);
  // Four numbers: a line, or the line of the dimension being read.
  static void Line(TJGdata& d, const LineTokens& t, int code);
  // A run of n plain lines of four numbers each, v holding their 4 * n numbers in order: what n
  // calls of Line give. The lines that carry no attribute bits or picking point and are no
  // dimension's are appended at once.
  static void Lines(TJGdata& d, const double* v, std::size_t n);

 private:
  // The attribute bits and the picking point apply to one entity.
  static void EndLine(TJGdata& d);
  // Other entities than lines also end a polyline and a dimension.
  static void EndEntity(TJGdata& d);
  // The line from (x1, y1) to (x2, y2), or the line of the dimension being read.
  static void AddLine(TJGdata& d, double x1, double y1, double x2, double y2);
  // A new record of kind Kind, stamped with the working attributes.
  template <int Kind>
  static auto& Add(TJGdata& d);
  // Solids of two and three corners in the working solid colour.
  static void AddSolid2(TJGdata& d, Corner a, Corner b);
  static void AddSolid3(TJGdata& d, Corner a, Corner b, Corner c);
  // A circular solid of kind Kind: the working solid colour, the seven numbers from token 1 on
  // and the last value of the line.
  template <int Kind>
  static void CircularSolid(TJGdata& d, const LineTokens& t);
};

}  // namespace detail

}  // namespace JwwGaibu

#endif  // TEMPFILE_LINEREADER_H
