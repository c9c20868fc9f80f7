#include "tempfile/LineTokenizer.h"

#include <cstddef>
#include <string>
#include <string_view>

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

// The token being cut: the run line[start, end) or, once a dropped character has broken the run,
// the scratch buffer from scratchStart on.
class TokenUnderway {
 public:
  TokenUnderway(const char16_t* line, std::size_t n, std::u16string& scratch)
      : p_(line), n_(n), scratch_(scratch) {}

  bool Empty() const { return empty_; }

  // Appends the characters line[from, to).
  void Append(std::size_t from, std::size_t to) {
    if (empty_) {
      empty_ = false;
      inScratch_ = false;
      start_ = from;
      end_ = to;
    } else if (inScratch_) {
      scratch_.append(p_ + from, to - from);
    } else if (from == end_) {
      end_ = to;
    } else {
      // First gap in this token: move it to the scratch buffer. Reserving the whole line's length
      // once per line keeps every earlier scratch token's view valid.
      if (scratch_.capacity() < n_) scratch_.reserve(n_);
      scratchStart_ = scratch_.size();
      scratch_.append(p_ + start_, end_ - start_);
      scratch_.append(p_ + from, to - from);
      inScratch_ = true;
    }
  }

  // The token as it stands; empty when nothing was appended.
  std::u16string_view Current() const {
    if (empty_) return {};
    if (inScratch_) {
      return std::u16string_view(scratch_.data() + scratchStart_, scratch_.size() - scratchStart_);
    }
    return std::u16string_view(p_ + start_, end_ - start_);
  }

  // The token as it stands; the next one starts empty.
  std::u16string_view Take() {
    const std::u16string_view t = Current();
    empty_ = true;
    return t;
  }

 private:
  const char16_t* p_;
  std::size_t n_;
  std::u16string& scratch_;
  bool empty_ = true;
  bool inScratch_ = false;
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  std::size_t scratchStart_ = 0;
};

}  // namespace

int LineTokenizer::Tokenize(std::u16string_view line) {
  count_ = 0;
  scratch_.clear();
  const std::size_t n = line.size();
  if (n == 0) return 0;
  const char16_t* p = line.data();
  TokenUnderway token(p, n, scratch_);
  int index = 0;

  // While splitting: runs of ordinary characters are appended whole; the special ones are taken
  // one at a time.
  std::size_t i = 0;
  bool splitting = true;
  while (i < n && splitting) {
    const char16_t c = p[i];
    if (!IsSpecialWhileSplitting(c)) {
      std::size_t j = i + 1;
      while (j < n && !IsSpecialWhileSplitting(p[j])) ++j;
      token.Append(i, j);
      i = j;
      continue;
    }
    if (c == u' ' || c == u'\t') {
      // A separator ends a non-empty token; runs of separators count as one.
      if (!token.Empty()) {
        tokens_[static_cast<std::size_t>(index)] = token.Take();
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
      token.Append(i, i + 1);  // kept; the rest of the line joins this token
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
    if (j > i) token.Append(i, j);
    i = j + 1;
  }

  const bool empty = token.Empty();
  tokens_[static_cast<std::size_t>(index)] = token.Current();
  count_ = index + 1;
  if (count_ == 1 && empty) count_ = 0;
  return count_;
}

double LineTokens::ReadNumber(int k) const {
  return MyFunc::TextToFloat(Token(k));
}

}  // namespace JwwGaibu::detail
