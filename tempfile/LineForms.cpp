#include "tempfile/LineForms.h"

namespace JwwGaibu::detail {

namespace {

// The search keeps the table's order but looks only at the forms that can fit: the "contains"
// form first (it is the table's first row), then the keyed forms whose key starts with t0's first
// character, in table order, then the form for any t0 (the table's last row). A line of four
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

constexpr std::size_t kBucketCapacity = 16;

struct Buckets {
  std::array<std::array<unsigned char, kBucketCapacity>, 128> forms{};
  std::array<std::size_t, 128> size{};
};

constexpr Buckets MakeBuckets() {
  Buckets b{};
  for (std::size_t i = 0; i < kLineForms.size(); ++i) {
    const LineForm& f = kLineForms[i];
    if (f.test != KeyTest::Is && f.test != KeyTest::BeginsWith) continue;
    const std::size_t c = f.key[0];
    b.forms[c][b.size[c]] =
        static_cast<unsigned char>(i);  // fails to compile when a bucket is full
    ++b.size[c];
  }
  return b;
}

constexpr Buckets kBuckets = MakeBuckets();

constexpr bool KeyFits(const LineForm& f, std::u16string_view t0) {
  return f.test == KeyTest::Is ? t0 == f.key : t0.starts_with(f.key);
}

}  // namespace

const LineForm* FindLineForm(std::u16string_view t0, int n) {
  const LineForm& contains = kLineForms.front();
  if (t0.size() >= contains.key.size() && t0.find(contains.key) != std::u16string_view::npos &&
      contains.CountFits(n)) {
    return &contains;
  }
  if (!t0.empty() && t0[0] < 128) {
    const std::size_t c = t0[0];
    for (std::size_t k = 0; k < kBuckets.size[c]; ++k) {
      const LineForm& f = kLineForms[kBuckets.forms[c][k]];
      if (KeyFits(f, t0) && f.CountFits(n)) return &f;
    }
  }
  const LineForm& any = kLineForms.back();
  return any.CountFits(n) ? &any : nullptr;
}

}  // namespace JwwGaibu::detail
