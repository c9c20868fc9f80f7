#include "tempfile/LineTokenizer.h"

namespace JwwGaibu::detail {

namespace {

// Half-width katakana are narrow characters above U+F8F1: the host's reader drops them from
// every token.
constexpr bool IsDroppedKana(char16_t c) {
  return c >= 0xFF61 && c <= 0xFF9F;
}

}  // namespace

int LineTokenizer::Tokenize(std::u16string_view line) {
  count_ = 0;
  scratch_.clear();
  const std::size_t n = line.size();
  if (n == 0) return 0;
  const char16_t* p = line.data();

  int index = 0;
  bool splitting = true;
  // The current token: either the run line[start, end) or, once a dropped character has broken
  // the run, scratch_ from scratchStart on.
  bool empty = true;
  bool inScratch = false;
  std::size_t start = 0;
  std::size_t end = 0;
  std::size_t scratchStart = 0;

  const auto append = [&](std::size_t i) {
    if (empty) {
      empty = false;
      inScratch = false;
      start = i;
      end = i + 1;
    } else if (inScratch) {
      scratch_.push_back(p[i]);
    } else if (i == end) {
      ++end;
    } else {
      // First gap in this token: move it to the scratch buffer. Reserving the whole line's length
      // once per line keeps every earlier scratch token's view valid.
      if (scratch_.capacity() < n) scratch_.reserve(n);
      scratchStart = scratch_.size();
      scratch_.append(p + start, end - start);
      scratch_.push_back(p[i]);
      inScratch = true;
    }
  };
  const auto current = [&]() -> std::u16string_view {
    if (empty) return {};
    if (inScratch)
      return std::u16string_view(scratch_.data() + scratchStart, scratch_.size() - scratchStart);
    return std::u16string_view(p + start, end - start);
  };

  for (std::size_t i = 0; i < n; ++i) {
    const char16_t c = p[i];
    if (splitting) {
      if (c == u' ' || c == u'\t') {
        // A separator ends a non-empty token; runs of separators count as one.
        if (empty) continue;
        tokens_[static_cast<std::size_t>(index)] = current();
        empty = true;
        if (index + 1 >= kMaxTokens) {
          // No room for more: the line keeps its first kMaxTokens tokens.
          count_ = kMaxTokens;
          return count_;
        }
        ++index;
        continue;
      }
      if (c == u'"') {
        splitting = false;  // dropped; the rest of the line joins this token
        continue;
      }
      if (c == u'=') {
        splitting = false;  // kept; the rest of the line joins this token
        append(i);
        continue;
      }
    }
    // Everything else is kept but the half-width katakana, with or without splitting. Code units
    // of a surrogate pair are outside the narrow sets and so are both kept.
    if (!IsDroppedKana(c)) append(i);
  }

  tokens_[static_cast<std::size_t>(index)] = current();
  count_ = index + 1;
  if (count_ == 1 && empty) count_ = 0;
  return count_;
}

}  // namespace JwwGaibu::detail
