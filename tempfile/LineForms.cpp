#include "tempfile/LineForms.h"

#include <array>
#include <cstdint>

#include "tempfile/LineTokenizer.h"

namespace JwwGaibu::detail {

namespace {

// The search keeps the table's order but looks only at the forms that can fit: the "contains"
// form first (it is the table's first row), then the keyed forms whose key starts with t0's first
// two characters, in table order, then the form for any t0 (the table's last row). A line of four
// numbers, the commonest line by far, thus costs one short search for "file=" and one count test.
constexpr bool FirstAndLastAreSpecial() {
  for (std::size_t i = 0; i < kLineForms.size(); ++i) {
    const KeyTest t = kLineForms[i].test;
    if ((t == KeyTest::Contains) != (i == 0)) return false;
    if ((t == KeyTest::Any) != (i + 1 == kLineForms.size())) return false;
  }
  return true;
}
static_assert(FirstAndLastAreSpecial());

constexpr bool RowsInOrderWithHandlersAndAsciiKeys() {
  for (std::size_t i = 0; i < kLineForms.size(); ++i) {
    const LineForm& f = kLineForms[i];
    if (i > 0 && f.row < kLineForms[i - 1].row) return false;
    if (f.read == nullptr) return false;
    if (f.test == KeyTest::Is || f.test == KeyTest::BeginsWith) {
      if (f.key.empty()) return false;
      for (const char16_t c : f.key) {
        if (c >= 0x80) return false;
      }
    }
  }
  return true;
}
static_assert(RowsInOrderWithHandlersAndAsciiKeys());

// A line of a form that keeps a token always has it.
constexpr bool KeptTokensWithinEveryLine() {
  for (const LineForm& f : kLineForms) {
    const int kept = KeptToken(f);
    if (kept >= 0 && !(f.count == CountTest::AtLeast && kept < f.n)) return false;
  }
  return true;
}
static_assert(KeptTokensWithinEveryLine());

// The numbers read ahead of a line lie among its first kNumbersAhead tokens, within its count.
constexpr bool NumbersAheadWithinTheLines() {
  for (const LineForm& f : kLineForms) {
    const TokenRange r = f.doubles;
    if (r.first < 0 || r.first > r.end || r.end > kNumbersAhead) return false;
  }
  return true;
}
static_assert(NumbersAheadWithinTheLines());

// A keyed form's key, at most four code units, packed into a word 16 bits a unit (the first in
// the lowest bits), as the first units of t0 are: one comparison of words tests a key.
constexpr std::size_t kPackedUnits = 4;

constexpr bool KeysFitAWord() {
  for (const LineForm& f : kLineForms) {
    if (f.test != KeyTest::Is && f.test != KeyTest::BeginsWith) continue;
    if (f.key.size() > kPackedUnits) return false;
  }
  return true;
}
static_assert(KeysFitAWord());

constexpr std::uint64_t Packed(std::u16string_view t) {
  std::uint64_t w = 0;
  for (std::size_t i = 0; i < t.size() && i < kPackedUnits; ++i) {
    w |= std::uint64_t{t[i]} << (16 * i);
  }
  return w;
}

// A keyed form as the search tests it, without looking at the table: t0 fits when its first
// units, masked to the key's length, are the key's and it is no more than longer units longer than
// the key (none for Is, any for BeginsWith), and the line fits when its token count is no more
// than more above least (Exactly: none; AtLeast: any).
struct Candidate {
  std::uint64_t key = 0;
  std::uint64_t mask = 0;
  std::size_t length = 0;
  std::size_t longer = 0;
  std::uint32_t least = 0;
  std::uint32_t more = 0;
  std::uint8_t form = 0;  // its index in kLineForms
};

// The keyed forms grouped by the first two units of their key (a key of one unit, which t0 must
// equal, by that unit and 0), each group in table order: a first token looks only at the forms
// that start as it does, a handful at most.
constexpr std::size_t kGroups = 128 * 128;

constexpr std::size_t GroupOf(char16_t first, char16_t second) {
  return std::size_t{first} * 128 + second;
}

constexpr bool KeysOfOneUnitAreExact() {
  for (const LineForm& f : kLineForms) {
    if (f.test == KeyTest::BeginsWith && f.key.size() < 2) return false;
  }
  return true;
}
static_assert(KeysOfOneUnitAreExact());

struct Groups {
  std::array<Candidate, kLineForms.size()> candidates{};
  std::array<std::uint8_t, kGroups + 1> start{};  // group g is candidates[start[g], start[g + 1])
};

constexpr Groups MakeGroups() {
  Groups b{};
  // The size of each group, then where each starts, then the forms in table order.
  std::array<std::uint8_t, kGroups + 1> filled{};
  const auto group = [](const LineForm& f) {
    return GroupOf(f.key[0], f.key.size() > 1 ? f.key[1] : char16_t{0});
  };
  const auto keyed = [](const LineForm& f) {
    return f.test == KeyTest::Is || f.test == KeyTest::BeginsWith;
  };
  for (const LineForm& f : kLineForms) {
    if (keyed(f)) ++b.start[group(f) + 1];
  }
  for (std::size_t g = 0; g < kGroups; ++g) {
    b.start[g + 1] = static_cast<std::uint8_t>(b.start[g + 1] + b.start[g]);
    filled[g] = b.start[g];
  }
  for (std::size_t i = 0; i < kLineForms.size(); ++i) {
    const LineForm& f = kLineForms[i];
    if (!keyed(f)) continue;
    Candidate& k = b.candidates[filled[group(f)]++];
    k.key = Packed(f.key);
    k.mask = f.key.size() == kPackedUnits ? ~std::uint64_t{0}
                                          : (std::uint64_t{1} << (16 * f.key.size())) - 1;
    k.length = f.key.size();
    k.longer = f.test == KeyTest::Is ? 0 : ~std::size_t{0};
    k.least = static_cast<std::uint32_t>(f.n);
    // A count below least wraps to beyond any count above it.
    k.more = f.count == CountTest::Exactly ? 0 : std::uint32_t{1} << 31;
    k.form = static_cast<std::uint8_t>(i);
  }
  return b;
}

constexpr Groups kGroupsOfForms = MakeGroups();

}  // namespace

const LineForm* FindLineForm(std::u16string_view t0, int n) {
  const LineForm& contains = kLineForms.front();
  if (t0.size() >= contains.key.size() && t0.find(contains.key) != std::u16string_view::npos &&
      contains.CountFits(n)) {
    return &contains;
  }
  const char16_t second = t0.size() > 1 ? t0[1] : char16_t{0};
  if (!t0.empty() && t0[0] < 128 && second < 128) {
    const std::size_t g = GroupOf(t0[0], second);
    const std::uint64_t units = Packed(t0);
    for (std::size_t k = kGroupsOfForms.start[g]; k < kGroupsOfForms.start[g + 1]; ++k) {
      const Candidate& key = kGroupsOfForms.candidates[k];
      if ((units & key.mask) == key.key && t0.size() - key.length <= key.longer &&
          static_cast<std::uint32_t>(n) - key.least <= key.more) {
        return &kLineForms[key.form];
      }
    }
  }
  const LineForm& any = kLineForms.back();
  return any.CountFits(n) ? &any : nullptr;
}

}  // namespace JwwGaibu::detail
