#ifndef TJGDATA_OUTPUTLINES_H
#define TJGDATA_OUTPUTLINES_H

// TOutputLines: the array of lines behind TJGdata::t_Mem, the buffered output commands. It reads
// as an array of UTF-16 strings: size() entries, each a line without its line break; entries no
// line was given are empty. A line reads as a std::u16string copy, and an entry is replaced by
// assigning to it (t_Mem[i] = u"..."). Inside, the lines are held compactly, one after the other
// in large blocks, a line of ASCII characters (the most of them: numbers and keywords) at one byte
// a character: a buffer of a million lines costs well under half of what a million strings would.
// Appending and replacing copy the text given, which may be anything, a line of the array itself
// included. Not for use by several threads at once.

#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace JwwGaibu {

class TOutputLines {
 public:
  // One line's text as it is held: count code units, ASCII bytes (every one below 0x80) or
  // UTF-16. Valid until the array is emptied, assigned to or destroyed; replacing the entry
  // leaves its old text where it is.
  struct View {
    const char* ascii = nullptr;     // the bytes of an ASCII line, else null
    const char16_t* wide = nullptr;  // the code units of any other line, else null
    std::size_t count = 0;
  };

  // An entry of a non-const array: reads as its line, assigning replaces it.
  class reference {
   public:
    reference& operator=(std::u16string_view s) {
      lines_->Replace(index_, s);
      return *this;
    }
    reference& operator=(const reference& other) { return *this = other.str(); }
    operator std::u16string() const { return str(); }
    std::u16string str() const { return lines_->Line(index_); }
    std::size_t size() const { return lines_->LineSize(index_); }
    bool empty() const { return size() == 0; }
    friend bool operator==(const reference& a, std::u16string_view b) { return a.str() == b; }

   private:
    friend class TOutputLines;
    reference(TOutputLines* lines, std::size_t index) : lines_(lines), index_(index) {}
    TOutputLines* lines_;
    std::size_t index_;
  };

  // Walks the lines in order; each reads as a std::u16string copy.
  class const_iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = std::u16string;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::u16string;

    const_iterator() = default;
    std::u16string operator*() const { return lines_->Line(index_); }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++index_;
      return old;
    }
    const_iterator operator+(difference_type n) const {
      return const_iterator(lines_, index_ + static_cast<std::size_t>(n));
    }
    difference_type operator-(const const_iterator& o) const {
      return static_cast<difference_type>(index_) - static_cast<difference_type>(o.index_);
    }
    friend bool operator==(const const_iterator& a, const const_iterator& b) {
      return a.index_ == b.index_;
    }

   private:
    friend class TOutputLines;
    const_iterator(const TOutputLines* lines, std::size_t index) : lines_(lines), index_(index) {}
    const TOutputLines* lines_ = nullptr;
    std::size_t index_ = 0;
  };
  using value_type = std::u16string;
  using size_type = std::size_t;

  TOutputLines() = default;
  TOutputLines(const TOutputLines& other);
  TOutputLines(TOutputLines&& other) noexcept;
  TOutputLines& operator=(const TOutputLines& other);
  TOutputLines& operator=(TOutputLines&& other) noexcept;
  ~TOutputLines() = default;

  // The number of entries, and the entries there is room for without moving the index.
  std::size_t size() const noexcept { return entries_.size(); }
  std::size_t capacity() const noexcept { return entries_.capacity(); }
  bool empty() const noexcept { return entries_.empty(); }

  // Entry i (i < size()) as a copy of its line; on a non-const array, an entry to assign to.
  const std::u16string operator[](std::size_t i) const { return Line(i); }
  reference operator[](std::size_t i) { return reference(this, i); }
  std::u16string Line(std::size_t i) const;
  std::size_t LineSize(std::size_t i) const noexcept { return Text(i).count; }
  View Text(std::size_t i) const noexcept;

  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, entries_.size()); }

  // Replaces entry i (i < size()) with a copy of s. Throws std::bad_alloc when memory runs out,
  // and the array is then unchanged.
  void Replace(std::size_t i, std::u16string_view s);
  // size() becomes n: entries from the old size on are empty, entries from n on are dropped.
  // Throws std::bad_alloc when memory runs out, and the array is then unchanged.
  void resize(std::size_t n);
  // Room for n entries at least. Throws std::bad_alloc when memory runs out.
  void reserve(std::size_t n);
  // No entries; the storage of the texts is released, the room of the index kept.
  void clear() noexcept;
  // No entries and no storage at all.
  void Release() noexcept;
  void swap(TOutputLines& other) noexcept;

 private:
  // Each line's text lies in a block behind a header: the count of code units times two, plus one
  // for UTF-16 text, in base 128 from the lowest seven bits on, the top bit of a byte set when
  // another byte follows (one byte for a line of up to 63 units). UTF-16 text starts at an even
  // place. An entry is the place of its header, null for an empty line.
  using Entry = const unsigned char*;

  // Room for bytes bytes in the current block, or in a new one: the place.
  unsigned char* Room(std::size_t bytes);
  // Copies s into the blocks as one line; the entry for it.
  Entry Store(std::u16string_view s);

  std::vector<Entry> entries_;
  std::vector<std::unique_ptr<std::byte[]>> blocks_;
  unsigned char* free_ = nullptr;  // the unused rest of the last block
  std::size_t left_ = 0;           // its bytes
  std::size_t nextBlock_ = 0;      // the size of the next block
};

inline void swap(TOutputLines& a, TOutputLines& b) noexcept {
  a.swap(b);
}

}  // namespace JwwGaibu

#endif  // TJGDATA_OUTPUTLINES_H
