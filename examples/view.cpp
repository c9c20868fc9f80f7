// view [FILE] > picture.svg: draws what a JWC_TEMP.TXT holds as an SVG picture. A host's file
// shows the selected entities and the indicated points, numbered; a file that a tool wrote back
// shows the entities of its commands, which is what the host will draw (the commands are read with
// the same line forms as the host's file).
//
// Entities are drawn in one group per layer group and, within it, one per layer (ids
// "group-G" and "layer-G-L", the layer's name as its title), in index order, in the host's colours
// (a solid of colour 10 in its own RGB colour), on a white ground. y points up as in the drawing.
// How the picture reads the fields that the library only carries: an arc runs counter-clockwise
// from sa to ea degrees, he is the ratio of its axes and ka the tilt of its first axis; a circular
// solid likewise from sa to da, with the inner radius ri for "so" and "sg"; a text starts at
// (x1, y1), at its character height mh, along its direction (x2, y2); a two-point solid is a wide
// line. Line types, widths and text base points are not drawn. Block references are not drawn.
// Exit status 1 when the file cannot be read (nothing is printed then).

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include <TJGdata/JwwGaibu.h>

#include "Utf8.h"

namespace {

using namespace JwwGaibu;

constexpr double kPi = 3.14159265358979323846;

// A number as SVG wants it: the shortest form that reads back the same, rounded to 1e-9.
std::string Num(double v) {
  v = std::round(v * 1e9) / 1e9;
  if (v == 0.0 || !std::isfinite(v)) v = 0.0;
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// XML character data and attribute values.
std::string Escaped(std::u16string_view s) {
  std::string out;
  for (const char c : Utf8(s)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        // Control characters are not allowed in XML 1.0.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t') out += c;
    }
  }
  return out;
}

// The host's colour code as "#rrggbb"; an RGB value packs red in its lowest byte.
std::string Hex(int rgb) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x", rgb & 0xFF, (rgb >> 8) & 0xFF,
                (rgb >> 16) & 0xFF);
  return buf;
}
std::string HostColour(int code) {
  // The library keeps the RGB value of the colour last set in memory in aCol.
  static TJGdata palette;
  palette.A_Col(code, 0);
  return Hex(palette.aCol);
}

// The bounds of everything drawn, in the drawing's units.
struct Bounds {
  double x1 = HUGE_VAL, y1 = HUGE_VAL, x2 = -HUGE_VAL, y2 = -HUGE_VAL;
  void Add(double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    x1 = std::min(x1, x);
    y1 = std::min(y1, y);
    x2 = std::max(x2, x);
    y2 = std::max(y2, y);
  }
  void Add(double x, double y, double r) {
    Add(x - r, y - r);
    Add(x + r, y + r);
  }
  bool Empty() const { return x1 > x2; }
};

void Extent(Bounds& b, const TJwwEntLine& e) {
  b.Add(e.x1, e.y1);
  b.Add(e.x2, e.y2);
}
void Extent(Bounds& b, const TJwwEntCircle& e) {
  b.Add(e.cx, e.cy, e.cr);
}
void Extent(Bounds& b, const TJwwEntArc& e) {
  b.Add(e.cx, e.cy, e.cr);
}
void Extent(Bounds& b, const TJwwEntText& e) {
  b.Add(e.x1, e.y1);
}
void Extent(Bounds& b, const TJwwEntPnt& e) {
  b.Add(e.px, e.py);
}
void Extent(Bounds& b, const TJwwEntMark& e) {
  b.Add(e.px, e.py);
}
void Extent(Bounds& b, const TJwwEntDim& e) {
  Extent(b, e.lin);
  Extent(b, e.txt);
}
void Extent(Bounds&, const TJwwEntBlk&) {}
void Extent(Bounds& b, const TJwwEntSld2& e) {
  b.Add(e.x1, e.y1);
  b.Add(e.x2, e.y2);
}
void Extent(Bounds& b, const TJwwEntSld3& e) {
  b.Add(e.x1, e.y1);
  b.Add(e.x2, e.y2);
  b.Add(e.x3, e.y3);
}
void Extent(Bounds& b, const TJwwEntSld4& e) {
  b.Add(e.x1, e.y1);
  b.Add(e.x2, e.y2);
  b.Add(e.x3, e.y3);
  b.Add(e.x4, e.y4);
}
void Extent(Bounds& b, const TJwwEntSldC& e) {
  b.Add(e.cx, e.cy, e.cr);
}
void Extent(Bounds& b, const TJwwEntSldD& e) {
  b.Add(e.cx, e.cy, e.cr);
}

// Writes the SVG elements of the entities; y is negated, since SVG's y points down.
class Painter {
 public:
  double stroke = 1.0;  // line width in the drawing's units, for a picture about 1000 px wide

  std::string Point(double x, double y) const { return Num(x) + "," + Num(-y); }

  // A point of the ellipse of centre (cx, cy), radii r and r * he, tilted by ka, at angle t.
  std::string OnEllipse(double cx, double cy, double r, double he, double ka, double t) const {
    const double a = t * kPi / 180.0, k = ka * kPi / 180.0;
    const double ex = r * std::cos(a), ey = r * he * std::sin(a);
    return Point(cx + ex * std::cos(k) - ey * std::sin(k),
                 cy + ex * std::sin(k) + ey * std::cos(k));
  }
  // The path of an elliptical arc from sa to ea, counter-clockwise; a whole turn is two halves.
  std::string ArcPath(double cx, double cy, double r, double he, double ka, double sa, double ea,
                      bool move) const {
    double span = std::fmod(ea - sa, 360.0);
    if (span <= 0.0) span += 360.0;
    const std::string radii = Num(r) + " " + Num(std::abs(r * he)) + " " + Num(-ka);
    // In SVG's y-down frame a counter-clockwise arc has sweep 0, or 1 when he is negative.
    const char* sweep = he < 0 ? " 1 " : " 0 ";
    std::string d = move ? "M" + OnEllipse(cx, cy, r, he, ka, sa) : std::string();
    if (span >= 360.0 - 1e-9) {
      d += " A" + radii + " 0" + sweep + OnEllipse(cx, cy, r, he, ka, sa + 180.0);
      d += " A" + radii + " 0" + sweep + OnEllipse(cx, cy, r, he, ka, sa + 360.0);
    } else {
      d += " A" + radii + (span > 180.0 ? " 1" : " 0") + sweep +
           OnEllipse(cx, cy, r, he, ka, sa + span);
    }
    return d;
  }

  void Stroked(std::string& out, const std::string& element, const std::string& colour) const {
    out += "    " + element + " fill=\"none\" stroke=\"" + colour + "\"/>\n";
  }
  void Filled(std::string& out, const std::string& element, const std::string& colour) const {
    out += "    " + element + " fill=\"" + colour + "\" stroke=\"none\"/>\n";
  }
  static std::string SolidColour(const TJwwEntAttr& att, int color) {
    return att.Col == 10 ? Hex(color) : HostColour(att.Col);
  }

  void Draw(std::string& out, const TJwwEntLine& e) const {
    Stroked(out,
            "<line class=\"line\" x1=\"" + Num(e.x1) + "\" y1=\"" + Num(-e.y1) + "\" x2=\"" +
                Num(e.x2) + "\" y2=\"" + Num(-e.y2) + "\"",
            HostColour(e.att.Col));
  }
  void Draw(std::string& out, const TJwwEntCircle& e) const {
    Stroked(out,
            "<circle class=\"circle\" cx=\"" + Num(e.cx) + "\" cy=\"" + Num(-e.cy) + "\" r=\"" +
                Num(std::abs(e.cr)) + "\"",
            HostColour(e.att.Col));
  }
  void Draw(std::string& out, const TJwwEntArc& e) const {
    Stroked(
        out,
        "<path class=\"arc\" d=\"" + ArcPath(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.ea, true) + "\"",
        HostColour(e.att.Col));
  }
  void Text(std::string& out, const char* kind, const TJwwEntText& e) const {
    const double angle = (e.x2 == 0.0 && e.y2 == 0.0) ? 0.0 : std::atan2(e.y2, e.x2) * 180.0 / kPi;
    out += "    <text class=\"" + std::string(kind) + "\" x=\"" + Num(e.x1) + "\" y=\"" +
           Num(-e.y1) + "\" font-size=\"" + Num(std::max(e.mh, stroke)) + "\" fill=\"" +
           HostColour(e.att.Col) + "\"";
    if (angle != 0.0) {
      out += " transform=\"rotate(" + Num(-angle) + " " + Num(e.x1) + " " + Num(-e.y1) + ")\"";
    }
    out += ">" + Escaped(e.st) + "</text>\n";
  }
  void Draw(std::string& out, const TJwwEntText& e) const { Text(out, "text", e); }
  void Draw(std::string& out, const TJwwEntPnt& e) const {
    Filled(out,
           "<circle class=\"point\" cx=\"" + Num(e.px) + "\" cy=\"" + Num(-e.py) + "\" r=\"" +
               Num(stroke * 1.5) + "\"",
           HostColour(e.att.Col));
  }
  void Draw(std::string& out, const TJwwEntMark& e) const {
    // A cross, the larger the greater the magnification; the mark code is kept as data.
    const double s = stroke * 4.0 * std::max(std::abs(e.bai), 0.25);
    const double a = e.ang * kPi / 180.0, c = std::cos(a) * s, n = std::sin(a) * s;
    Stroked(out,
            "<path class=\"mark\" data-cod=\"" + std::to_string(e.cod) + "\" d=\"M" +
                Point(e.px - c, e.py - n) + " L" + Point(e.px + c, e.py + n) + " M" +
                Point(e.px + n, e.py - c) + " L" + Point(e.px - n, e.py + c) + "\"",
            HostColour(e.att.Col));
  }
  void Draw(std::string& out, const TJwwEntDim& e) const {
    out += "    <g class=\"dimension\">\n";
    Draw(out, e.lin);
    Text(out, "dimension-text", e.txt);
    out += "    </g>\n";
  }
  void Draw(std::string&, const TJwwEntBlk&) const {}
  void Draw(std::string& out, const TJwwEntSld2& e) const {
    out += "    <line class=\"solid\" x1=\"" + Num(e.x1) + "\" y1=\"" + Num(-e.y1) + "\" x2=\"" +
           Num(e.x2) + "\" y2=\"" + Num(-e.y2) + "\" stroke-width=\"" + Num(stroke * 4.0) +
           "\" stroke=\"" + SolidColour(e.att, e.Color) + "\"/>\n";
  }
  void Draw(std::string& out, const TJwwEntSld3& e) const {
    Filled(out,
           "<polygon class=\"solid\" points=\"" + Point(e.x1, e.y1) + " " + Point(e.x2, e.y2) +
               " " + Point(e.x3, e.y3) + "\"",
           SolidColour(e.att, e.Color));
  }
  void Draw(std::string& out, const TJwwEntSld4& e) const {
    Filled(out,
           "<polygon class=\"solid\" points=\"" + Point(e.x1, e.y1) + " " + Point(e.x2, e.y2) +
               " " + Point(e.x3, e.y3) + " " + Point(e.x4, e.y4) + "\"",
           SolidColour(e.att, e.Color));
  }
  // A sector of the ellipse from sa to da; a whole turn is the whole disc.
  std::string Sector(double cx, double cy, double r, double he, double ka, double sa,
                     double da) const {
    double span = std::fmod(da - sa, 360.0);
    if (span <= 0.0) span += 360.0;
    if (span >= 360.0 - 1e-9) return ArcPath(cx, cy, r, he, ka, sa, sa, true) + " Z";
    return "M" + Point(cx, cy) + " L" + OnEllipse(cx, cy, r, he, ka, sa) +
           ArcPath(cx, cy, r, he, ka, sa, da, false) + " Z";
  }
  void Draw(std::string& out, const TJwwEntSldC& e) const {
    Filled(out,
           "<path class=\"solid\" d=\"" + Sector(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da) + "\"",
           SolidColour(e.att, e.Color));
  }
  void Draw(std::string& out, const TJwwEntSldD& e) const {
    // The outer sector with the inner one cut out.
    Filled(out,
           "<path class=\"solid\" fill-rule=\"evenodd\" d=\"" +
               Sector(e.cx, e.cy, e.cr, e.he, e.ka, e.sa, e.da) + " " +
               Sector(e.cx, e.cy, e.ri, e.he, e.ka, e.sa, e.da) + "\"",
           SolidColour(e.att, e.Color));
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "usage: view [JWC_TEMP.TXT] > picture.svg\n");
    return 2;
  }
  const std::u16string file =
      argc == 2 ? std::filesystem::path(argv[1]).u16string() : std::u16string(u"JWC_TEMP.TXT");
  TJGdata jg;
  if (!jg.OpenTempFile(file)) {
    std::fprintf(stderr, "view: cannot read %s\n", argc == 2 ? argv[1] : "JWC_TEMP.TXT");
    return 1;
  }

  Bounds bounds;
  ForEachEntity(jg, [&](const auto& record, int) { Extent(bounds, record); });
  for (std::size_t k = 1; k < jg.IPoints.size(); ++k) {
    if (jg.IPoints[k].flg) bounds.Add(jg.IPoints[k].x, jg.IPoints[k].y);
  }
  if (bounds.Empty()) bounds.Add(0.0, 0.0, 50.0);
  const double size = std::max({bounds.x2 - bounds.x1, bounds.y2 - bounds.y1, 1e-6});
  Painter painter;
  painter.stroke = size / 1000.0;
  const double margin = size / 20.0;
  const double w = bounds.x2 - bounds.x1 + 2 * margin, h = bounds.y2 - bounds.y1 + 2 * margin;
  const double pixels = 1000.0 / std::max(w, h);

  // The entities of each layer, in index order; the layers in order of group and layer.
  std::map<std::pair<int, int>, std::string> layers;
  ForEachEntity(jg, [&](const auto& record, int) {
    painter.Draw(layers[{record.att.LGrp, record.att.Lay}], record);
  });

  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Num(std::ceil(w * pixels)) +
         "\" height=\"" + Num(std::ceil(h * pixels)) + "\" viewBox=\"" + Num(bounds.x1 - margin) +
         " " + Num(-bounds.y2 - margin) + " " + Num(w) + " " + Num(h) + "\" stroke-width=\"" +
         Num(painter.stroke) + "\" font-family=\"sans-serif\">\n";
  out += "<title>" + Escaped(jg.ZumenFile.empty() ? file : jg.ZumenFile) + "</title>\n";
  out += "<rect class=\"ground\" x=\"" + Num(bounds.x1 - margin) + "\" y=\"" +
         Num(-bounds.y2 - margin) + "\" width=\"" + Num(w) + "\" height=\"" + Num(h) +
         "\" fill=\"#ffffff\"/>\n";
  int open = -1;
  for (const auto& [key, elements] : layers) {
    const auto [group, layer] = key;
    if (group != open) {
      if (open != -1) out += "</g>\n";
      out += "<g class=\"group\" id=\"group-" + std::to_string(group) + "\">\n";
      const auto gi = static_cast<std::size_t>(group);
      if (group >= 0 && gi < jg.LGrpName.size() && !jg.LGrpName[gi].empty()) {
        out += "<title>" + Escaped(jg.LGrpName[gi]) + "</title>\n";
      }
      open = group;
    }
    out += "  <g class=\"layer\" id=\"layer-" + std::to_string(group) + "-" +
           std::to_string(layer) + "\">\n";
    const auto li = static_cast<std::size_t>(group * 16 + layer);
    if (group >= 0 && layer >= 0 && li < jg.LayName.size() && !jg.LayName[li].empty()) {
      out += "    <title>" + Escaped(jg.LayName[li]) + "</title>\n";
    }
    out += elements + "  </g>\n";
  }
  if (open != -1) out += "</g>\n";

  // The indicated points: a ring and the point's number.
  out += "<g class=\"indicated-points\" fill=\"none\" stroke=\"#ff0000\">\n";
  for (std::size_t k = 1; k < jg.IPoints.size(); ++k) {
    const TJwwIndPoint& p = jg.IPoints[k];
    if (!p.flg) continue;
    out += "  <circle cx=\"" + Num(p.x) + "\" cy=\"" + Num(-p.y) + "\" r=\"" +
           Num(painter.stroke * 6) + "\"/>\n";
    out += "  <text x=\"" + Num(p.x + painter.stroke * 8) + "\" y=\"" +
           Num(-p.y - painter.stroke * 8) + "\" font-size=\"" + Num(painter.stroke * 20) +
           "\" fill=\"#ff0000\" stroke=\"none\">" + std::to_string(k) + "</text>\n";
  }
  out += "</g>\n</svg>\n";
  std::fwrite(out.data(), 1, out.size(), stdout);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
