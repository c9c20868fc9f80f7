#ifndef TESTS_UNIT_JWWTESTACCESS_H
#define TESTS_UNIT_JWWTESTACCESS_H

// Unit tests' view of TJGdata's private working state and private operations.

#include <cstddef>
#include <string>
#include <string_view>

#include "TJGdata/JwwGaibu.h"
#include "platform/TextFile.h"

namespace JwwGaibu {

struct TJGdataTestAccess {
  static bool& w_FlgLGrp(TJGdata& g) { return g.w_FlgLGrp; }
  static bool& w_FlgLay(TJGdata& g) { return g.w_FlgLay; }
  static bool& w_FlgCol(TJGdata& g) { return g.w_FlgCol; }
  static bool& w_FlgLtp(TJGdata& g) { return g.w_FlgLtp; }
  static bool& w_FlgWid(TJGdata& g) { return g.w_FlgWid; }
  static bool& w_FlgMjs(TJGdata& g) { return g.w_FlgMjs; }
  static bool& w_FlgMbs(TJGdata& g) { return g.w_FlgMbs; }
  static bool& w_FlgFont(TJGdata& g) { return g.w_FlgFont; }
  static bool& w_FlgPCol(TJGdata& g) { return g.w_FlgPCol; }
  static bool& w_FlgSCol(TJGdata& g) { return g.w_FlgSCol; }
  static bool& w_CrvFl(TJGdata& g) { return g.w_CrvFl; }
  static bool& w_DimFl(TJGdata& g) { return g.w_DimFl; }
  static int& w_IPNo(TJGdata& g) { return g.w_IPNo; }
  static int& w_LGrp(TJGdata& g) { return g.w_LGrp; }
  static int& w_Lay(TJGdata& g) { return g.w_Lay; }
  static int& w_Col(TJGdata& g) { return g.w_Col; }
  static int& w_Ltp(TJGdata& g) { return g.w_Ltp; }
  static int& w_Wid(TJGdata& g) { return g.w_Wid; }
  static int& w_Mjs(TJGdata& g) { return g.w_Mjs; }
  static int& w_MjsC(TJGdata& g) { return g.w_MjsC; }
  static int& w_Mbs(TJGdata& g) { return g.w_Mbs; }
  static int& w_Attr(TJGdata& g) { return g.w_Attr; }
  static int& w_CrvNo(TJGdata& g) { return g.w_CrvNo; }
  static int& w_PtCol(TJGdata& g) { return g.w_PtCol; }
  static int& w_SlCol(TJGdata& g) { return g.w_SlCol; }
  static double& w_MjsW(TJGdata& g) { return g.w_MjsW; }
  static double& w_MjsH(TJGdata& g) { return g.w_MjsH; }
  static double& w_MjsD(TJGdata& g) { return g.w_MjsD; }
  static std::u16string& w_Font(TJGdata& g) { return g.w_Font; }
  static void ParseLine(TJGdata& g, std::u16string_view line) { g.ParseLine(line); }
  // Loads a file's bytes as OpenTempFile does, in pieces of pieceBytes with workers threads.
  static void LoadBytes(TJGdata& g, std::string_view bytes, std::size_t pieceBytes,
                        unsigned workers) {
    const platform::TextPieces pieces(bytes, pieceBytes);
    g.MojiCode = pieces.encoding() == platform::TextEncoding::Utf8;
    g.LoadPieces(pieces, workers);
  }
  // Loads a file's bytes the plainest way, as the reference for the others: the whole text
  // decoded at once, then each line read in turn.
  static void LoadLineByLine(TJGdata& g, std::string_view bytes) {
    const platform::LoadedText loaded = platform::DecodeText(bytes);
    g.MojiCode = loaded.encoding == platform::TextEncoding::Utf8;
    platform::ForEachLine(loaded.text, [&](std::u16string_view line) { g.ParseLine(line); });
  }
  static int ColCode(TJGdata& g, int n) { return g.ColCode(n); }
  static int LtpCode(TJGdata& g, int n) { return g.LtpCode(n); }
  static int ColToRGB(TJGdata& g, int code) { return g.ColToRGB(code); }
};

}  // namespace JwwGaibu

#endif  // TESTS_UNIT_JWWTESTACCESS_H
