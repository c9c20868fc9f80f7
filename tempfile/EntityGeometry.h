#ifndef TEMPFILE_ENTITYGEOMETRY_H
#define TEMPFILE_ENTITYGEOMETRY_H

// Defaults, geometry tests and derived values shared by the output commands, the reader and the
// in-memory adders, so that an entity that is written and one that is added are accepted and
// shaped alike.
// Internal to the library.

#include <string>

namespace JwwGaibu::detail {

// The working font after DataInit and S_Init, "<ＭＳ ゴシック>": full-width ＭＳ, a half-width
// blank, katakana ゴシック.
inline constexpr char16_t kDefaultFont[] = u"<\uFF2D\uFF33 \u30B4\u30B7\u30C3\u30AF>";

// Two points coincide when they differ by less than 1e-10 in x and in y.
inline bool Coincide(double x1, double y1, double x2, double y2) {
  const double dx = x1 - x2;
  const double dy = y1 - y2;
  return (dx < 1e-10 && dx > -1e-10) && (dy < 1e-10 && dy > -1e-10);
}

// A radius, flattening, magnification or direction counts as zero when |v| <= 1e-10.
inline bool CountsAsZero(double v) {
  return v <= 1e-10 && v >= -1e-10;
}

// The text of a dimension whose text is blank: the length of the line from (x1, y1) to (x2, y2)
// taken to the nearest multiple of 1e-10, halves going up, in the general number form.
std::u16string MeasuredLengthText(double x1, double y1, double x2, double y2);

// What a four-point solid becomes, by the first of its cascade's tests that holds.
enum class Solid4Shape {
  Triangle134,  // P2 coincides with P1
  Nothing,      // P3 coincides with P1, or P4 with P2
  Triangle123,  // P4 coincides with P1 or with P3
  Triangle124,  // P3 coincides with P2
  Quad,         // four distinct corners
};
Solid4Shape Solid4Case(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                       double y4);

}  // namespace JwwGaibu::detail

#endif  // TEMPFILE_ENTITYGEOMETRY_H
