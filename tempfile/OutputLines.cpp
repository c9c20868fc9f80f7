#include "TJGdata/OutputLines.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "platform/Memory.h"

// The texts lie one after the other in blocks that never move, each taken whole from the heap
// without being filled first: the first block small (a short run writes a few hundred bytes),
// each following one twice as large up to 8 MiB, the large ones asked to be backed by large pages
// (fewer page faults for the same bytes). A line longer than the next block gets a block
// of its own. A replaced line's old text stays unused in its block until the array is emptied.

namespace JwwGaibu {

namespace {

constexpr std::size_t kFirstBlock = 4096;
constexpr std::size_t kLargestBlock = std::size_t{8} << 20;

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
    entries_[i] =
        v.wide != nullptr ? Store(std::u16string_view(v.wide, v.count)) : Store(other.Line(i));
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
  View v;
  const unsigned char* p = entries_[i];
  if (p == nullptr) return v;
  std::uint64_t tag = 0;
  for (int shift = 0;; shift += 7) {
    const unsigned char b = *p++;
    tag |= static_cast<std::uint64_t>(b & 0x7F) << shift;
    if ((b & 0x80) == 0) break;
  }
  v.count = static_cast<std::size_t>(tag >> 1);
  if (tag & 1) {
    v.wide = reinterpret_cast<const char16_t*>(p);
  } else {
    v.ascii = reinterpret_cast<const char*>(p);
  }
  return v;
}

std::u16string TOutputLines::Line(std::size_t i) const {
  const View v = Text(i);
  if (v.wide != nullptr) return std::u16string(v.wide, v.count);
  return std::u16string(v.ascii, v.ascii + v.count);
}

unsigned char* TOutputLines::Room(std::size_t bytes) {
  if (bytes <= left_) {
    unsigned char* const p = free_;
    free_ += bytes;
    left_ -= bytes;
    return p;
  }
  // The list of blocks grows first, so that the new block is never left without an owner.
  if (blocks_.size() == blocks_.capacity()) {
    blocks_.reserve(std::max<std::size_t>(16, blocks_.size() * 2));
  }
  if (nextBlock_ == 0) nextBlock_ = kFirstBlock;
  if (bytes >= nextBlock_) {
    // A block of its own; the current block stays in use for the lines after it.
    blocks_.emplace_back(new std::byte[bytes]);
    platform::AdviseLargeBuffer(blocks_.back().get(), bytes);
    return reinterpret_cast<unsigned char*>(blocks_.back().get());
  }
  const std::size_t size = nextBlock_;
  blocks_.emplace_back(new std::byte[size]);
  platform::AdviseLargeBuffer(blocks_.back().get(), size);
  nextBlock_ = std::min(nextBlock_ * 2, kLargestBlock);
  unsigned char* const p = reinterpret_cast<unsigned char*>(blocks_.back().get());
  free_ = p + bytes;
  left_ = size - bytes;
  return p;
}

TOutputLines::Entry TOutputLines::Store(std::u16string_view s) {
  if (s.empty()) return nullptr;
  if (s.size() > (std::numeric_limits<std::size_t>::max() >> 2)) throw std::bad_alloc();
  const bool wide = !IsAscii(s);
  unsigned char head[10];
  std::size_t headBytes = 0;
  for (std::uint64_t tag = static_cast<std::uint64_t>(s.size()) * 2 + (wide ? 1 : 0);;) {
    const auto low = static_cast<unsigned char>(tag & 0x7F);
    tag >>= 7;
    head[headBytes++] = tag != 0 ? static_cast<unsigned char>(low | 0x80) : low;
    if (tag == 0) break;
  }
  if (!wide) {
    unsigned char* const p = Room(headBytes + s.size());
    std::memcpy(p, head, headBytes);
    for (std::size_t k = 0; k < s.size(); ++k) p[headBytes + k] = static_cast<unsigned char>(s[k]);
    return p;
  }
  // One byte more, to start the text at an even place.
  const std::size_t textBytes = s.size() * sizeof(char16_t);
  unsigned char* p = Room(headBytes + textBytes + 1);
  if ((reinterpret_cast<std::uintptr_t>(p) + headBytes) % 2 != 0) ++p;
  std::memcpy(p, head, headBytes);
  std::memcpy(p + headBytes, s.data(), textBytes);
  return p;
}

void TOutputLines::Replace(std::size_t i, std::u16string_view s) {
  // Store writes the new text before the entry changes; s may be the entry's own old text, which
  // stays where it is.
  const Entry e = Store(s);
  entries_[i] = e;
}

void TOutputLines::resize(std::size_t n) {
  entries_.resize(n);
}

void TOutputLines::reserve(std::size_t n) {
  if (n <= entries_.capacity()) return;
  entries_.reserve(n);
  platform::AdviseLargeBuffer(entries_.data(), entries_.capacity() * sizeof(Entry));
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
