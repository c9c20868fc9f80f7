// offset DX DY [FILE]: an external tool of the host that moves every selected entity by (DX, DY)
// and hands them all back with their attributes. FILE is the host's JWC_TEMP.TXT (by default the
// one in the working folder); it is replaced by the tool's answer.
//
// Lines, circles, arcs, points, marks, dimensions and solids move; a text moves its base point and
// keeps its direction. Block references move in the model too, but the host has no command that
// takes them back, so they are not in the answer. Polylines go back as polylines.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <TJGdata/JwwGaibu.h>


namespace {

using namespace JwwGaibu;

struct Offset {
  double dx, dy;

  void Point(double& x, double& y) const {
    x += dx;
    y += dy;
  }
  void operator()(TJwwEntLine& e) const {
    Point(e.x1, e.y1);
    Point(e.x2, e.y2);
  }
  void operator()(TJwwEntCircle& e) const { Point(e.cx, e.cy); }
  void operator()(TJwwEntArc& e) const { Point(e.cx, e.cy); }
  void operator()(TJwwEntText& e) const { Point(e.x1, e.y1); }  // (x2, y2) is its direction
  void operator()(TJwwEntPnt& e) const { Point(e.px, e.py); }
  void operator()(TJwwEntMark& e) const { Point(e.px, e.py); }
  void operator()(TJwwEntDim& e) const {
    (*this)(e.lin);
    (*this)(e.txt);
  }
  void operator()(TJwwEntBlk& e) const { Point(e.px, e.py); }
  void operator()(TJwwEntSld2& e) const {
    Point(e.x1, e.y1);
    Point(e.x2, e.y2);
  }
  void operator()(TJwwEntSld3& e) const {
    Point(e.x1, e.y1);
    Point(e.x2, e.y2);
    Point(e.x3, e.y3);
  }
  void operator()(TJwwEntSld4& e) const {
    Point(e.x1, e.y1);
    Point(e.x2, e.y2);
    Point(e.x3, e.y3);
    Point(e.x4, e.y4);
  }
  void operator()(TJwwEntSldC& e) const { Point(e.cx, e.cy); }
  void operator()(TJwwEntSldD& e) const { Point(e.cx, e.cy); }
};

// A number of the command line, or false when the text is not one.
bool ReadNumber(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  Offset offset{};
  if (argc < 3 || argc > 4 || !ReadNumber(argv[1], offset.dx) || !ReadNumber(argv[2], offset.dy)) {
    std::fprintf(stderr, "usage: offset DX DY [JWC_TEMP.TXT]\n");
    return 2;
  }
  const std::u16string file =
      argc == 4 ? std::filesystem::path(argv[3]).u16string() : std::u16string(u"JWC_TEMP.TXT");

  // A console tool: nobody is at the host's keyboard to abort the write-back with Esc.
  SetEscapeKeyPolling(false);

  TJGdata jg;
  if (!jg.OpenTempFile(file)) {
    // Answer anyway: the empty answer ("hq") tells the host there is nothing to draw, where the
    // host's own file left in place would be read back as commands.
    jg.SaveTempFile(file);
    std::fprintf(stderr, "offset: cannot read %s\n", argc == 4 ? argv[3] : "JWC_TEMP.TXT");
    return 1;
  }
  jg.S_Init();
  ForEachEntity(jg, [&](auto& record, int) { offset(record); });
  // Every entity with its stored attributes (-1 keeps each), polylines as polylines.
  jg.S_EntAllp(-1, -1, -1, -1, -1, -1, -1, 0);
  return jg.SaveTempFile(file) ? 0 : 1;
}
