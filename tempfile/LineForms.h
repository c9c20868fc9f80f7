#ifndef TEMPFILE_LINEFORMS_H
#define TEMPFILE_LINEFORMS_H

// The table of the exchange file's line forms, in the order they are tried: the first form whose
// key test and token count fit a line decides what the line means. Internal to the library (the
// reader and the tests). Row numbers name the forms; a row with several keys ("z1" to "z5", the
// ten text keys) has one entry per key, told apart by its code.

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

#include "tempfile/LineReader.h"

namespace JwwGaibu::detail {

enum class KeyTest : unsigned char {
  Contains,    // t0 contains the key anywhere
  Is,          // t0 equals the key (case-sensitive)
  BeginsWith,  // t0 starts with the key
  Any,         // any t0
};

enum class CountTest : unsigned char { AtLeast, Exactly };

// The tokens first to end - 1 of a line, as far as the line has them.
struct TokenRange {
  int first = 0;
  int end = 0;
};

struct LineForm {
  int row;
  KeyTest test;
  std::u16string_view key;
  CountTest count;
  int n;     // the token count N the count test compares with
  int code;  // the bit of "z1" to "z5", the code of a text key; 0 elsewhere
  // The tokens that the handler reads as Double fields: the loading threads read these ahead and
  // no others. A token read that is not among them is read from its text all the same.
  TokenRange doubles;
  LineHandler read;  // what a line of the form does to the model

  constexpr bool CountFits(int tokens) const {
    return count == CountTest::Exactly ? tokens == n : tokens >= n;
  }
  // The tokens of a line of tokens tokens that are read ahead: doubles, as far as the line has
  // them (none when it ends before).
  constexpr TokenRange Ahead(int tokens) const {
    return TokenRange{doubles.first, std::max(doubles.first, std::min(doubles.end, tokens))};
  }
};

namespace forms {
using enum KeyTest;
using enum CountTest;
using R = LineReader;
// Each row: its number, the key test and key, the count test and N, the code, the tokens read as
// Double fields, the handler.
// clang-format off
inline constexpr std::array kLineForms = {
    // Header values.
    LineForm{1, Contains, u"file=", AtLeast, 1, 0, {0, 0}, &R::DrawingFile},
    LineForm{2, Is, u"hk", AtLeast, 2, 0, {1, 2}, &R::AxisAngle},
    LineForm{3, Is, u"hs", AtLeast, 17, 0, {1, 17}, &R::GroupScales},
    LineForm{4, Is, u"hzs", AtLeast, 3, 0, {1, 3}, &R::SheetSize},
    LineForm{5, Is, u"hcw", AtLeast, 11, 0, {1, 11}, &R::TextWidths},
    LineForm{6, Is, u"hch", AtLeast, 11, 0, {1, 11}, &R::TextHeights},
    LineForm{7, Is, u"hcd", AtLeast, 11, 0, {1, 11}, &R::TextSpacings},
    LineForm{8, Is, u"hcc", AtLeast, 11, 0, {0, 0}, &R::TextColours},
    LineForm{9, Is, u"bz", AtLeast, 1, 0, {0, 0}, &R::Zusun},
    LineForm{10, Is, u"hn", AtLeast, 5, 0, {1, 5}, &R::Area},
    LineForm{11, Is, u"hrgb", AtLeast, 9, 0, {0, 0}, &R::RgbValues},
    // Layer names, then the attribute lines (prefix keys: longer keys come first).
    LineForm{12, BeginsWith, u"lgn", AtLeast, 1, 0, {0, 0}, &R::GroupName},
    LineForm{13, BeginsWith, u"lyn", AtLeast, 1, 0, {0, 0}, &R::LayerName},
    LineForm{14, BeginsWith, u"lg", AtLeast, 1, 0, {0, 0}, &R::Group},
    LineForm{15, BeginsWith, u"ly", AtLeast, 1, 0, {0, 0}, &R::Layer},
    LineForm{16, BeginsWith, u"lc", AtLeast, 1, 0, {0, 0}, &R::Colour},
    LineForm{17, BeginsWith, u"lt", AtLeast, 1, 0, {0, 0}, &R::LineType},
    LineForm{18, BeginsWith, u"lw", AtLeast, 1, 0, {0, 0}, &R::Width},
    LineForm{19, BeginsWith, u"cn$", AtLeast, 1, 0, {0, 0}, &R::Font},
    LineForm{20, BeginsWith, u"cn", AtLeast, 1, 0, {1, 4}, &R::TextKind},
    LineForm{21, BeginsWith, u"cc", AtLeast, 1, 0, {0, 0}, &R::BasePoint},
    LineForm{22, Is, u"z1", AtLeast, 1, 1, {0, 0}, &R::AttributeBit},
    LineForm{22, Is, u"z2", AtLeast, 1, 2, {0, 0}, &R::AttributeBit},
    LineForm{22, Is, u"z3", AtLeast, 1, 4, {0, 0}, &R::AttributeBit},
    LineForm{22, Is, u"z4", AtLeast, 1, 8, {0, 0}, &R::AttributeBit},
    LineForm{22, Is, u"z5", AtLeast, 1, 16, {0, 0}, &R::AttributeBit},
    LineForm{23, BeginsWith, u"pn", AtLeast, 1, 0, {0, 0}, &R::PointColour},
    // Polyline and dimension states, indicated points.
    LineForm{24, Is, u"pl", AtLeast, 1, 0, {0, 0}, &R::PolylineStart},
    LineForm{25, Is, u"msg", AtLeast, 1, 0, {0, 0}, &R::DimensionStart},
    LineForm{26, Is, u"#", AtLeast, 1, 0, {0, 0}, &R::StateEnd},
    LineForm{27, BeginsWith, u"hp", AtLeast, 3, 0, {1, 3}, &R::IndicatedPoint},
    LineForm{28, BeginsWith, u"hhp", AtLeast, 1, 0, {0, 0}, &R::PickingPoint},
    // Entities.
    LineForm{29, Is, u"ci", Exactly, 4, 0, {1, 4}, &R::Circle},
    LineForm{30, Is, u"ci", AtLeast, 8, 0, {1, 8}, &R::Arc},
    LineForm{31, Is, u"ch", AtLeast, 6, 0, {1, 5}, &R::Text},
    LineForm{31, Is, u"cv", AtLeast, 6, 1, {1, 5}, &R::Text},
    LineForm{31, Is, u"cs", AtLeast, 6, 2, {1, 5}, &R::Text},
    LineForm{31, Is, u"cr", AtLeast, 6, 3, {1, 5}, &R::Text},
    LineForm{31, Is, u"co", AtLeast, 6, 4, {1, 5}, &R::Text},
    LineForm{31, Is, u"cp", AtLeast, 6, 5, {1, 5}, &R::Text},
    LineForm{31, Is, u"ct", AtLeast, 6, 6, {1, 5}, &R::Text},
    LineForm{31, Is, u"ck", AtLeast, 6, 7, {1, 5}, &R::Text},
    LineForm{31, Is, u"cz", AtLeast, 6, 8, {1, 5}, &R::Text},
    LineForm{31, Is, u"c2", AtLeast, 6, 9, {1, 5}, &R::Text},
    LineForm{32, Is, u"pt", Exactly, 3, 0, {1, 3}, &R::Point},
    LineForm{33, Is, u"pt", AtLeast, 6, 0, {1, 5}, &R::Mark},
    LineForm{34, Is, u"BL", AtLeast, 4, 0, {1, 3}, &R::Block},
    LineForm{35, Is, u"sl", Exactly, 5, 0, {1, 5}, &R::Solid2Points},
    LineForm{36, Is, u"sl", Exactly, 7, 0, {1, 7}, &R::Solid3Points},
    LineForm{37, Is, u"sl", AtLeast, 9, 0, {1, 9}, &R::Solid4Points},
    LineForm{38, Is, u"sc", AtLeast, 9, 0, {1, 8}, &R::SolidC},
    LineForm{39, Is, u"se", AtLeast, 9, 0, {1, 8}, &R::SolidE},
    LineForm{40, Is, u"so", AtLeast, 9, 0, {1, 9}, &R::SolidO},
    LineForm{41, Is, u"sg", AtLeast, 9, 0, {1, 9}, &R::SolidG},
    LineForm{42, Any, u"", Exactly, 4, 0, {0, 4}, &R::Line},
};
// clang-format on
}  // namespace forms
using forms::kLineForms;

// The form of a line of four plain numbers, which the reader takes without the tokenizer.
inline constexpr const LineForm& kFourNumbersForm = kLineForms.back();

// The token of a line of form f whose text its record keeps as a string of its own (a text, a
// block's name), which may be built ahead of the record; -1 for a form that keeps none.
constexpr int KeptToken(const LineForm& f) {
  if (f.read == &LineReader::Text) return LineReader::kTextToken;
  if (f.read == &LineReader::Block) return LineReader::kBlockNameToken;
  return -1;
}

// The first form that a line with first token t0 and token count n fits; nullptr when none does.
const LineForm* FindLineForm(std::u16string_view t0, int n);

}  // namespace JwwGaibu::detail

#endif  // TEMPFILE_LINEFORMS_H
