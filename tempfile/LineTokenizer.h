#ifndef TEMPFILE_LINETOKENIZER_H
#define TEMPFILE_LINETOKENIZER_H

// The tokenizer of the exchange file's lines. Internal to the library (the reader and the tests).
// One tokenizer is reused for line after line: it keeps its token table and its scratch buffer,
// so cutting a line allocates nothing once the buffer has grown to the longest line seen.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace JwwGaibu::detail {

// The token table's size: a line with more tokens keeps its first kMaxTokens.
inline constexpr int kMaxTokens = 400;

class LineTokenizer {
 public:
  LineTokenizer() = default;
  LineTokenizer(const LineTokenizer&) = delete;
  LineTokenizer& operator=(const LineTokenizer&) = delete;

  // Cuts line into tokens and returns their count N (at most kMaxTokens). Returns 0 for a line
  // that is to be ignored: an empty line, or one whose only token is empty.
  int Tokenize(std::u16string_view line);

  // The same for a line of ASCII bytes widened: bytes holds line's code units as bytes, one for
  // each, and readable bytes from there may be read (those beyond the line are not looked at).
  // The tokens are the same views of line as Tokenize gives; a short line is cut from the masks
  // of its bytes, unless a quote falls inside a token that the line goes on after.
  int TokenizeAscii(std::u16string_view line, const char* bytes, std::size_t readable);

  // The same, character by character: the general way, which takes every line (Tokenize cuts a
  // short line without a dropped katakana from masks, with the same views).
  int TokenizeByCharacters(std::u16string_view line);

  // The count of the last Tokenize.
  int Count() const { return count_; }

  // The tokens of the last line, Count() of them.
  const std::u16string_view* Tokens() const { return tokens_.data(); }

  // Token i of the last line; empty for i outside 0 to N - 1. The view points into that line or
  // into this tokenizer's scratch buffer: valid while the line is unchanged and until the next
  // Tokenize.
  std::u16string_view Token(int i) const {
    return (i >= 0 && i < count_) ? tokens_[static_cast<std::size_t>(i)] : std::u16string_view();
  }

 private:
  // Cuts line, at most 64 code units without a dropped katakana, from the masks of its
  // separators and of the characters that turn splitting off (bit i for unit i), as Tokenize
  // does: the count, or -1 for a line that the masks do not cut (a quote inside a token that the
  // line goes on after).
  int CutFromMasks(std::u16string_view line, std::uint64_t separators, std::uint64_t specials);

  std::array<std::u16string_view, kMaxTokens> tokens_{};
  int count_ = 0;
  // Holds the tokens that are not a contiguous part of the line (a character was dropped inside
  // them). Reserved to the line's length before the first such token, so it never reallocates
  // while views into it are live.
  std::u16string scratch_;
};

// The most numbers the loading threads read ahead of a tokenized line: those of the tokens that
// its form reads as Double fields, all among its first kNumbersAhead tokens.
inline constexpr int kNumbersAhead = 17;

// Where one token of a line prepared ahead lies: in the text of its piece, or in the piece's
// buffer of the tokens that are no contiguous part of their line.
// Its length and where it lies are one word (the length in the low 31 bits, the top bit set for
// a token in the buffer), written at once.
struct TokenPlace {
  static constexpr std::uint32_t kInScratch = std::uint32_t{1} << 31;

  constexpr TokenPlace() = default;
  constexpr TokenPlace(std::uint32_t at, std::uint32_t length, std::uint32_t inScratch)
      : start(at), lengthAndBuffer((length & ~kInScratch) | (inScratch != 0 ? kInScratch : 0)) {}

  constexpr std::uint32_t Length() const { return lengthAndBuffer & ~kInScratch; }
  constexpr bool InScratch() const { return (lengthAndBuffer & kInScratch) != 0; }

  std::uint32_t start = 0;
  std::uint32_t lengthAndBuffer = 0;
};

// The tokens of one line as the reader takes them in: their views, or the places of a line
// prepared ahead (each resolved only when asked for: most forms look at a few of their tokens),
// and, where they were read ahead, their numbers.
struct LineTokens {
  const std::u16string_view* tokens = nullptr;  // count views, or nullptr when places are given
  int count = 0;
  // numbers[k - numbersFrom] is TextToFloat(Token(k)) for k from numbersFrom up to the smallest
  // of numbersEnd, count and kNumbersAhead; nullptr when none were read ahead.
  const double* numbers = nullptr;
  // When tokens is nullptr: count places, in text or in scratch.
  const TokenPlace* places = nullptr;
  const char16_t* text = nullptr;
  const char16_t* scratch = nullptr;
  // The token keptToken already built as a string of its own (a text, a block's name), for the
  // handler to take; nullptr when none was (the line was not prepared ahead, or not by a worker).
  std::u16string* kept = nullptr;
  int keptToken = -1;
  int numbersFrom = 0;
  int numbersEnd = kNumbersAhead;
  // The Number calls for a token of the line that was not read ahead, each read from its text.
  mutable int numbersReadLate = 0;

  std::u16string_view Token(int k) const {
    if (k < 0 || k >= count) return std::u16string_view();
    if (tokens != nullptr) return tokens[k];
    const TokenPlace place = places[k];
    return std::u16string_view((place.InScratch() ? scratch : text) + place.start, place.Length());
  }
  // Token k as a string of its own, for a record to keep: the one built ahead, moved out (so
  // asked for once), or else a copy of the token.
  std::u16string String(int k) const {
    if (kept != nullptr && k == keptToken) return std::move(*kept);
    return std::u16string(Token(k));
  }
  // The token as a Double field reads it: TextToFloat, 0 for a missing token. The numbers read
  // ahead are taken here, in the caller; the others are read from the token's text.
  double Number(int k) const {
    if (numbers != nullptr && k >= numbersFrom && k < numbersEnd && k < count &&
        k < kNumbersAhead) {
      return numbers[k - numbersFrom];
    }
    return ReadNumber(k);
  }

 private:
  double ReadNumber(int k) const;
};

}  // namespace JwwGaibu::detail

#endif  // TEMPFILE_LINETOKENIZER_H
