// Reading the host's exchange file into the model: OpenTempFile and ParseLine.
//
// The exchange file, as the host writes it:
//
//   file    := line*                 lines end at CR, LF or CR LF; a NUL ends the file
//   line    := blank* token (sep token)* blank*
//   sep     := (blank | TAB)+        only while splitting is on
//   token   := any characters but the separators; half-width katakana (U+FF61..U+FF9F) are
//              dropped from every token
//   keyword := the first token t0, a short ASCII word ("hk", "lc5", "hp3-", "ci", "sl"), possibly
//              carrying its value in its tail ("lc5": colour 5, "lg3": group 3, "hp3": point 3)
//   fields  := the tokens after t0: numbers or names
//   number  := blanks, optional sign, digits with "." and an exponent (Double fields), or a
//              decimal or hexadecimal whole number (Integer fields); anything else reads as 0
//   quoted  := a double quote turns splitting off and is dropped; an "=" turns it off and is kept.
//              The rest of the line, blanks and quotes included, then joins the current token:
//              this is how blanks get into a text, a font name and a drawing file:
//                ch 0 0 10 0 "two words      cn"$font name      file=C:\a b.jww
//
// Each line is matched against the table of line forms (LineForms.h) in its order; the first form
// whose key and token count fit decides the line, and a line that fits none is ignored. Header
// lines set the header values, attribute lines the working attributes (the first of each kind also
// the drawing's current value), and entity lines append one record each, stamped with the working
// attributes. A line of four tokens that no keyed form takes is a line entity.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "common/MyFunc.h"
#include "platform/FileSystem.h"
#include "platform/Memory.h"
#include "platform/TextFile.h"
#include "tempfile/JwwGaibu.h"
#include "tempfile/LineForms.h"
#include "tempfile/LineTokenizer.h"
#include "tempfile/LoadPipeline.h"
#include "tempfile/PlainNumbers.h"

namespace JwwGaibu {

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

// The first-value rule: the first line of a kind also sets the drawing's current value.
void TakeValue(bool& first, int& cur, int& working, int value) {
  if (first) {
    cur = value;
    first = false;
  }
  working = value;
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

// Solid corners are the same point when both coordinates differ by at most 1e-12.
struct Corner {
  double x = 0.0;
  double y = 0.0;
};
bool SameCorner(Corner a, Corner b) {
  return std::fabs(a.x - b.x) <= 1e-12 && std::fabs(a.y - b.y) <= 1e-12;
}

}  // namespace

void TJGdata::ReserveAhead(std::size_t total, std::size_t left) {
  // The part of the file read so far tells how many index entries and lines the whole will add;
  // room for those (and half as many again) spares the arrays their repeated doubling on a large
  // file, while a file whose lines hold no entities takes no room for them. At least half as much
  // again as before, so that the arrays still grow geometrically. Only capacity changes: the
  // lengths keep the rule of 1000. Without the room, reading goes on all the same.
  const std::size_t done = total - left;
  const auto ahead = [&](auto& arr, int count) {
    if (arr.capacity() >= arr.size() + 1000) return;
    const double expected =
        done == 0 ? 0.0 : static_cast<double>(count) * static_cast<double>(total) / done * 1.5;
    std::size_t room = arr.capacity() + arr.capacity() / 2;
    room = std::max(room, arr.size() + 2000);
    if (expected > static_cast<double>(room)) room = static_cast<std::size_t>(expected);
    arr.reserve(room);
    // The room is fresh and filled in order: large pages spare most of its page faults.
    platform::AdviseLargeBuffer(arr.data(), arr.capacity() * sizeof(arr[0]));
  };
  try {
    ahead(EntNo, EntN);
    ahead(EntLine, EntLineN);
  } catch (const std::exception&) {
  }
}

bool TJGdata::OpenTempFile(const std::u16string& fn) {
  MojiCode = false;
  if (!MyFunc::FileFound(fn)) return false;
  // A large file is read by as many threads as will prepare its pieces.
  const std::optional<platform::FileBytes> bytes =
      platform::ReadFileBytes(fn, detail::kMaxReadThreads);
  if (!bytes) return false;
  // A large file is decoded, split and its lines prepared on worker threads, a piece at a time,
  // while this thread builds the model from the pieces in their order.
  const platform::TextPieces pieces(bytes->view(), detail::kPieceBytes);
  MojiCode = pieces.encoding() == platform::TextEncoding::Utf8;
  LoadPieces(pieces, detail::LoadWorkers(pieces.pieces().size()));
  return true;
}

void TJGdata::LoadPieces(const platform::TextPieces& pieces, unsigned workers) {
  const std::size_t total =
      pieces.pieces().empty()
          ? 0
          : static_cast<std::size_t>(pieces.pieces().back().data() + pieces.pieces().back().size() -
                                     pieces.pieces().front().data());
  const auto take = [&](const detail::PreparedPiece& piece, std::size_t before, std::size_t bytes) {
    // How far reading has come after the k-th of lines lines of the piece, judged by their count.
    const auto reserve = [&](std::size_t k, std::size_t lines) {
      if (EntNo.capacity() < EntNo.size() + 1000 || EntLine.capacity() < EntLine.size() + 1000) {
        const std::size_t done =
            before + static_cast<std::size_t>(static_cast<double>(bytes) * static_cast<double>(k) /
                                              static_cast<double>(lines));
        ReserveAhead(total, total - done);
      }
    };
    if (!piece.split) {
      platform::ForEachLine(piece.text, [&](std::u16string_view line) {
        ParseLine(line);
        reserve(0, 1);
      });
      return;
    }
    // The tokens of one line as views, rebuilt from the piece's token list.
    thread_local std::array<std::u16string_view, detail::kMaxTokens> views;
    const double* v = piece.numbers.data();
    const detail::PreparedPiece::Token* t = piece.tokens.data();
    const std::size_t lines = piece.lines.size();
    for (std::size_t k = 0; k < lines; ++k) {
      const detail::PreparedPiece::Line& line = piece.lines[k];
      if (line.kind == detail::PreparedPiece::Kind::Four) {
        FourNumberLine(v[0], v[1], v[2], v[3]);
        v += 4;
      } else {
        const int n = line.count;
        for (int j = 0; j < n; ++j) views[static_cast<std::size_t>(j)] = piece.TokenText(t[j]);
        t += n;
        ParseTokens(detail::LineTokens{views.data(), n, v}, detail::kLineForms[line.form]);
        v += std::min(n, detail::kNumbersAhead);
      }
      reserve(k + 1, lines);
    }
  };
  detail::LoadPieces(pieces, workers, take);
}

void TJGdata::FourNumberLine(double x1, double y1, double x2, double y2) {
  if (w_DimFl) {
    GetCurAttr(EntSunLine.att);
    EntSunLine.CrvNo = 0;
    EntSunLine.x1 = x1, EntSunLine.y1 = y1;
    EntSunLine.x2 = x2, EntSunLine.y2 = y2;
  } else {
    TJwwEntLine& l = AddRecord(kEntLine, EntLine, EntLineN);
    l.CrvNo = w_CrvFl ? w_CrvNo : 0;
    l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2;
  }
  w_Attr = 0;
  w_IPNo = 0;
}

void TJGdata::ParseLine(std::u16string_view line) {
  // Most lines of a large selection are plain lines of four numbers: they take a short way.
  double v[4];
  if (detail::ReadPlainFourNumbers(line, v)) {
    FourNumberLine(v[0], v[1], v[2], v[3]);
    return;
  }
  ParseTokenizedLine(line);
}

void TJGdata::ParseTokenizedLine(std::u16string_view line) {
  // One tokenizer per thread, kept from line to line so that its scratch buffer is reused.
  thread_local detail::LineTokenizer tokenizer;
  const int n = tokenizer.Tokenize(line);
  if (n == 0) return;
  const detail::LineForm* form = detail::FindLineForm(tokenizer.Token(0), n);
  if (form == nullptr) return;
  ParseTokens(detail::LineTokens{tokenizer.Tokens(), n, nullptr}, *form);
}

void TJGdata::ParseTokens(const detail::LineTokens& tokens, const detail::LineForm& form) {
  const int n = tokens.count;
  const std::u16string_view t0 = tokens.Token(0);

  // Field readers: a missing or non-numeric token reads as 0.
  const auto num = [&](int k) { return tokens.Number(k); };
  const auto whole = [&](int k) { return MyFunc::TextToInt(tokens.Token(k)); };
  const auto corner = [&](int k) { return Corner{num(k), num(k + 1)}; };
  // The name of an "lgn"/"lyn" line: t0 after its key, then each further token after one blank.
  const auto layerName = [&]() {
    std::u16string name(Tail(t0, 3));
    for (int k = 1; k < n; ++k) {
      name.push_back(u' ');
      name.append(tokens.Token(k));
    }
    return name;
  };
  // The attribute bits and the picking point apply to one entity; other entities than lines also
  // end a polyline and a dimension.
  const auto endLine = [&]() {
    w_Attr = 0;
    w_IPNo = 0;
  };
  const auto endEntity = [&]() {
    endLine();
    w_CrvFl = false;
    w_DimFl = false;
  };
  const auto addSolid2 = [&](Corner a, Corner b) {
    TJwwEntSld2& s = AddRecord(kEntSld2, EntSld2, EntSld2N);
    s.Color = w_SlCol;
    s.x1 = a.x, s.y1 = a.y, s.x2 = b.x, s.y2 = b.y;
  };
  const auto addSolid3 = [&](Corner a, Corner b, Corner c) {
    TJwwEntSld3& s = AddRecord(kEntSld3, EntSld3, EntSld3N);
    s.Color = w_SlCol;
    s.x1 = a.x, s.y1 = a.y, s.x2 = b.x, s.y2 = b.y, s.x3 = c.x, s.y3 = c.y;
  };
  const auto fillCircularSolid = [&](auto& s) {
    s.Color = w_SlCol;
    s.cx = num(1), s.cy = num(2), s.cr = num(3);
    s.he = num(4), s.ka = num(5), s.sa = num(6), s.da = num(7);
  };

  switch (form.row) {
    case 1:  // file=
      ZumenFile.assign(Tail(t0, 5));
      break;
    case 2:  // hk
      Jikukaku = num(1);
      break;
    case 3:  // hs
      for (std::size_t k = 0; k < LGrpScale.size(); ++k)
        LGrpScale[k] = num(static_cast<int>(k) + 1);
      break;
    case 4:  // hzs
      ZumenXsize = num(1);
      ZumenYsize = num(2);
      break;
    case 5:  // hcw
      for (int k = 1; k <= 10; ++k) Mojisyu[static_cast<std::size_t>(k)].MjsW = num(k);
      break;
    case 6:  // hch
      for (int k = 1; k <= 10; ++k) Mojisyu[static_cast<std::size_t>(k)].MjsH = num(k);
      break;
    case 7:  // hcd
      for (int k = 1; k <= 10; ++k) Mojisyu[static_cast<std::size_t>(k)].MjsD = num(k);
      break;
    case 8:  // hcc
      for (int k = 1; k <= 10; ++k) Mojisyu[static_cast<std::size_t>(k)].MjsC = whole(k);
      break;
    case 9:  // bz
      Zusun = true;
      break;
    case 10:  // hn
      AreaX1 = num(1);
      AreaY1 = num(2);
      AreaX2 = num(3);
      AreaY2 = num(4);
      break;
    case 11: {  // hrgb: values beyond the table's 356 entries are ignored
      const int last = std::min(n - 1, static_cast<int>(RGB.size()) - 1);
      for (int k = 1; k <= last; ++k) RGB[static_cast<std::size_t>(k)] = whole(k);
      break;
    }
    case 12: {  // lgn: the name of the current group
      const std::size_t g = static_cast<std::size_t>(w_LGrp);
      if (w_LGrp >= 0 && g < LGrpName.size()) LGrpName[g] = layerName();
      break;
    }
    case 13: {  // lyn: the name of the current layer of the current group
      const long long i = static_cast<long long>(w_LGrp) * 16 + w_Lay;
      if (i >= 0 && i < static_cast<long long>(LayName.size())) {
        LayName[static_cast<std::size_t>(i)] = layerName();
      }
      break;
    }
    case 14: {  // lg: group digit in t0, state in t1
      const int g = HexDigitAt(t0, 2);
      TakeValue(w_FlgLGrp, CurLGrp, w_LGrp, g);
      if (n >= 2 && static_cast<std::size_t>(g) < LGrpStat.size()) {
        LGrpStat[static_cast<std::size_t>(g)] = whole(1);
      }
      w_CrvFl = false;
      break;
    }
    case 15: {  // ly: layer digit in t0, state in t1
      const int l = HexDigitAt(t0, 2);
      TakeValue(w_FlgLay, CurLay, w_Lay, l);
      const long long i = static_cast<long long>(w_LGrp) * 16 + l;
      if (n >= 2 && i >= 0 && i < static_cast<long long>(LayStat.size())) {
        LayStat[static_cast<std::size_t>(i)] = whole(1);
      }
      w_CrvFl = false;
      break;
    }
    case 16: {  // lc: colour in t0; colour 10 carries the solid colour value in t1
      const int c = MyFunc::TextToInt(Tail(t0, 2));
      TakeValue(w_FlgCol, CurCol, w_Col, c);
      if (c == 10 && n >= 2) w_SlCol = whole(1);
      w_CrvFl = false;
      break;
    }
    case 17:  // lt
      TakeValue(w_FlgLtp, CurLtp, w_Ltp, MyFunc::TextToInt(Tail(t0, 2)));
      w_CrvFl = false;
      break;
    case 18:  // lw
      TakeValue(w_FlgWid, CurWid, w_Wid, MyFunc::TextToInt(Tail(t0, 2)));
      w_CrvFl = false;
      WidF = true;
      break;
    case 19: {  // cn$: font name; the first one found also becomes the drawing's font
      const std::u16string_view f = Tail(t0, 3);
      if (CurFont.empty()) CurFont.assign(f);
      w_Font.assign(f);
      w_CrvFl = false;
      break;
    }
    case 20: {  // cn: text kind; kind 0 carries width, height, spacing and colour
      const int m = MyFunc::TextToInt(Tail(t0, 2));
      const bool sizes = m == 0 && n >= 5;
      if (w_FlgMjs) {
        CurMjs = m;
        if (sizes) {
          CurMjsW = num(1);
          CurMjsH = num(2);
          CurMjsD = num(3);
          CurMjsC = whole(4);
        }
        w_FlgMjs = false;
      }
      w_Mjs = m;
      if (sizes) {
        w_MjsW = num(1);
        w_MjsH = num(2);
        w_MjsD = num(3);
        w_MjsC = whole(4);
      }
      w_CrvFl = false;
      break;
    }
    case 21:  // cc: text base point
      w_Mbs = BasePointAt(t0, 2);
      w_CrvFl = false;
      break;
    case 22:  // z1 to z5
      w_Attr |= form.code;
      break;
    case 23:  // pn: colour of points and marks
      w_PtCol = MyFunc::TextToInt(Tail(t0, 2));
      w_CrvFl = false;
      break;
    case 24:  // pl: the next lines form a new polyline
      ++w_CrvNo;
      w_CrvFl = true;
      w_DimFl = false;
      break;
    case 25:  // msg: a dimension follows
      w_DimFl = true;
      w_CrvFl = false;
      break;
    case 26:  // #
      w_CrvFl = false;
      w_DimFl = false;
      break;
    case 27: {  // hp: indicated point; a mark after the number tells how it was picked
      static constexpr std::u16string_view kMarks[] = {u"-", u"ln", u"ci", u"ch"};
      const KeyNumber key = NumberBeforeMarks(t0, 2, kMarks);
      const int k = MyFunc::TextToInt(key.digits);
      if (k >= 1 && k <= 99 && static_cast<std::size_t>(k) < IPoints.size()) {
        TJwwIndPoint& p = IPoints[static_cast<std::size_t>(k)];
        p.flg = true;
        p.x = num(1);
        p.y = num(2);
        p.sta = key.mark + 1;
        ++IPointN;
      }
      break;
    }
    case 28: {  // hhp: the point that picked the next entity
      static constexpr std::u16string_view kMarks[] = {u"ln", u"ci", u"ch"};
      w_IPNo = MyFunc::TextToInt(NumberBeforeMarks(t0, 3, kMarks).digits);
      break;
    }
    case 29: {  // ci with three numbers: circle
      TJwwEntCircle& c = AddRecord(kEntCircle, EntCirc, EntCircN);
      c.cx = num(1), c.cy = num(2), c.cr = num(3);
      endEntity();
      break;
    }
    case 30: {  // ci with seven numbers: arc
      TJwwEntArc& a = AddRecord(kEntArc, EntArc, EntArcN);
      a.cx = num(1), a.cy = num(2), a.cr = num(3);
      a.sa = num(4), a.ea = num(5), a.he = num(6), a.ka = num(7);
      endEntity();
      break;
    }
    case 31: {  // text keys; "cs" after "msg" is the text of a dimension
      if (w_DimFl && form.code == 2) {
        TJwwEntDim& d = AddRecord(kEntDim, EntDim, EntDimN);
        d.lin.att = EntSunLine.att;
        d.lin.CrvNo = 0;
        d.lin.x1 = EntSunLine.x1, d.lin.y1 = EntSunLine.y1;
        d.lin.x2 = EntSunLine.x2, d.lin.y2 = EntSunLine.y2;
        GetCurAttr(d.txt.att);
        FillText(d.txt, 2, num(1), num(2), num(3), num(4), tokens.Token(5));
      } else {
        TJwwEntText& t = AddRecord(kEntText, EntText, EntTextN);
        FillText(t, form.code, num(1), num(2), num(3), num(4), tokens.Token(5));
      }
      endEntity();
      break;
    }
    case 32: {  // pt with two numbers: point
      TJwwEntPnt& p = AddRecord(kEntPnt, EntPnt, EntPntN);
      p.att.Col = w_PtCol;
      p.px = num(1), p.py = num(2);
      endEntity();
      break;
    }
    case 33: {  // pt with five values: mark
      TJwwEntMark& m = AddRecord(kEntMark, EntMark, EntMarkN);
      m.att.Col = w_PtCol;
      m.px = num(1), m.py = num(2);
      m.bai = num(3), m.ang = num(4), m.cod = whole(5);
      endEntity();
      break;
    }
    case 34: {  // BL: block
      TJwwEntBlk& b = AddRecord(kEntBlk, EntBlk, EntBlkN);
      b.px = num(1), b.py = num(2);
      b.nam.assign(tokens.Token(3));
      endEntity();
      break;
    }
    case 35:  // sl with two points
      addSolid2(corner(1), corner(3));
      endEntity();
      break;
    case 36: {  // sl with three points; a repeated corner makes it a two-point solid
      const Corner p1 = corner(1), p2 = corner(3), p3 = corner(5);
      if (SameCorner(p1, p2)) {
        addSolid2(p1, p3);
      } else if (SameCorner(p2, p3)) {
        addSolid2(p1, p2);
      } else {
        addSolid3(p1, p2, p3);
      }
      endEntity();
      break;
    }
    case 37: {  // sl with four points, reduced by the first of these cases that holds
      const Corner p1 = corner(1), p2 = corner(3), p3 = corner(5), p4 = corner(7);
      if (SameCorner(p1, p2) && SameCorner(p1, p3)) {
        addSolid2(p1, p4);
      } else if (SameCorner(p2, p3) && SameCorner(p2, p4)) {
        addSolid2(p1, p2);
      } else if (SameCorner(p1, p2) && SameCorner(p3, p4)) {
        addSolid2(p1, p3);
      } else if (SameCorner(p4, p1) || SameCorner(p4, p2) || SameCorner(p4, p3)) {
        addSolid3(p1, p2, p3);
      } else if (SameCorner(p3, p1) || SameCorner(p3, p2)) {
        addSolid3(p1, p2, p4);
      } else if (SameCorner(p2, p1)) {
        addSolid3(p1, p3, p4);
      } else {
        TJwwEntSld4& s = AddRecord(kEntSld4, EntSld4, EntSld4N);
        s.Color = w_SlCol;
        s.x1 = p1.x, s.y1 = p1.y, s.x2 = p2.x, s.y2 = p2.y;
        s.x3 = p3.x, s.y3 = p3.y, s.x4 = p4.x, s.y4 = p4.y;
      }
      endEntity();
      break;
    }
    case 38: {  // sc
      TJwwEntSldC& s = AddRecord(kEntSldC, EntSldC, EntSldCN);
      fillCircularSolid(s);
      s.fl = whole(8);
      endEntity();
      break;
    }
    case 39: {  // se
      TJwwEntSldC& s = AddRecord(kEntSldE, EntSldE, EntSldEN);
      fillCircularSolid(s);
      s.fl = whole(8);
      endEntity();
      break;
    }
    case 40: {  // so
      TJwwEntSldD& s = AddRecord(kEntSldO, EntSldO, EntSldON);
      fillCircularSolid(s);
      s.ri = num(8);
      endEntity();
      break;
    }
    case 41: {  // sg
      TJwwEntSldD& s = AddRecord(kEntSldG, EntSldG, EntSldGN);
      fillCircularSolid(s);
      s.ri = num(8);
      endEntity();
      break;
    }
    case 42:  // four tokens: a line, or the line of the dimension being read
      FourNumberLine(num(0), num(1), num(2), num(3));
      break;
    default:
      break;
  }
}

}  // namespace JwwGaibu
