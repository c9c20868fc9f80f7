// dump [FILE]: prints the model of a JWC_TEMP.TXT as JSON: the header values, the layer-group and
// layer tables, the indicated points and every selected entity in index order with its attributes.
// For scripts, and for looking into a host's file. Field names are those of the library's records.
//
// Numbers are written in the shortest form that reads back as the same double; texts in UTF-8.
// Exit status 1 when the file cannot be read (nothing is printed then).

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include <TJGdata/JwwGaibu.h>

#include "Utf8.h"

namespace {

using namespace JwwGaibu;

// Builds one JSON text; fields are separated by the caller's choice of Open and Key.
class Json {
 public:
  // The text built so far. Callers also append braces, list brackets and separators to it
  // directly, and must keep them balanced themselves.
  std::string out;

  void Number(double v) {
    // JSON has no literal for infinities or NaN, so null stands in for them.
    if (!std::isfinite(v)) {  // the reader never gives one; added entities might
      out += "null";
      return;
    }
    // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308.
    // to_chars writes no terminating zero, hence the append up to r.ptr.
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
  }
  void Number(int v) { out += std::to_string(v); }
  void Bool(bool v) { out += v ? "true" : "false"; }
  void Text(std::u16string_view s) {
    const std::string u = Utf8(s);
    out += '"';
    for (const char c : u) {
      if (c == '"' || c == '\\') {
        out += '\\';
        out += c;
      } else if (static_cast<unsigned char>(c) < 0x20) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(c));
        out += buf;
      } else {
        out += c;
      }
    }
    out += '"';
  }
  // "name": before a value; a comma first unless it is the first of its object.
  void Key(std::string_view name, bool first = false) {
    if (!first) out += ", ";
    out += '"';
    out += name;
    out += "\": ";
  }
  template <class T>
  void Field(std::string_view name, const T& v, bool first = false) {
    Key(name, first);
    Value(v);
  }
  // The same on a line of its own, indented by four.
  template <class T>
  void FieldLine(std::string_view name, const T& v, bool first = false) {
    out += first ? "\n    \"" : ",\n    \"";
    out += name;
    out += "\": ";
    Value(v);
  }
  // Overload resolution picks the JSON form from the static type. Without the bool overload a flag
  // would print as 1 or 0. A string literal must not be passed here: its pointer would convert to
  // bool and print true.
  void Value(double v) { Number(v); }
  void Value(int v) { Number(v); }
  void Value(bool v) { Bool(v); }
  void Value(const std::u16string& v) { Text(v); }
  template <class T, std::size_t N>
  void Value(const std::array<T, N>& v, std::size_t from = 0) {
    // Elements before from are left out, so the list's element 0 is v[from]; from equal to N gives
    // an empty list.
    out += '[';
    for (std::size_t i = from; i < N; ++i) {
      if (i > from) out += ", ";
      Value(v[i]);
    }
    out += ']';
  }
};

// Fields of double values, in their order.
void Reals(Json& j, std::initializer_list<std::pair<std::string_view, double>> fields) {
  // Field is called with first left false, so a comma precedes each name; the object must already
  // hold a field, which att provides.
  for (const auto& [name, value] : fields) j.Field(name, value);
}

// Pass first as true only when att opens its object, as in Record; in Entities it follows "kind"
// and needs the comma.
void Attr(Json& j, const TJwwEntAttr& a, bool first = false) {
  j.Key("att", first);
  j.out += '{';
  j.Field("IPNo", a.IPNo, true);
  j.Field("LGrp", a.LGrp);
  j.Field("Lay", a.Lay);
  j.Field("Col", a.Col);
  j.Field("Ltp", a.Ltp);
  j.Field("Wid", a.Wid);
  j.Field("Attr", a.Attr);
  j.out += '}';
}

// The fields after att, one overload per record.
void Fields(Json& j, const TJwwEntLine& e) {
  j.Field("CrvNo", e.CrvNo);
  Reals(j, {{"x1", e.x1}, {"y1", e.y1}, {"x2", e.x2}, {"y2", e.y2}});
}
void Fields(Json& j, const TJwwEntCircle& e) {
  Reals(j, {{"cx", e.cx}, {"cy", e.cy}, {"cr", e.cr}});
}
void Fields(Json& j, const TJwwEntArc& e) {
  Reals(j, {{"cx", e.cx},
            {"cy", e.cy},
            {"cr", e.cr},
            {"sa", e.sa},
            {"ea", e.ea},
            {"he", e.he},
            {"ka", e.ka}});
}
void Fields(Json& j, const TJwwEntText& e) {
  j.Field("no", e.no);
  j.Field("cc", e.cc);
  j.Field("cn", e.cn);
  Reals(j, {{"mw", e.mw},
            {"mh", e.mh},
            {"md", e.md},
            {"x1", e.x1},
            {"y1", e.y1},
            {"x2", e.x2},
            {"y2", e.y2}});
  j.Field("fo", e.fo);
  j.Field("st", e.st);
}
void Fields(Json& j, const TJwwEntPnt& e) {
  Reals(j, {{"px", e.px}, {"py", e.py}});
}
void Fields(Json& j, const TJwwEntMark& e) {
  Reals(j, {{"px", e.px}, {"py", e.py}, {"bai", e.bai}, {"ang", e.ang}});
  j.Field("cod", e.cod);
}
// Writes a record nested in another one as a named object with its own att. The type of e selects
// the Fields overload, so the nested object has the same fields as a top-level entity of that
// type.
template <class T>
void Record(Json& j, std::string_view name, const T& e) {
  j.Key(name);
  j.out += '{';
  Attr(j, e.att, true);
  Fields(j, e);
  j.out += '}';
}
// A dimension has no values of its own here beyond att: its line and its text follow as two
// complete objects.
void Fields(Json& j, const TJwwEntDim& e) {
  Record(j, "lin", e.lin);
  Record(j, "txt", e.txt);
}
void Fields(Json& j, const TJwwEntBlk& e) {
  Reals(j, {{"px", e.px}, {"py", e.py}});
  j.Field("nam", e.nam);
}
void Fields(Json& j, const TJwwEntSld2& e) {
  j.Field("Color", e.Color);
  Reals(j, {{"x1", e.x1}, {"y1", e.y1}, {"x2", e.x2}, {"y2", e.y2}});
}
void Fields(Json& j, const TJwwEntSld3& e) {
  j.Field("Color", e.Color);
  Reals(j, {{"x1", e.x1}, {"y1", e.y1}, {"x2", e.x2}, {"y2", e.y2}, {"x3", e.x3}, {"y3", e.y3}});
}
void Fields(Json& j, const TJwwEntSld4& e) {
  j.Field("Color", e.Color);
  Reals(j, {{"x1", e.x1},
            {"y1", e.y1},
            {"x2", e.x2},
            {"y2", e.y2},
            {"x3", e.x3},
            {"y3", e.y3},
            {"x4", e.x4},
            {"y4", e.y4}});
}
void Fields(Json& j, const TJwwEntSldC& e) {
  j.Field("Color", e.Color);
  Reals(j, {{"cx", e.cx},
            {"cy", e.cy},
            {"cr", e.cr},
            {"he", e.he},
            {"ka", e.ka},
            {"sa", e.sa},
            {"da", e.da}});
  j.Field("fl", e.fl);
}
void Fields(Json& j, const TJwwEntSldD& e) {
  j.Field("Color", e.Color);
  Reals(j, {{"cx", e.cx},
            {"cy", e.cy},
            {"cr", e.cr},
            {"he", e.he},
            {"ka", e.ka},
            {"sa", e.sa},
            {"da", e.da},
            {"ri", e.ri}});
}

// The table is indexed by the kind number, so its order must match the kEnt constants; 7 gives
// "dimension". Numbers outside 1 to 15 give an empty name instead of reading past the table.
const char* KindName(int yn) {
  static const char* const kNames[] = {
      "",      "line",   "circle", "arc",    "text",   "point",  "mark",   "dimension",
      "block", "solid2", "solid3", "solid4", "solidC", "solidE", "solidO", "solidG"};
  return yn >= 1 && yn <= 15 ? kNames[yn] : "";
}

void Header(Json& j, const TJGdata& d) {
  j.out += "  \"header\": {";
  j.FieldLine("MojiCode", d.MojiCode, true);
  j.FieldLine("Jikukaku", d.Jikukaku);
  j.FieldLine("ZumenFile", d.ZumenFile);
  j.FieldLine("ZumenXsize", d.ZumenXsize);
  j.FieldLine("ZumenYsize", d.ZumenYsize);
  j.FieldLine("Zusun", d.Zusun);
  j.FieldLine("WidF", d.WidF);
  // The four corner values are packed into one array so that they print as a single list: x1, y1,
  // x2, y2.
  j.FieldLine("Area", std::array<double, 4>{d.AreaX1, d.AreaY1, d.AreaX2, d.AreaY2});
  // The nested object is opened by hand, with the comma and indent that FieldLine would write; its
  // first field therefore passes true.
  j.out += ",\n    \"Cur\": {";
  j.Field("LGrp", d.CurLGrp, true);
  j.Field("Lay", d.CurLay);
  j.Field("Col", d.CurCol);
  j.Field("Ltp", d.CurLtp);
  j.Field("Wid", d.CurWid);
  j.Field("Mjs", d.CurMjs);
  j.Field("MjsW", d.CurMjsW);
  j.Field("MjsH", d.CurMjsH);
  j.Field("MjsD", d.CurMjsD);
  j.Field("MjsC", d.CurMjsC);
  j.Field("Font", d.CurFont);
  j.out += "},\n    \"Mojisyu\": [";  // text kinds 1 to 10
  // Index 0 is passed over, so element 0 of the printed list is text kind 1 and element 9 is kind
  // 10.
  for (int k = 1; k <= 10; ++k) {
    const TJwwMojisyu& m = d.Mojisyu[static_cast<std::size_t>(k)];
    j.out += k == 1 ? "\n      {" : ",\n      {";
    j.Field("MjsW", m.MjsW, true);
    j.Field("MjsH", m.MjsH);
    j.Field("MjsD", m.MjsD);
    j.Field("MjsC", m.MjsC);
    j.out += '}';
  }
  j.out += "],\n    \"RGB\": ";  // "hrgb" values 1 to 356
  // Starts at index 1 as well: element 0 of the list is RGB[1].
  j.Value(d.RGB, 1);
  j.out += "\n  },\n";
}

// Prints 16 groups of 16 layers whatever the lengths of the state and name vectors; entries they
// lack appear as 0 or an empty text, so a script can rely on fixed positions.
void LayerGroups(Json& j, const TJGdata& d) {
  j.out += "  \"layerGroups\": [";
  for (int g = 0; g < 16; ++g) {
    const auto gi = static_cast<std::size_t>(g);
    j.out += g == 0 ? "\n    {" : ",\n    {";
    j.Field("group", g, true);
    j.Field("state", gi < d.LGrpStat.size() ? d.LGrpStat[gi] : 0);
    j.Field("name", gi < d.LGrpName.size() ? d.LGrpName[gi] : std::u16string());
    j.Field("scale", d.LGrpScale[gi]);
    j.out += ",\n     \"layerStates\": [";
    for (int l = 0; l < 16; ++l) {
      // Layers of all groups lie in one row, 16 per group: layer 5 of group 2 is at 2 * 16 + 5 =
      // 37, and the last index is 255.
      const auto li = static_cast<std::size_t>(g * 16 + l);
      if (l > 0) j.out += ", ";
      j.Number(li < d.LayStat.size() ? d.LayStat[li] : 0);
    }
    j.out += "],\n     \"layerNames\": [";
    for (int l = 0; l < 16; ++l) {
      const auto li = static_cast<std::size_t>(g * 16 + l);
      if (l > 0) j.out += ", ";
      j.Text(li < d.LayName.size() ? d.LayName[li] : std::u16string());
    }
    j.out += "]}";
  }
  j.out += "\n  ],\n";
}

void Points(Json& j, const TJGdata& d) {
  j.out += "  \"points\": [";
  bool first = true;
  // Slot 0 is not printed. Slots whose flg is unset are skipped, and "no" keeps the slot number:
  // with 1 and 3 set, the list holds no 1 and no 3.
  for (std::size_t k = 1; k < d.IPoints.size(); ++k) {
    const TJwwIndPoint& p = d.IPoints[k];
    if (!p.flg) continue;
    j.out += first ? "\n    {" : ",\n    {";
    // Tracks the comma separately from k, since the first slot examined may be skipped.
    first = false;
    j.Field("no", static_cast<int>(k), true);
    j.Field("x", p.x);
    j.Field("y", p.y);
    j.Field("sta", p.sta);
    j.out += '}';
  }
  // With no point printed, the bracket closes on the same line, giving [].
  j.out += first ? "],\n" : "\n  ],\n";
}

// Must stay the last section: it ends without a comma, while the sections before it end with one.
void Entities(Json& j, const TJGdata& d) {
  j.out += "  \"entities\": [";
  bool first = true;
  // The generic lambda is instantiated per record type, so the matching Fields overload is chosen
  // at compile time; a new record type needs its own overload.
  ForEachEntity(d, [&](const auto& record, int yn) {
    j.out += first ? "\n    {" : ",\n    {";
    first = false;
    j.Key("kind", true);
    j.out += '"';
    // Appended without escaping, which holds as long as the names in KindName contain no quotes,
    // backslashes or control characters.
    j.out += KindName(yn);
    j.out += '"';
    Attr(j, record.att);
    Fields(j, record);
    j.out += '}';
  });
  j.out += first ? "]\n" : "\n  ]\n";
}

}  // namespace

int main(int argc, char** argv) {
  // A wrong argument count exits with 2, distinct from the 1 of a failed read.
  if (argc > 2) {
    std::fprintf(stderr, "usage: dump [JWC_TEMP.TXT]\n");
    return 2;
  }
  const std::u16string file =
      argc == 2 ? std::filesystem::path(argv[1]).u16string() : std::u16string(u"JWC_TEMP.TXT");
  TJGdata jg;
  if (!jg.OpenTempFile(file)) {
    std::fprintf(stderr, "dump: cannot read %s\n", argc == 2 ? argv[1] : "JWC_TEMP.TXT");
    return 1;
  }
  // The whole document is assembled in memory and written at once, after the read has succeeded.
  Json j;
  j.out += "{\n";
  Header(j, jg);
  LayerGroups(j, jg);
  Points(j, jg);
  Entities(j, jg);
  j.out += "}\n";
  std::fwrite(j.out.data(), 1, j.out.size(), stdout);
  // Buffered output may fail only when flushed, so the flush decides the exit status.
  return std::fflush(stdout) == 0 ? 0 : 1;
}
