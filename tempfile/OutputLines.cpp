#include "TJGdata/OutputLines.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

// The texts lie one after the other in blocks that never move, each taken whole from the heap
// without being filled first: the first block small (a short run writes a few hundred bytes),
// each following one twice as large up to 1 MiB. A line longer than the next block gets a block
// of its own. A replaced line's old text stays unused in its block until the array is emptied.

namespace JwwGaibu {

namespace {

constexpr std::size_t kFirstBlock = 4096;
constexpr std::size_t kLargestBlock = std::size_t{1} << 20;

bool IsAscii(std::u16string_view s) {
  char16_t any = 0;
  for (const char16_t c : s) any |= c;
  return any < 0x80;
}

}  // namespace

TOutputLines::TOutputLines(const TOutputLines& other) {
  entries_.reserve(other.entries_.capacity());
  entries_.resize(other.entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const View v = other.Text(i);
    if (v.wide != nullptr) {
      Store(entries_[i], std::u16string_view(v.wide, v.count));
    } else if (v.count != 0) {
      char* p = Room(v.count);
      std::memcpy(p, v.ascii, v.count);
      entries_[i] = Entry{p, v.count};
    }
  }
}

TOutputLines::TOutputLines(TOutputLines&& other) noexcept {
  swap(other);
}

TOutputLines& TOutputLines::operator=(const TOutputLines& other) {
  if (this != &other) {
    TOutputLines copy(other);
    swap(copy);
  }
  return *this;
}

TOutputLines& TOutputLines::operator=(TOutputLines&& other) noexcept {
  if (this != &other) {
    TOutputLines taken(std::move(other));
    swap(taken);
  }
  return *this;
}

void TOutputLines::swap(TOutputLines& other) noexcept {
  entries_.swap(other.entries_);
  blocks_.swap(other.blocks_);
  std::swap(free_, other.free_);
  std::swap(left_, other.left_);
  std::swap(nextBlock_, other.nextBlock_);
}

TOutputLines::View TOutputLines::Text(std::size_t i) const noexcept {
  const Entry& e = entries_[i];
  View v;
  v.count = e.count & kCountMask;
  if (e.count & kWide) {
    v.wide = static_cast<const char16_t*>(e.text);
  } else {
    v.ascii = static_cast<const char*>(e.text);
  }
  return v;
}

std::u16string TOutputLines::Line(std::size_t i) const {
  const View v = Text(i);
  if (v.wide != nullptr) return std::u16string(v.wide, v.count);
  return std::u16string(v.ascii, v.ascii + v.count);
}

char* TOutputLines::Room(std::size_t bytes) {
  const std::size_t pad = reinterpret_cast<std::uintptr_t>(free_) & 1;
  if (free_ != nullptr && bytes + pad <= left_) {
    char* const p = free_ + pad;
    free_ = p + bytes;
    left_ -= bytes + pad;
    return p;
  }
  // The list of blocks grows first, so that the new block is never left without an owner.
  if (blocks_.size() == blocks_.capacity()) {
    blocks_.reserve(std::max<std::size_t>(16, blocks_.size() * 2));
  }
  if (nextBlock_ == 0) nextBlock_ = kFirstBlock;
  if (bytes >= nextBlock_) {
    // A block of its own; the current block stays in use for the lines after it.
    blocks_.emplace_back(new char[bytes]);
    return blocks_.back().get();
  }
  const std::size_t size = nextBlock_;
  blocks_.emplace_back(new char[size]);
  nextBlock_ = std::min(nextBlock_ * 2, kLargestBlock);
  char* const p = blocks_.back().get();  // new[] gives an address fit for any character type
  free_ = p + bytes;
  left_ = size - bytes;
  return p;
}

void TOutputLines::Store(Entry& e, std::u16string_view s) {
  if (s.empty()) {
    e = Entry{};
    return;
  }
  if (s.size() > kCountMask / 2) throw std::bad_alloc();
  if (IsAscii(s)) {
    char* const p = Room(s.size());
    for (std::size_t k = 0; k < s.size(); ++k) p[k] = static_cast<char>(s[k]);
    e = Entry{p, s.size()};
  } else {
    char* const p = Room(s.size() * sizeof(char16_t));
    std::memcpy(p, s.data(), s.size() * sizeof(char16_t));
    e = Entry{p, s.size() | kWide};
  }
}

void TOutputLines::Replace(std::size_t i, std::u16string_view s) {
  // Store writes the new text before the entry changes; s may be the entry's own old text, which
  // stays where it is.
  Entry e;
  Store(e, s);
  entries_[i] = e;
}

void TOutputLines::resize(std::size_t n) {
  entries_.resize(n);
}

void TOutputLines::reserve(std::size_t n) {
  entries_.reserve(n);
}

void TOutputLines::clear() noexcept {
  entries_.clear();
  blocks_.clear();
  free_ = nullptr;
  left_ = 0;
  nextBlock_ = 0;
}

void TOutputLines::Release() noexcept {
  TOutputLines().swap(*this);
}

}  // namespace JwwGaibu
