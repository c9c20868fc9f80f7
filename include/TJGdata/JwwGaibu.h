#ifndef TJGDATA_JWWGAIBU_H
#define TJGDATA_JWWGAIBU_H

// TJGdata: the model of the host's exchange file JWC_TEMP.TXT (header values, layer tables,
// indicated points, selected entities), the working attributes, and the buffer of output commands
// that is written back as the new file. One instance per run; it owns every array and string it
// holds. Records are plain values; the entity arrays grow in blocks of 1000 (their size() is the
// array length, the count fields say how many elements are valid).

#include <algorithm>
#include <array>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "TJGdata/Version.h"

namespace platform {
class TextPieces;
}

namespace JwwGaibu {

namespace detail {
struct LineForm;
struct LineTokens;
class LineReader;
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
  int CrvNo = 0;  // polyline number, 0 outside a polyline
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
};

struct TJwwEntCircle {
  TJwwEntAttr att;
  double cx = 0.0, cy = 0.0, cr = 0.0;
};

struct TJwwEntArc {
  TJwwEntAttr att;
  double cx = 0.0, cy = 0.0, cr = 0.0;
  double sa = 0.0, ea = 0.0, he = 0.0, ka = 0.0;  // in the order of the arc line
};

struct TJwwEntText {
  TJwwEntAttr att;
  int no = 0;                           // text key code: 0 "ch", 1 "cv", 2 "cs", ... 9 "c2"
  int cc = 0;                           // text base point 0 to 8
  int cn = 0;                           // text kind
  double mw = 0.0, mh = 0.0, md = 0.0;  // character width, height, spacing
  double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
  std::u16string fo;  // font name
  std::u16string st;  // the text
};

struct TJwwEntPnt {
  TJwwEntAttr att;
  double px = 0.0, py = 0.0;
};

struct TJwwEntMark {
  TJwwEntAttr att;
  double px = 0.0, py = 0.0;
  double bai = 0.0;  // magnification
  double ang = 0.0;  // angle
  int cod = 0;       // mark code
};

struct TJwwEntDim {
  TJwwEntAttr att;
  TJwwEntLine lin;  // the dimension line
  TJwwEntText txt;  // the dimension text
};

struct TJwwEntBlk {
  TJwwEntAttr att;
  double px = 0.0, py = 0.0;
  std::u16string nam;  // block name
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

// Circular solids "sc" and "se".
struct TJwwEntSldC {
  TJwwEntAttr att;
  int Color = 0;
  double cx = 0.0, cy = 0.0, cr = 0.0, he = 0.0, ka = 0.0, sa = 0.0, da = 0.0;
  int fl = 0;  // the last value of the line
};

// Circular solids with an inner radius "so" and "sg".
struct TJwwEntSldD {
  TJwwEntAttr att;
  int Color = 0;
  double cx = 0.0, cy = 0.0, cr = 0.0, he = 0.0, ka = 0.0, sa = 0.0, da = 0.0;
  double ri = 0.0;  // the last value of the line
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

  // Gives every field its initial value; empties the entity arrays and the output buffer.
  void DataInit();
  // Releases the tables, the entity arrays, the output buffer and the polyline list.
  void DataFree();
  // Loads the file fn into the model; true when it was read and its lines parsed. A large file is
  // read and prepared by worker threads, which have ended when this returns; the model is the one
  // that reading the lines one by one gives. Should memory run out for a part of the file, its
  // lines end before that part; should it run out while the model is built, the load fails as
  // for a file that cannot be read: false, and the model as DataInit leaves it but for MojiCode,
  // the file's encoding (DataInit throws std::bad_alloc only when even that cannot be had).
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

  // ---- Values of the first attribute lines ----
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

  // ---- Entity model ----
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
  int t_MemN = 0;                     // buffered output lines
  std::vector<std::u16string> t_Mem;  // the buffered lines; entries from t_MemN on are spare
  int t_PLineN = 0;                   // pending polyline segments
  std::vector<TJwwPLine> t_PLine;
  int aCol = 0;   // RGB value of the colour last set by A_Col, A_PCol or A_Mjs
  int aSCol = 0;  // RGB value of the solid colour last set by A_SCol or A_SColRGB

  // Copies the seven fields of a2 into a1.
  void CopyEntAttr(TJwwEntAttr& a1, TJwwEntAttr a2);

  // ---- Output buffer and the first commands ----

  // Sets every force flag and returns the working attributes to their initial values for writing.
  // Should memory run out for them, the buffer counts as incomplete (see SendMem).
  void S_Init();
  // Appends s to the buffer as one line, unaltered. Should memory run out, the line is dropped
  // and the buffer counts as incomplete until StopJwwGaibu or DataInit empties it.
  void SendMem(std::u16string_view s);
  // Discards the buffer and releases its storage.
  void StopJwwGaibu();
  // Writes the buffer (or the single line "hq") to fn; true when the file was written in full.
  // On failure no file fn is left behind. An incomplete buffer (see SendMem) is not written: it
  // fails so, for the host must get the whole answer or none.
  bool SaveTempFile(const std::u16string& fn);
  void S_Comment(std::u16string_view s);
  void S_Area();
  void S_LGrp(int lgrp);
  void S_Lay(int lay);
  void S_Col(int col, int mode);
  void S_Ltp(int ltp, int mode);
  void S_Wid(int wid);
  void S_Line(double x1, double y1, double x2, double y2);

  // ---- Text, point, curve and solid commands ----
  void S_Mjs(int mjs, double mw, double mh, double md, int col, int mode);
  void S_Mbs(int mbs);
  void S_Font(std::u16string_view fnt);
  void S_PCol(int col, int mode);
  void S_SCol(int col);
  void S_SColRGB(int r, int g, int b);
  void S_Attr(int att);
  void S_Attr(bool at1, bool at2, bool at3, bool at4, bool at5);
  void S_Attr(int at1, int at2, int at3, int at4, int at5);
  void S_PLineStart();
  void S_PLineEnd();
  void S_PLineSet(double px1, double py1, double px2, double py2);
  void S_PLine();
  void S_PLineReset();
  void S_Ten(double x, double y);
  void S_Mark(double x, double y, double bai, double ang, int cod);
  void S_Circle(double x, double y, double r);
  void S_Arc(double x, double y, double r, double sa, double ea, double h, double ka);
  void S_Text(int no, double x1, double y1, double x2, double y2, std::u16string_view m);
  void S_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, std::u16string_view m);
  void S_Solid2(double x1, double y1, double x2, double y2);
  void S_Solid3(double x1, double y1, double x2, double y2, double x3, double y3);
  void S_Solid4(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                double y4);
  void S_SolidC(double x, double y, double r, double h, double ka, double sa, double da, int cod);
  void S_SolidD(double x, double y, double r, double h, double ka, double sa, double da, int cod);
  void S_SolidO(double x, double y, double r, double h, double ka, double sa, double da, double ri);
  void S_SolidG(double x, double y, double r, double h, double ka, double sa, double da, double ri);

  // ---- Adding entities in memory: setters ----
  void A_LGrp(int lgrp);
  void A_Lay(int lay);
  void A_Col(int col, int mode);
  void A_Ltp(int ltp, int mode);
  void A_Wid(int wid);
  void A_Mjs(int mjs, double mw, double mh, double md, int col, int mode);
  void A_Mbs(int mbs);
  void A_Font(std::u16string_view fnt);
  void A_PCol(int col, int mode);
  void A_SCol(int col);
  void A_SColRGB(int r, int g, int b);
  void A_Attr(int att);

  // ---- Adding entities in memory: adders ----
  void A_Line(double ax1, double ay1, double ax2, double ay2);
  void A_Circle(double ax, double ay, double ar);
  void A_Arc(double ax, double ay, double ar, double asa, double aea, double ah, double aka);
  void A_Text(int ano, double ax1, double ay1, double ax2, double ay2, std::u16string_view am);
  void A_Ten(double ax, double ay);
  void A_Mark(double ax, double ay, double abai, double aang, int acod);
  void A_Dim(double lx1, double ly1, double lx2, double ly2, double tx1, double ty1, double tx2,
             double ty2, std::u16string_view m);
  void A_Solid2(double ax1, double ay1, double ax2, double ay2);
  void A_Solid3(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3);
  void A_Solid4(double ax1, double ay1, double ax2, double ay2, double ax3, double ay3, double ax4,
                double ay4);
  void A_SolidC(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int acod);
  void A_SolidD(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                int acod);
  void A_SolidO(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);
  void A_SolidG(double ax, double ay, double ar, double ah, double aka, double asa, double ada,
                double ari);

  // ---- Writing stored entities back ----
  // a1, a2: layer group and layer (kept outside 0 to 15); a3 to a7: colour, line type, width,
  // text colour, text base point (kept at -1); a8: solid RGB colour, used when a3 is 10. Should
  // memory run out part-way, the buffer counts as incomplete, as after a line SendMem dropped.
  void S_EntAll(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);
  // As S_EntAll, with the lines of each curve number written again as one polyline.
  void S_EntAllp(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8);

 private:
  friend struct TJGdataTestAccess;  // unit tests read the working state
  friend class detail::LineReader;  // the handlers of the line forms move the reading state

  // ---- Working state: force flags, then the attributes ----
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

  // ---- Reading ----
  void ParseLine(std::u16string_view line);
  // Gives the entity index and the line array room for what the rest of a file of total bytes,
  // of which left are still unread, will likely add.
  void ReserveAhead(std::size_t total, std::size_t left);
  // A line that is not four plain numbers: through the tokenizer and the table of forms.
  void ParseTokenizedLine(std::u16string_view line);
  // Where every line meets its form: the form's handler takes the line's tokens.
  void ReadLine(const detail::LineTokens& tokens, const detail::LineForm& form);
  // Reads the lines of pieces in order, workers threads preparing the pieces ahead.
  void LoadPieces(const platform::TextPieces& pieces, unsigned workers);

  // ---- Shared by reading and adding (JwwModel.cpp) ----
  // Appends (yn, no) to the entity index, growing it in blocks of 1000.
  void AddEntNo(int yn, int no);
  // Gives arr the length length (the block rule's). When that needs a move, the room is four
  // times the old at least: fresh memory is dear (its pages are faulted in and zeroed), and the
  // moves then touch a third of the final room in all instead of as much again. Only capacity
  // differs from a plain resize; without the room, the array grows as the vector grows it.
  template <class T>
  static void GrowTo(std::vector<T>& arr, std::size_t length) {
    if (arr.capacity() < length) {
      try {
        arr.reserve(std::max(length, arr.capacity() * 4));
        AdviseLargeRoom(arr.data(), arr.capacity() * sizeof(T));
      } catch (const std::exception&) {
      }
    }
    arr.resize(length);
  }
  // platform::AdviseLargeBuffer, for the arrays' room.
  static void AdviseLargeRoom(void* data, std::size_t bytes);
  // Fills att from the working attributes.
  void GetCurAttr(TJwwEntAttr& att);
  // The one add sequence of every entity: index entry, count and growth, attributes.
  // Returns the new record, zeroed but for att; valid until the array next grows.
  template <class T>
  T& AddRecord(int yn, std::vector<T>& arr, int& count) {
    AddEntNo(yn, count);
    ++count;
    const std::size_t n = static_cast<std::size_t>(count);
    if (count % 1000 == 1 || arr.size() < n) GrowTo(arr, (n + 999) / 1000 * 1000);
    T& rec = arr[n - 1];
    GetCurAttr(rec.att);
    return rec;
  }
  // The text rule: key code, base point, text kind, sizes and colour from the text kind in force,
  // the four numbers, font and text. att must already hold GetCurAttr's values.
  void FillText(TJwwEntText& t, int no, double x1, double y1, double x2, double y2,
                std::u16string_view st);

  // ---- Output (JwwOutput.cpp) ----
  int ColCode(int n);
  int LtpCode(int n);
  // Scratch text in which each command line is built before it is buffered; keeps its capacity.
  std::u16string t_Line;
  // A line was dropped from the buffer for lack of memory since it was last emptied.
  bool t_MemLost = false;

  // ---- Adding (JwwAdd.cpp) ----
  int ColToRGB(int code);

  // ---- Writing back (JwwWriteBack.cpp) ----
  // The number of index entries that may be walked: EntN, within the length of EntNo.
  int IndexCount() const;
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
