// The output buffer of TJGdata and its first commands: the reset of the output state, appending
// and discarding lines, writing the buffer back as the host's file, and the comment, area, layer
// group, layer, colour, line type, width and line commands.
//
// Attribute commands follow one change rule: a command is sent when its force flag is set or its
// normalised value differs from the last one sent; sending stores the value and clears the flag.
// Entity commands keep no state and drop degenerate geometry.

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TJGdata/JwwGaibu.h"
#include "common/MyFunc.h"
#include "platform/TextFile.h"
#include "tempfile/CommandLine.h"
#include "tempfile/EntityGeometry.h"
#include "tempfile/JwwInternals.h"

namespace JwwGaibu {

namespace {

// The line written when nothing was buffered.
constexpr char16_t kQuitLine[] = u"hq";

// The host reads the file as soon as the tool has ended and then has done with it: it is replaced
// whole by a rename (never seen torn, also when the tool is killed meanwhile), but not flushed to
// the disk, which only a crash of the system would need and which costs a good part of a short run.
constexpr platform::Durability kTempFileDurability = platform::Durability::ProcessSafe;

// A folder that refuses new files (or a name too long for a temporary one beside it) leaves no
// replacing by a rename: the file is then written in place, for a complete answer written so is
// better than the host's own input carried out again.
constexpr platform::Fallback kTempFileFallback = platform::Fallback::InPlace;

// n + k wrapped to 32 bits, for the open-ended code ranges: a huge user number gives a wrapped
// code rather than an overflow.
int AddWrapped(int n, int k) {
  return static_cast<int>(static_cast<std::uint32_t>(n) + static_cast<std::uint32_t>(k));
}

}  // namespace

void TJGdata::S_Init() {
  w_FlgLGrp = w_FlgLay = w_FlgCol = w_FlgLtp = w_FlgWid = true;
  w_FlgMjs = w_FlgMbs = w_FlgFont = w_FlgPCol = w_FlgSCol = true;
  w_LGrp = 0;
  w_Lay = 0;
  w_Col = 1;
  w_Ltp = 1;
  w_Wid = 0;
  w_Mjs = 1;
  w_MjsW = 2.0;
  w_MjsH = 2.0;
  w_MjsD = 0.0;
  w_MjsC = 1;
  w_Mbs = 0;
  w_PtCol = 1;
  w_SlCol = 0;
  try {
    w_Font = detail::kDefaultFont;
  } catch (const std::bad_alloc&) {
    // Out of memory: the font is not the initial one, so what is written from here on may be
    // wrong: the buffer counts as incomplete and is not written.
    w_Font.clear();
    t_MemLost = true;
  }
}

namespace {

// The buffered lines as the platform's saving code takes them.
class BufferedLines final : public platform::LineSource {
 public:
  BufferedLines(const TOutputLines& lines, std::size_t count) : lines_(lines), count_(count) {}
  std::size_t Count() const override { return count_; }
  platform::SourceLine Line(std::size_t i) const override {
    const TOutputLines::View v = lines_.Text(i);
    platform::SourceLine line;
    line.ascii = v.ascii;
    line.wide = v.wide;
    line.count = v.count;
    return line;
  }

 private:
  const TOutputLines& lines_;
  std::size_t count_;
};

}  // namespace

void TJGdata::SendMem(std::u16string_view s) {
  // t_MemN and t_Mem are public; a count that does not fit the storage is repaired rather than
  // trusted, so appending never writes out of bounds.
  if (t_MemN < 0) t_MemN = 0;
  if (t_MemN == INT_MAX) return;
  const std::size_t held = t_Mem.size();
  try {
    const int count = t_MemN + 1;
    const std::size_t need = static_cast<std::size_t>(count);
    if (count % 1000 == 1 || held < need) {
      if (t_Mem.capacity() < need + 999) detail::ReserveFourfold(t_Mem, need + 999);
      t_Mem.resize(need + 999);
    }
    // s may be a line of the buffer itself: its text never moves, and stays until it is
    // replaced by the copy.
    t_Mem.Replace(need - 1, s);
    t_MemN = count;
  } catch (const std::bad_alloc&) {
    // Out of memory: the line is dropped, the buffer stays as it was and counts as incomplete.
    if (t_Mem.size() > held) t_Mem.resize(held);
    t_MemLost = true;
  }
}

void TJGdata::StopJwwGaibu() {
  t_MemN = 0;
  t_MemLost = false;
  t_Mem.Release();
}

bool TJGdata::SaveTempFile(const std::u16string& fn) {
  bool written = false;
  // An incomplete answer (a line dropped for lack of memory) is no answer: it is not written.
  if (!t_MemLost) {
    try {
      const platform::SaveEncoding encoding =
          MojiCode ? platform::SaveEncoding::Utf8WithMark : platform::SaveEncoding::Legacy;
      std::size_t count = t_MemN > 0 ? static_cast<std::size_t>(t_MemN) : 0;
      if (count > t_Mem.size()) count = t_Mem.size();
      if (count == 0) {
        const std::u16string quit = kQuitLine;
        written =
            platform::SaveLines(fn, &quit, 1, encoding, kTempFileDurability, kTempFileFallback);
      } else {
        written = platform::SaveLines(fn, BufferedLines(t_Mem, count), encoding,
                                      kTempFileDurability, kTempFileFallback);
      }
    } catch (...) {
      written = false;
    }
  }
  if (!written) {
    // The host reads this file back as commands: its own input left in place would be carried
    // out as if the tool had written it. A failed deletion is ignored.
    try {
      if (MyFunc::FileFound(fn)) MyFunc::FileRemove(fn);
    } catch (...) {
    }
  }
  return written;
}

void TJGdata::S_Comment(std::u16string_view s) {
  SendMem(detail::CommandLine(t_Line, u"h#").Text(s).View());
}

void TJGdata::S_Area() {
  detail::SendFinite(
      *this,
      detail::CommandLine(t_Line, u"hn").Real(AreaX1).Real(AreaY1).Real(AreaX2).Real(AreaY2));
}

void TJGdata::S_LGrp(int lgrp) {
  if (!w_FlgLGrp && lgrp == w_LGrp) return;
  SendMem(detail::CommandLine(t_Line, u"lg").Hex(lgrp).View());
  w_LGrp = lgrp;
  w_FlgLGrp = false;
  // A layer always follows its group, even when its number is unchanged.
  w_FlgLay = true;
}

void TJGdata::S_Lay(int lay) {
  if (!w_FlgLay && lay == w_Lay) return;
  SendMem(detail::CommandLine(t_Line, u"ly").Hex(lay).View());
  w_Lay = lay;
  w_FlgLay = false;
}

void TJGdata::S_Col(int col, int mode) {
  if (mode == 1) col = ColCode(col);
  if (!w_FlgCol && col == w_Col) return;
  SendMem(detail::CommandLine(t_Line, u"lc").Dec(col).View());
  w_Col = col;
  w_FlgCol = false;
  // A plain colour replaces the solid colour, so the next solid colour must be sent again.
  w_FlgSCol = false;
}

void TJGdata::S_Ltp(int ltp, int mode) {
  if (mode == 1) ltp = LtpCode(ltp);
  if (!w_FlgLtp && ltp == w_Ltp) return;
  SendMem(detail::CommandLine(t_Line, u"lt").Dec(ltp).View());
  w_Ltp = ltp;
  w_FlgLtp = false;
}

void TJGdata::S_Wid(int wid) {
  // Without a width line in the host's file the host draws no widths: send none.
  if (!WidF) return;
  if (wid == -1) wid = CurWid;
  if (wid < 0 || wid > 30000) wid = 0;
  if (!w_FlgWid && wid == w_Wid) return;
  SendMem(detail::CommandLine(t_Line, u"lw").Dec(wid).View());
  w_Wid = wid;
  w_FlgWid = false;
}

void TJGdata::S_Line(double x1, double y1, double x2, double y2) {
  if (detail::Coincide(x1, y1, x2, y2)) return;
  detail::SendFinite(*this, detail::CommandLine(t_Line, u"").Real(x1).Real(y1).Real(x2).Real(y2));
}

int TJGdata::ColCode(int n) {
  if (n <= 0) return CurCol;
  if (n <= 9) return n;
  return AddWrapped(n, 91);
}

int TJGdata::LtpCode(int n) {
  if (n <= 0) return CurLtp;
  if (n <= 9) return n;
  if (n <= 18) return n + 1;
  return AddWrapped(n, 12);
}

}  // namespace JwwGaibu
