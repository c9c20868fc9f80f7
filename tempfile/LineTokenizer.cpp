#include "tempfile/LineTokenizer.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "common/MyFunc.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace JwwGaibu::detail {

namespace {

// The most code units of a line cut from masks: one bit each in a word.
constexpr std::size_t kWindow = 64;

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
#if defined(__SSE2__)
  // A short line is cut from the masks of its code units, copied to a window of their own (the
  // line may end where its text does): the separators, the characters that turn splitting off and
  // the dropped katakana, which only the general way below takes.
  const std::size_t n = line.size();
  if (n > 0 && n <= kWindow) {
    alignas(16) char16_t units[kWindow] = {};
    std::memcpy(units, line.data(), n * sizeof(char16_t));
    std::uint64_t separators = 0;
    std::uint64_t specials = 0;
    std::uint64_t dropped = 0;
    for (std::size_t k = 0; k < kWindow / 16; ++k) {
      const __m128i a = _mm_load_si128(reinterpret_cast<const __m128i*>(units + 16 * k));
      const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(units + 16 * k + 8));
      // Each unit's test as one bit, sixteen units at a time.
      const auto bits = [&](auto test) {
        const int mask = _mm_movemask_epi8(_mm_packs_epi16(test(a), test(b)));
        return static_cast<std::uint64_t>(static_cast<unsigned>(mask)) << (16 * k);
      };
      const auto is = [](__m128i c, char16_t x) {
        return _mm_cmpeq_epi16(c, _mm_set1_epi16(static_cast<short>(x)));
      };
      separators |= bits([&](__m128i c) { return _mm_or_si128(is(c, u' '), is(c, u'\t')); });
      specials |= bits([&](__m128i c) { return _mm_or_si128(is(c, u'"'), is(c, u'=')); });
      // U+FF61 to U+FF9F: -159 to -97 as signed 16-bit values.
      dropped |= bits([](__m128i c) {
        return _mm_and_si128(_mm_cmpgt_epi16(c, _mm_set1_epi16(-160)),
                             _mm_cmplt_epi16(c, _mm_set1_epi16(-96)));
      });
    }
    const std::uint64_t inLine = n == kWindow ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
    if ((dropped & inLine) == 0) {
      const int count = CutFromMasks(line, separators, specials);
      if (count >= 0) return count;
    }
  }
#endif
  return TokenizeByCharacters(line);
}

int LineTokenizer::TokenizeByCharacters(std::u16string_view line) {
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

#if defined(__SSE2__)
int LineTokenizer::CutFromMasks(std::u16string_view line, std::uint64_t separators,
                                std::uint64_t specials) {
  const std::size_t n = line.size();
  const std::uint64_t inLine = n == kWindow ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
  // Splitting ends at the first quote or equals sign: the tokens before it are the runs before it.
  const std::uint64_t special = specials & inLine;
  const auto end = special != 0 ? static_cast<std::size_t>(std::countr_zero(special)) : n;
  const std::uint64_t split = end == kWindow ? inLine : (std::uint64_t{1} << end) - 1;
  const std::uint64_t runs = ~separators & split;
  const char16_t* const p = line.data();
  // The token that the quote or the equals sign meets: the last run, when it reaches up to it.
  const bool underway = end > 0 && ((runs >> (end - 1)) & 1) != 0;
  // A quote inside a token with more after it joins two parts of the line: the general way moves
  // it to the buffer.
  if (special != 0 && underway && p[end] == u'"' && end + 1 < n) return -1;
  count_ = 0;
  scratch_.clear();
  std::uint64_t starts = runs & ~(runs << 1);  // the first character of each run
  std::uint64_t lasts = runs & ~(runs >> 1);   // and its last
  while (starts != 0) {
    const auto first = static_cast<std::size_t>(std::countr_zero(starts));
    const auto last = static_cast<std::size_t>(std::countr_zero(lasts));
    tokens_[static_cast<std::size_t>(count_++)] = std::u16string_view(p + first, last + 1 - first);
    starts &= starts - 1;
    lasts &= lasts - 1;
  }
  if (special == 0) {
    if (((separators >> (n - 1)) & 1) != 0 && count_ > 0) {
      tokens_[static_cast<std::size_t>(count_++)] = std::u16string_view();
    }
    return count_;
  }
  // The rest of the line joins the token underway or a new one: an equals sign kept, a quote
  // dropped; nothing after a quote leaves an empty last token, and a line of nothing else is
  // ignored.
  if (p[end] == u'=') {
    if (underway) {
      std::u16string_view& t = tokens_[static_cast<std::size_t>(count_ - 1)];
      t = std::u16string_view(t.data(), static_cast<std::size_t>(p + n - t.data()));
    } else {
      tokens_[static_cast<std::size_t>(count_++)] = std::u16string_view(p + end, n - end);
    }
  } else if (!underway) {
    tokens_[static_cast<std::size_t>(count_++)] =
        end + 1 < n ? std::u16string_view(p + end + 1, n - end - 1) : std::u16string_view();
    if (count_ == 1 && end + 1 == n) count_ = 0;
  }
  return count_;
}
#endif

int LineTokenizer::TokenizeAscii(std::u16string_view line, const char* bytes,
                                 std::size_t readable) {
#if defined(__SSE2__)
  // The masks of the 64 bytes from the line's start: its blanks and TABs, and the characters that
  // turn splitting off. The line up to the first of the latter is its runs of other characters,
  // each a token; a line without one has an empty last token after a separator at its very end,
  // and the rest of any other joins its last token (as Tokenize cuts it).
  const std::size_t n = line.size();
  if (n == 0 || n > kWindow || readable < kWindow) return Tokenize(line);
  std::uint64_t separators = 0;
  std::uint64_t specials = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
    const auto bits = [](__m128i x) {
      return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(x)));
    };
    separators |= bits(_mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8(' ')),
                                    _mm_cmpeq_epi8(c, _mm_set1_epi8('\t'))))
                  << (16 * k);
    specials |= bits(_mm_or_si128(_mm_cmpeq_epi8(c, _mm_set1_epi8('"')),
                                  _mm_cmpeq_epi8(c, _mm_set1_epi8('='))))
                << (16 * k);
  }
  const int count = CutFromMasks(line, separators, specials);
  return count >= 0 ? count : TokenizeByCharacters(line);
#else
  static_cast<void>(bytes);
  static_cast<void>(readable);
  return Tokenize(line);
#endif
}

double LineTokens::ReadNumber(int k) const {
  if (k >= 0 && k < count) ++numbersReadLate;
  return MyFunc::TextToFloat(Token(k));
}

}  // namespace JwwGaibu::detail
