#ifndef TEMPFILE_JWWINTERNALS_H
#define TEMPFILE_JWWINTERNALS_H

// What the library's own code (and its unit tests) may do with TJGdata's private state, apart from
// the public contract: the add sequence and the text rule that the reader and the adders share,
// the reading of prepared pieces, and plain access to the working attributes and the private
// operations. Internal to the library: not installed, not on a user's include path.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "TJGdata/JwwGaibu.h"
#include "platform/Memory.h"

namespace platform {
class TextPieces;
}

namespace JwwGaibu::detail {

class PieceSource;

// Room for at least least entries in c, four times the room at each move rather than the
// vector's twice: fresh memory is dear (its pages are faulted in and zeroed), and the moves then
// touch a third of the final room in all instead of as much again. Only capacity changes; false,
// with c as it was, when the room cannot be had (growing then goes on as the container grows).
template <class Container>
bool ReserveFourfold(Container& c, std::size_t least) {
  try {
    c.reserve(std::max(least, c.capacity() * 4));
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

class Internals {
 public:
  // ---- Shared by reading and adding (JwwModel.cpp) ----

  // Gives arr the length length (the block rule's), with the room of ReserveFourfold when that
  // needs a move (asked to be backed by large pages). Only capacity differs from a plain resize.
  template <class T>
  static void GrowTo(std::vector<T>& arr, std::size_t length) {
    if (arr.capacity() < length && ReserveFourfold(arr, length)) {
      platform::AdviseLargeBuffer(arr.data(), arr.capacity() * sizeof(T));
    }
    arr.resize(length);
  }

  // AddEntNo and GetCurAttr, here where the add sequence below inlines them: a large file adds
  // a record for most of its lines.
  static void AppendIndex(TJGdata& d, int yn, int no) {
    ++d.EntN;
    const std::size_t n = static_cast<std::size_t>(d.EntN);
    // The block rule, and the same length whenever the index is shorter than its count (after
    // DataFree, which releases the arrays but keeps the counts).
    if (d.EntN % 1000 == 1 || d.EntNo.size() < n) GrowTo(d.EntNo, (n + 999) / 1000 * 1000);
    d.EntNo[n - 1] = TJwwEntNo{yn, no};
  }
  static void StampAttributes(const TJGdata& d, TJwwEntAttr& att) {
    att.IPNo = d.w_IPNo;
    att.LGrp = d.w_LGrp;
    att.Lay = d.w_Lay;
    att.Col = d.w_Col;
    att.Ltp = d.w_Ltp;
    att.Wid = d.w_Wid;
    att.Attr = d.w_Attr;
  }

  // The one add sequence of every entity: index entry, count and growth, attributes.
  // Returns the new record, zeroed but for att; valid until the array next grows.
  template <class T>
  static T& AddRecord(TJGdata& d, int yn, std::vector<T>& arr, int& count) {
    AppendIndex(d, yn, count);
    ++count;
    const std::size_t n = static_cast<std::size_t>(count);
    if (count % 1000 == 1 || arr.size() < n) GrowTo(arr, (n + 999) / 1000 * 1000);
    T& rec = arr[n - 1];
    StampAttributes(d, rec.att);
    return rec;
  }

  // How many records AddRecord appends to arr, holding count of them, before one that grows the
  // index or arr: the ones that fit in both lengths and begin no block of 1000 in either.
  template <class T>
  static std::size_t RoomInBlocks(const TJGdata& d, const std::vector<T>& arr, int count) {
    return std::min(RoomInBlock(d.EntNo.size(), d.EntN), RoomInBlock(arr.size(), count));
  }
  // The add sequence of n records at once: what n calls of AddRecord give with the working state
  // unchanged between them, the index entries, counts, lengths and room alike, fill(rec, k)
  // filling the k-th new record (from 0, in order) once it is stamped. The records that fit in
  // the arrays' lengths take their index entries, stamps and fill in one pass; where a block
  // begins, AddRecord grows the arrays. The records are zeroed but for att when filled.
  template <class T, class Fill>
  static void AddRecords(TJGdata& d, int yn, std::vector<T>& arr, int& count, std::size_t n,
                         const Fill& fill) {
    for (std::size_t k = 0; k < n;) {
      const std::size_t m = std::min(n - k, RoomInBlocks(d, arr, count));
      if (m == 0) {
        fill(AddRecord(d, yn, arr, count), k++);
        continue;
      }
      TJwwEntAttr att;
      StampAttributes(d, att);
      TJwwEntNo* entry = d.EntNo.data() + d.EntN;
      T* rec = arr.data() + count;
      // The count held apart from the records, which the compiler must otherwise read again
      // after every record written (a record's ints may be the count, for all it knows).
      const int first = count;
      for (std::size_t j = 0; j < m; ++j) {
        entry[j] = TJwwEntNo{yn, first + static_cast<int>(j)};
        rec[j].att = att;
        fill(rec[j], k + j);
      }
      d.EntN += static_cast<int>(m);
      count += static_cast<int>(m);
      k += m;
    }
  }
  // The records an array of length entries, holding count of them, takes before the next block
  // of 1000 begins: none when the next begins one or the array is no longer than its count.
  static std::size_t RoomInBlock(std::size_t length, int count) {
    if (count < 0 || length <= static_cast<std::size_t>(count)) return 0;
    const std::size_t inBlock = static_cast<std::size_t>(count) % 1000;
    return std::min(length - static_cast<std::size_t>(count), inBlock == 0 ? 0 : 1000 - inBlock);
  }
  // The text rule: key code, base point, text kind, sizes and colour from the text kind in force,
  // the four numbers, font and text, st moved into the record. t.att must already hold
  // GetCurAttr's values.
  static void FillText(TJGdata& d, TJwwEntText& t, int no, double x1, double y1, double x2,
                       double y2, std::u16string st);

  // ---- Reading (JwwRead.cpp) ----

  // Reads the lines of pieces in order into d, workers threads preparing the pieces ahead.
  static void LoadPieces(TJGdata& d, const platform::TextPieces& pieces, unsigned workers);
  // The same for the pieces of source; false when it failed (a read of the file failed), after
  // the lines of the pieces before.
  static bool LoadPieces(TJGdata& d, PieceSource& source, unsigned workers);

  // ---- The private operations and the working state ----
  static void ParseLine(TJGdata& d, std::u16string_view line) { d.ParseLine(line); }
  static int ColCode(TJGdata& d, int n) { return d.ColCode(n); }
  static int LtpCode(TJGdata& d, int n) { return d.LtpCode(n); }
  static int ColToRGB(TJGdata& d, int code) { return d.ColToRGB(code); }

  static bool& w_FlgLGrp(TJGdata& d) { return d.w_FlgLGrp; }
  static bool& w_FlgLay(TJGdata& d) { return d.w_FlgLay; }
  static bool& w_FlgCol(TJGdata& d) { return d.w_FlgCol; }
  static bool& w_FlgLtp(TJGdata& d) { return d.w_FlgLtp; }
  static bool& w_FlgWid(TJGdata& d) { return d.w_FlgWid; }
  static bool& w_FlgMjs(TJGdata& d) { return d.w_FlgMjs; }
  static bool& w_FlgMbs(TJGdata& d) { return d.w_FlgMbs; }
  static bool& w_FlgFont(TJGdata& d) { return d.w_FlgFont; }
  static bool& w_FlgPCol(TJGdata& d) { return d.w_FlgPCol; }
  static bool& w_FlgSCol(TJGdata& d) { return d.w_FlgSCol; }
  static bool& w_CrvFl(TJGdata& d) { return d.w_CrvFl; }
  static bool& w_DimFl(TJGdata& d) { return d.w_DimFl; }
  static int& w_IPNo(TJGdata& d) { return d.w_IPNo; }
  static int& w_LGrp(TJGdata& d) { return d.w_LGrp; }
  static int& w_Lay(TJGdata& d) { return d.w_Lay; }
  static int& w_Col(TJGdata& d) { return d.w_Col; }
  static int& w_Ltp(TJGdata& d) { return d.w_Ltp; }
  static int& w_Wid(TJGdata& d) { return d.w_Wid; }
  static int& w_Mjs(TJGdata& d) { return d.w_Mjs; }
  static int& w_MjsC(TJGdata& d) { return d.w_MjsC; }
  static int& w_Mbs(TJGdata& d) { return d.w_Mbs; }
  static int& w_Attr(TJGdata& d) { return d.w_Attr; }
  static int& w_CrvNo(TJGdata& d) { return d.w_CrvNo; }
  static int& w_PtCol(TJGdata& d) { return d.w_PtCol; }
  static int& w_SlCol(TJGdata& d) { return d.w_SlCol; }
  static double& w_MjsW(TJGdata& d) { return d.w_MjsW; }
  static double& w_MjsH(TJGdata& d) { return d.w_MjsH; }
  static double& w_MjsD(TJGdata& d) { return d.w_MjsD; }
  static std::u16string& w_Font(TJGdata& d) { return d.w_Font; }
};

}  // namespace JwwGaibu::detail

#endif  // TEMPFILE_JWWINTERNALS_H
