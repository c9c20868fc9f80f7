#include "tempfile/LineTokenizer.h"

#include "common/MyFunc.h"

namespace JwwGaibu::detail {

namespace {

// Half-width katakana are narrow characters above U+F8F1: the host's reader drops them from
// every token.
constexpr bool IsDroppedKana(char16_t c) {
  return c >= 0xFF61 && c <= 0xFF9F;
}

// Whether c, met while splitting, needs more than being appended to the current token: the two
// separators, the two characters that turn splitting off, and the dropped katakana.
constexpr bool IsSpecialWhileSplitting(char16_t c) {
  if (c < 0x80) return c == u' ' || c == u'\t' || c == u'"' || c == u'=';
  return IsDroppedKana(c);
}

}  // namespace

int LineTokenizer::Tokenize(std::u16string_view line) {
  count_ = 0;
  scratch_.clear();
  const std::size_t n = line.size();
  if (n == 0) return 0;
  const char16_t* p = line.data();

  int index = 0;
  // The current token: either the run line[start, end) or, once a dropped character has broken
  // the run, scratch_ from scratchStart on.
  bool empty = true;
  bool inScratch = false;
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t scratchStart = 0;

  // Appends the characters line[from, to) to the current token.
  const auto append = [&](std::size_t from, std::size_t to) {
    if (empty) {
      empty = false;
      inScratch = false;
      start = from;
      end = to;
    } else if (inScratch) {
      scratch_.append(p + from, to - from);
    } else if (from == end) {
      end = to;
    } else {
      // First gap in this token: move it to the scratch buffer. Reserving the whole line's length
      // once per line keeps every earlier scratch token's view valid.
      if (scratch_.capacity() < n) scratch_.reserve(n);
      scratchStart = scratch_.size();
      scratch_.append(p + start, end - start);
      scratch_.append(p + from, to - from);
      inScratch = true;
    }
  };
  const auto current = [&]() -> std::u16string_view {
    if (empty) return {};
    if (inScratch) {
      return std::u16string_view(scratch_.data() + scratchStart, scratch_.size() - scratchStart);
    }
    return std::u16string_view(p + start, end - start);
  };

  // While splitting: runs of ordinary characters are appended whole; the special ones are taken
  // one at a time.
  std::size_t i = 0;
  bool splitting = true;
  while (i < n && splitting) {
    const char16_t c = p[i];
    if (!IsSpecialWhileSplitting(c)) {
      std::size_t j = i + 1;
      while (j < n && !IsSpecialWhileSplitting(p[j])) ++j;
      append(i, j);
      i = j;
      continue;
    }
    if (c == u' ' || c == u'\t') {
      // A separator ends a non-empty token; runs of separators count as one.
      if (!empty) {
        tokens_[static_cast<std::size_t>(index)] = current();
        empty = true;
        if (index + 1 >= kMaxTokens) {
          // No room for more: the line keeps its first kMaxTokens tokens.
          count_ = kMaxTokens;
          return count_;
        }
        ++index;
      }
    } else if (c == u'"') {
      splitting = false;  // dropped; the rest of the line joins this token
    } else if (c == u'=') {
      append(i, i + 1);  // kept; the rest of the line joins this token
      splitting = false;
    }
    // A dropped katakana needs nothing.
    ++i;
  }

  // Splitting off: everything but the half-width katakana joins the current token, TABs, blanks
  // and quotes included. Code units of a surrogate pair are outside the narrow sets and so are
  // both kept.
  while (i < n) {
    std::size_t j = i;
    while (j < n && !IsDroppedKana(p[j])) ++j;
    if (j > i) append(i, j);
    i = j + 1;
  }

  tokens_[static_cast<std::size_t>(index)] = current();
  count_ = index + 1;
  if (count_ == 1 && empty) count_ = 0;
  return count_;
}

double LineTokens::Number(int k) const {
  if (numbers != nullptr && k >= 0 && k < count && k < kNumbersAhead) return numbers[k];
  return MyFunc::TextToFloat(Token(k));
}

}  // namespace JwwGaibu::detail
