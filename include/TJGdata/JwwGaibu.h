#ifndef TJGDATA_JWWGAIBU_H
#define TJGDATA_JWWGAIBU_H

// TJGdata: the model of the host's exchange file JWC_TEMP.TXT (header values, layer tables,
// indicated points, selected entities), the working attributes, and the buffer of output commands
// that is written back as the new file. One instance per run; it owns every array and string it
// holds. Records are plain values; the entity arrays grow in blocks of 1000 (their size() is the
// array length, the count fields say how many elements are valid). docs/library.md is the guide.
//
// A run of a tool:
//   TJGdata jg;                      Create: every field at its initial value
//   jg.OpenTempFile(path);           load the host's file (false: missing or unreadable; the model
//                                    then stays as created)
//   jg.S_Init();                     always, before the first output command: the loader leaves
//                                    the working attributes at the file's last values
//   jg.S_LGrp(...), jg.S_Line(...),  commands, appended to the output buffer in their order;
//   jg.S_EntAll(...), ...            S_EntAll/S_EntAllp append every stored entity
//   jg.SaveTempFile(path);           replace the file with the buffer, when complete
// Save also when the load failed: with nothing buffered the answer is the single line "hq", while
// a tool that ends without saving leaves the host's own file, which the host then reads back as
// the tool's commands. A second load adds to the model: call DataInit before it.
//
// Nothing throws. Bad input takes a fallback: a token that is not a number reads as 0, a line
// that fits no form is ignored, out-of-range arguments are replaced, degenerate geometry is
// dropped. Texts are UTF-16; coordinates are in the drawing's units, angles in degrees
// counter-clockwise. Not for use by several threads at once.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "TJGdata/OutputLines.h"
#include "TJGdata/Version.h"

namespace JwwGaibu {

namespace detail {
class LineReader;  // the library's own code, in tempfile/
class Internals;
}  // namespace detail

// One indicated point; IPoints holds 100, addressed by the host's point number 1 to 99.
struct TJwwIndPoint {
  bool flg = false;  // an "hp" line filled this entry
  double x = 0.0;
  double y = 0.0;
  int sta = 0;  // 0 none, 1 "-", 2 "ln", 3 "ci", 4 "ch"
};

// One text kind of the header (Mojisyu, 1 to 10).
struct TJwwMojisyu {
  double MjsW = 0.0;  // character width
  double MjsH = 0.0;  // character height
  double MjsD = 0.0;  // character spacing
  int MjsC = 0;       // text colour
};

// One entry of the entity index: kind number and position in that kind's array.
struct TJwwEntNo {
  int yn = 0;
  int no = 0;
};

// Entity kind numbers (TJwwEntNo::yn).
inline constexpr int kEntLine = 1;
inline constexpr int kEntCircle = 2;
inline constexpr int kEntArc = 3;
inline constexpr int kEntText = 4;
inline constexpr int kEntPnt = 5;
inline constexpr int kEntMark = 6;
inline constexpr int kEntDim = 7;
inline constexpr int kEntBlk = 8;
inline constexpr int kEntSld2 = 9;
inline constexpr int kEntSld3 = 10;
inline constexpr int kEntSld4 = 11;
inline constexpr int kEntSldC = 12;
inline constexpr int kEntSldE = 13;
inline constexpr int kEntSldO = 14;
inline constexpr int kEntSldG = 15;

// The attributes common to all entities.
struct TJwwEntAttr {
  int IPNo = 0;  // indicated point that picked the entity ("hhp"), 0 if none
  int LGrp = 0;  // layer group 0 to 15
  int Lay = 0;   // layer within the group 0 to 15
  int Col = 0;   // colour; for texts the text colour, for points and marks the point colour
  int Ltp = 0;   // line type
  int Wid = 0;   // line width
  int Attr = 0;  // bits 0 to 4 set by "z1" to "z5"
};

struct TJwwEntLine {
  TJwwEntAttr att;
  int CrvNo = 0;  // polyline number (1 for the file's first "pl" bracket), 0 outside a polyline
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;  // the two end points
};

struct TJwwEntCircle {
  TJwwEntAttr att;
  double cx = 0.0, cy = 0.0, cr = 0.0;  // centre and radius
};

struct TJwwEntArc {
  TJwwEntAttr att;
  double cx = 0.0, cy = 0.0, cr = 0.0;  // centre and radius
  // The further values of the arc line in its order, carried unchanged: start and end angle, the
  // flattening he (zero refuses the arc in S_Arc) and ka.
  double sa = 0.0, ea = 0.0, he = 0.0, ka = 0.0;
};

struct TJwwEntText {
  TJwwEntAttr att;
  int no = 0;                           // text key code: 0 "ch", 1 "cv", 2 "cs", ... 9 "c2"
  int cc = 0;                           // text base point 0 to 8
  int cn = 0;                           // text kind
  double mw = 0.0, mh = 0.0, md = 0.0;  // character width, height, spacing
  double x1 = 0.0, y1 = 0.0;            // base point
  double x2 = 0.0, y2 = 0.0;            // direction
  std::u16string fo;                    // font name
  std::u16string st;                    // the text
};

struct TJwwEntPnt {
  TJwwEntAttr att;
  double px = 0.0, py = 0.0;
};

struct TJwwEntMark {
  TJwwEntAttr att;
  double px = 0.0, py = 0.0;
  double bai = 0.0;  // magnification (written as 1 when zero)
  double ang = 0.0;  // angle
  int cod = 0;       // mark code (written as -3 outside -7 to 11)
};

struct TJwwEntDim {
  TJwwEntAttr att;
  TJwwEntLine lin;  // the dimension line
  TJwwEntText txt;  // the dimension text
};

// A block reference: read, but never written back (the host takes no command for it).
struct TJwwEntBlk {
  TJwwEntAttr att;
  double px = 0.0, py = 0.0;  // the point of the block line
  std::u16string nam;         // block name
};

struct TJwwEntSld2 {
  TJwwEntAttr att;
  int Color = 0;  // solid colour value (red in the lowest byte)
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

struct TJwwEntSld3 {
  TJwwEntAttr att;
  int Color = 0;
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0, x3 = 0.0, y3 = 0.0;
};

struct TJwwEntSld4 {
  TJwwEntAttr att;
  int Color = 0;
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0, x3 = 0.0, y3 = 0.0, x4 = 0.0, y4 = 0.0;
};

// Circular solids "sc" and "se": centre, radius, then the further values of the line in its order,
// carried unchanged (he is the flattening, tested for zero as for arcs).
struct TJwwEntSldC {
  TJwwEntAttr att;
  int Color = 0;
  double cx = 0.0, cy = 0.0, cr = 0.0, he = 0.0, ka = 0.0, sa = 0.0, da = 0.0;
  int fl = 0;  // the last value of the line ("sc" is written with -1, 0, 5, 100; "se" 0, 100)
};

// Circular solids with an inner radius "so" and "sg".
struct TJwwEntSldD {
  TJwwEntAttr att;
  int Color = 0;
  double cx = 0.0, cy = 0.0, cr = 0.0, he = 0.0, ka = 0.0, sa = 0.0, da = 0.0;
  double ri = 0.0;  // the last value of the line: the inner radius
};

// One polyline segment of the output side.
struct TJwwPLine {
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

class TJGdata {
 public:
  // Create: constructs the object and runs DataInit.
  TJGdata();
  // Destroy: runs DataFree.
  virtual ~TJGdata();
  TJGdata(const TJGdata&) = delete;
  TJGdata& operator=(const TJGdata&) = delete;

  // ---- Model lifecycle and loading ----

  // Gives every field its initial value: empties the entity arrays, the index, the output buffer
  // and the polyline list, and sets the tables to their sizes. Call it before loading a second
  // file.
  void DataInit();
  // Releases the tables, the entity arrays, the output buffer and the polyline list; the counts
  // stay. The destructor calls it; call DataInit before using the object again.
  void DataFree();
  // Loads the file fn into the model, adding to what it holds (DataInit first for a fresh model);
  // true when it was read and its lines parsed. A missing or unreadable file (or an empty name)
  // gives false and changes nothing but MojiCode (false). The encoding comes from the byte-order
  // mark (UTF-8, UTF-16 LE or BE), else the legacy code page. A large file is read and prepared
  // by worker threads, which have ended when this returns; the model is the one that reading the
  // lines one by one gives. Should memory run out for a part of the file, its lines end before
  // that part; should it run out while the model is built, the load fails as for a file that
  // cannot be read: false, and the model as DataInit leaves it but for MojiCode, the file's
  // encoding (DataInit throws std::bad_alloc only when even that cannot be had).
  bool OpenTempFile(const std::u16string& fn);

  // ---- Header values ----
  bool MojiCode = false;               // the loaded file was UTF-8 (began with its byte-order mark)
  double Jikukaku = 0.0;               // axis angle in degrees ("hk")
  std::u16string ZumenFile;            // drawing file ("file=")
  std::array<double, 16> LGrpScale{};  // scale of each layer group ("hs")
  double ZumenXsize = 1189.0;          // sheet width ("hzs")
  double ZumenYsize = 841.0;           // sheet height
  std::array<TJwwMojisyu, 11> Mojisyu{};  // text kinds 1 to 10; element 0 unused
  std::array<int, 357> RGB{};             // "hrgb" values 1 to 356; element 0 unused
  bool Zusun = false;                     // a "bz" line was read
  double AreaX1 = 0.0, AreaY1 = 0.0, AreaX2 = 0.0, AreaY2 = 0.0;  // "hn"

  // ---- The host's current values: the first layer group, layer, colour, line type, width, text
  // kind (with its size and colour for kind 0) and font lines of the file. The output falls back
  // to them (S_Col 0, S_Wid -1, S_Mjs of an unknown kind, S_Font "") and S_EntAll ends with them.
  int CurLGrp = 0;
  int CurLay = 0;
  int CurCol = 1;
  int CurLtp = 1;
  int CurWid = 0;
  int CurMjs = 1;
  double CurMjsW = 2.0;
  double CurMjsH = 2.0;
  double CurMjsD = 0.0;
  int CurMjsC = 1;
  std::u16string CurFont;

  // ---- Indicated points and tables ----
  std::vector<TJwwIndPoint> IPoints;     // 100 entries; 1 to 99 filled by "hp" lines
  int IPointN = 0;                       // "hp" lines accepted
  bool WidF = false;                     // at least one "lw" line was read
  std::vector<int> LGrpStat;             // 16
  std::vector<std::u16string> LGrpName;  // 16
  std::vector<int> LayStat;              // 256, group * 16 + layer
  std::vector<std::u16string> LayName;   // 256

  // ---- Entity model: EntNo[0..EntN) holds one entry per entity in reading and adding order;
  // each kind has an array and the count of its valid records (the table of kinds, EntityKinds.h).
  // ForEachEntity walks them. Records are never moved or removed.
  int EntN = 0;
  std::vector<TJwwEntNo> EntNo;
  int EntLineN = 0;
  std::vector<TJwwEntLine> EntLine;
  TJwwEntLine EntSunLine;  // the pending dimension line
  int EntCircN = 0;
  std::vector<TJwwEntCircle> EntCirc;
  int EntArcN = 0;
  std::vector<TJwwEntArc> EntArc;
  int EntTextN = 0;
  std::vector<TJwwEntText> EntText;
  int EntPntN = 0;
  std::vector<TJwwEntPnt> EntPnt;
  int EntMarkN = 0;
  std::vector<TJwwEntMark> EntMark;
  int EntDimN = 0;
  std::vector<TJwwEntDim> EntDim;
  int EntBlkN = 0;
  std::vector<TJwwEntBlk> EntBlk;
  int EntSld2N = 0;
  std::vector<TJwwEntSld2> EntSld2;
  int EntSld3N = 0;
  std::vector<TJwwEntSld3> EntSld3;
  int EntSld4N = 0;
  std::vector<TJwwEntSld4> EntSld4;
  int EntSldCN = 0;
  std::vector<TJwwEntSldC> EntSldC;
  int EntSldEN = 0;
  std::vector<TJwwEntSldC> EntSldE;
  int EntSldON = 0;
  std::vector<TJwwEntSldD> EntSldO;
  int EntSldGN = 0;
  std::vector<TJwwEntSldD> EntSldG;

  // ---- Output ----
  int t_MemN = 0;      // buffered output lines
  TOutputLines t_Mem;  // the buffered lines; entries from t_MemN on are spare
  int t_PLineN = 0;    // pending polyline segments
  std::vector<TJwwPLine> t_PLine;
  int aCol = 0;   // RGB value of the colour last set by A_Col, A_PCol or A_Mjs
  int aSCol = 0;  // RGB value of the solid colour last set by A_SCol or A_SColRGB

  // Copies the seven fields of a2 into a1.
  void CopyEntAttr(TJwwEntAttr& a1, TJwwEntAttr a2);

  // ---- Output buffer and the first commands ----
  // Every S_ operation appends lines to the output buffer; nothing reaches the host before
  // SaveTempFile. Attribute commands obey the change rule: one is sent when its force flag is set
  // (as after S_Init) or its value differs from the one last sent, and is left out otherwise.
  // Entity commands keep no state and send nothing for degenerate geometry (points within 1e-10,
  // a radius, flattening or text direction within 1e-10 of zero); a command that carries real
  // numbers sends nothing when one of them is not finite. An entity takes the attributes
  // sent before it. mode 1 takes a colour or line type as a user number (0 the host's current
  // value, then the tool's list: ColCode, LtpCode); any other mode as the host's code.

  // Sets every force flag and returns the working attributes to their initial values for writing.
  // Needed after loading and before the first command; leaves the buffer and the model alone.
  // Should memory run out for them, the buffer counts as incomplete (see SendMem).
  void S_Init();
  // Appends s to the buffer as one line, unaltered (a line of the caller's own). Should memory run
  // out, the line is dropped and the buffer counts as incomplete until StopJwwGaibu or DataInit
  // empties it.
  void SendMem(std::u16string_view s);
  // Discards the buffer and releases its storage; a following SaveTempFile writes "hq".
  void StopJwwGaibu();
  // Writes the buffer (or the single line "hq" when it is empty) to fn, each line ending in CR LF:
  // UTF-8 with its mark when MojiCode is set, else the legacy code page ("?" for a character it
  // cannot hold). The file is replaced once the new contents are complete (written in place where
  // the folder takes no new file). true when it was written in full; on failure no file fn is
  // left behind. An incomplete buffer (see SendMem) is not written: it fails so, for the host
  // must get the whole answer or none. The buffer stays as it was.
  bool SaveTempFile(const std::u16string& fn);
  // "h#" followed by s: a comment line.
  void S_Comment(std::u16string_view s);
  // "hn" and AreaX1, AreaY1, AreaX2, AreaY2: the area rectangle read from the host's file.
  void S_Area();
  // Layer group "lg" in hexadecimal, not range-checked; sending it forces the next layer command.
  void S_LGrp(int lgrp);
  // Layer "ly" in hexadecimal, not range-checked.
  void S_Lay(int lay);
  // Line colour "lc"; mode 1: a user number (n <= 0 CurCol, 1 to 9 itself, 10 on n + 91).
  void S_Col(int col, int mode);
  // Line type "lt"; mode 1: a user number (n <= 0 CurLtp, 1 to 9 itself, 10 to 18 n + 1,
  // 19 on n + 12).
  void S_Ltp(int ltp, int mode);
  // Line width "lw": -1 gives CurWid, a value outside 0 to 30000 gives 0. Does nothing at all
  // unless the host's file carried a width line (WidF).
  void S_Wid(int wid);
  // A line of four numbers; nothing when its ends coincide.
  void S_Line(double x1, double y1, double x2, double y2);

  // ---- Text, point, curve and solid commands ----
  // Text kind "cn1".."cn10", or "cn0 mw mh md col" for a free size. A kind outside 0 to 10 gives
  // CurMjs (with the CurMjs sizes and colour when that is 0); mode 1 maps col as S_Col does.
  void S_Mjs(int mjs, double mw, double mh, double md, int col, int mode);
  // Text base point "cc"; outside 0 to 8 gives 0.
  void S_Mbs(int mbs);
  // Font: cn"$ and the name; an empty name or "<>" gives CurFont.
  void S_Font(std::u16string_view fnt);
  // Point colour "pn" (for points and marks); mode as S_Col.
  void S_PCol(int col, int mode);
  // Solid colour "lc10 col", an RGB value (red in the lowest byte); outside 0 to 16777215 gives
  // 0. It is colour 10 to the change rule: a following S_Col is always sent, and the reverse.
  void S_SCol(int col);
  // S_SCol of r + g * 256 + b * 65536; a part outside 0 to 255 gives 0.
  void S_SColRGB(int r, int g, int b);
  // The entity's attribute lines "z1".."z5" for the bits 1, 2, 4, 8 and 16 of att (bit 8 only
  // without 16), every time: they apply to the one entity that follows.
  void S_Attr(int att);
  // The same for five flags.
  void S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5);
  // The same for five values, each set when it is not 0.
  void S_Attr(int at1, int at2, int at3, int at4, int at5);
  // "pl": the lines sent until S_PLineEnd form one polyline.
  void S_PLineStart();
  // "#": ends the polyline.
  void S_PLineEnd();
  // Collects a segment for S_PLine; sends nothing, tests nothing.
  void S_PLineSet(double px1, double py1, double px2, double py2);
  // Sends the collected segments through S_Line: one alone, two or more between "pl" and "#".
  // The collection stays.
  void S_PLine();
  // Empties the collection.
  void S_PLineReset();
  // A point "pt x y".
  void S_Ten(double x, double y);
  // A mark "pt x y bai ang cod"; a bai within 1e-10 of zero gives 1, a cod outside -7 to 11
  // gives -3.
  void S_Mark(double x, double y, double bai, double ang, int cod);
  // A circle "ci x y r"; nothing when r <= 1e-10.
  void S_Circle(double x, double y, double r);
  // An arc "ci x y r sa ea h ka", the values in the host's order; nothing when r <= 1e-10 or h
  // is within 1e-10 of zero.
  void S_Arc(double x, double y, double r, double sa, double ea, double h, double ka);
  // A text at (x1, y1) in the direction (x2, y2), key by no (0 "ch", 1 "cv" .. 9 "c2"; others
  // "ch"); nothing when the direction is zero or m holds only blanks.
  void S_Text(int no, double x1, double y1, double x2, double y2, std::u16string_view m);
  // A dimension: "msg", its line, its "cs" text at (tx1, ty1) in the direction (tx2, ty2); a blank
  // m gives the line's length. Nothing when the line's ends coincide or the direction is zero.
  void S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, std::u16string_view m);
  // A two-point solid "sl"; nothing when the points coincide.
  void S_Solid2(double x1, double y1, double x2, double y2);
  // A three-point solid; nothing when two of the points coincide.
  void S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3);
  // A four-point solid; with two points coinciding, the three-point solid that remains, or
  // nothing (P3 on P1, P4 on P2).
  void S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                double y4);
  // A circular solid "sc"; nothing when r <= 1e-10, h is zero, or cod is none of -1, 0, 5, 100.
  void S_SolidC(double x, double y, double r, double h, double ka, double sa, double da, int cod);
  // A circular solid "se"; nothing when r <= 1e-10, h is zero, or cod is neither 0 nor 100.
  void S_SolidD(double x, double y, double r, double h, double ka, double sa, double da, int cod);
  // A circular solid "so" with the inner radius ri; nothing when r or ri <= 1e-10, ri is not
  // below r - 1e-10, or h is zero.
  void S_SolidO(double x, double y, double r, double h, double ka, double sa, double da, double ri);
  // The same as "sg".
  void S_SolidG(double x, double y, double r, double h, double ka, double sa, double da, double ri);

  // ---- Adding entities in memory: setters ----
  // The twins of the S_ attribute commands: they set the working attributes that the adders stamp
  // on new records, with the same normalisation, sending nothing and leaving the force flags
  // alone (so the next S_ command takes the value for already sent).

  // The layer group, not range-checked.
  void A_LGrp(int lgrp);
  // The layer, not range-checked.
  void A_Lay(int lay);
  // The colour (mode as S_Col); aCol gets its RGB value (0 for a code without one).
  void A_Col(int col, int mode);
  // The line type (mode as S_Ltp).
  void A_Ltp(int ltp, int mode);
  // The width: -1 gives CurWid, outside 0 to 30000 gives 0.
  void A_Wid(int wid);
  // Text kind, size and colour as S_Mjs; the size and colour are kept for every kind; aCol gets
  // the colour's RGB value.
  void A_Mjs(int mjs, double mw, double mh, double md, int col, int mode);
  // The text base point; outside 0 to 8 gives 0.
  void A_Mbs(int mbs);
  // The font; empty or "<>" gives CurFont.
  void A_Font(std::u16string_view fnt);
  // The point colour (mode as S_Col); aCol gets its RGB value.
  void A_PCol(int col, int mode);
  // The solid colour, an RGB value; outside 0 to 16777215 gives 0. aSCol gets it too.
  void A_SCol(int col);
  // The solid colour r + g * 256 + b * 65536 (a part outside 0 to 255 gives 0); aSCol too.
  void A_SColRGB(int r, int g, int b);
  // The attribute bits of every following added entity: 1, 2, 4, 16, and 8 without 16.
  void A_Attr(int att);

  // ---- Adding entities in memory: adders ----
  // Each appends one record to its kind's array and to the index, stamped with the working
  // attributes, as the reader does; an entity that its S_ twin would refuse is not added and
  // leaves no trace. S_EntAll writes added entities after the ones read. No adder for blocks.

  // A line; refused when its ends coincide.
  void A_Line(double ax1, double ay1, double ax2, double ay2);
  // A circle; refused when ar <= 1e-10.
  void A_Circle(double ax, double ay, double ar);
  // An arc; refused when ar <= 1e-10; an ah within 1e-10 of zero is stored as 1.
  void A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka);
  // A text (ano outside 0 to 9 gives 0) with the text kind, base point and font in force; refused
  // when the direction (ax2, ay2) is zero or am holds only blanks.
  void A_Text(int ano, double ax1, double ay1, double ax2, double ay2, std::u16string_view am);
  // A point, in the point colour.
  void A_Ten(double ax, double ay);
  // A mark, in the point colour; abai zero gives 1, acod outside -7 to 11 gives -3.
  void A_Mark(double ax, double ay, double abai, double aang, int acod);
  // A dimension as S_Dim sends it; a blank m gives the measured length.
  void A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, std::u16string_view m);
  // Solids in the solid colour, refused as S_Solid2, S_Solid3 and S_Solid4 refuse them.
  void A_Solid2(double ax1, double ay1, double ax2, double ay2);
  void A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
  void A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3, double ax4,
                double ay4);
  // Circular solids "sc", "se", "so", "sg", refused as their S_ twins refuse them.
  void A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int acod);
  void A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int acod);
  void A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  void A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);

  // ---- Writing stored entities back ----
  // Appends every entity of the index in order ("bz" first when Zusun), each behind its attribute
  // commands, then S_LGrp(CurLGrp) and S_Lay(CurLay). The model does not change: a second call
  // writes the same again. Overrides: a1, a2 layer group and layer (the stored one outside 0 to
  // 15); a3 to a7 colour, line type, width, text colour (texts then go out in free size), text
  // base point (the stored one at -1); a8 the solid RGB colour, used when a3 is 10. Blocks are
  // never written. Polls the Esc key every 100 entries (see SetEscapeKeyPolling): when it is
  // down, the whole buffer is discarded and only the final layer group and layer go out. Should
  // memory run out part-way, the buffer counts as incomplete, as after a line SendMem dropped.
  void S_EntAll(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);
  // As S_EntAll, with the lines of each polyline (CrvNo 1 or more) after all other entities, one
  // "pl" .. "#" bracket each in ascending CrvNo; Esc is also polled before each polyline.
  void S_EntAllp(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);

 private:
  // The reader's handlers of the line forms, and the rest of the library's own code (and its
  // tests), reach the working state and the private operations below.
  friend class detail::LineReader;
  friend class detail::Internals;

  // ---- Working state, shared by the reader (the attributes in force while it reads), the output
  // commands (the force flags and the last values sent, for the change rule) and the adders (the
  // attributes they stamp): force flags, then the attributes ----
  bool w_FlgLGrp = true;
  bool w_FlgLay = true;
  bool w_FlgCol = true;
  bool w_FlgLtp = true;
  bool w_FlgWid = true;
  bool w_FlgMjs = true;
  bool w_FlgMbs = true;
  bool w_FlgFont = true;
  bool w_FlgPCol = true;
  bool w_FlgSCol = true;
  int w_IPNo = 0;
  int w_LGrp = 0;
  int w_Lay = 0;
  int w_Col = 1;
  int w_Ltp = 1;
  int w_Wid = 0;
  int w_Mjs = 1;
  double w_MjsW = 2.0;
  double w_MjsH = 2.0;
  double w_MjsD = 0.0;
  int w_MjsC = 1;
  int w_Mbs = 0;
  std::u16string w_Font;
  int w_Attr = 0;
  int w_CrvNo = 0;
  bool w_CrvFl = false;
  bool w_DimFl = false;
  int w_PtCol = 1;
  int w_SlCol = 0;

  // Reads one line of the host's file into the model (the line forms of the format).
  void ParseLine(std::u16string_view line);
  // Appends (yn, no) to the entity index, growing it in blocks of 1000.
  void AddEntNo(int yn, int no);
  // Fills att from the working attributes.
  void GetCurAttr(TJwwEntAttr& att);
  // A user's colour and line-type number as the host's code (see S_Col, S_Ltp).
  int ColCode(int n);
  int LtpCode(int n);
  // The RGB value of a host's colour code; 0 for a code without one.
  int ColToRGB(int code);

  // Scratch text in which each command line is built before it is buffered; keeps its capacity.
  std::u16string t_Line;
  // A line was dropped from the buffer for lack of memory since it was last emptied.
  bool t_MemLost = false;
};

// Whether S_EntAll and S_EntAllp read the Esc key, for every TJGdata of the process (on at the
// start). A console tool turns it off: the write-back then never asks the keyboard (on systems with
// an X display, it never connects to the display), and Esc cannot abort it. Turning it on again
// gives the write-back the system's reading of the key.
void SetEscapeKeyPolling(bool on);

}  // namespace JwwGaibu

// The table of entity kinds and the visitor over the model (EntityKind, ForEachKind, VisitEntity,
// ForEachEntity).
#include "TJGdata/EntityKinds.h"

#endif  // TJGDATA_JWWGAIBU_H
