#ifndef TEMPFILE_NUMBERLIST_H
#define TEMPFILE_NUMBERLIST_H

// The numbers of a prepared piece, in order. Internal to the library (the loading threads and the
// tests). A list that grows at its end as a vector does, and that also gives room for a few numbers
// at once, to be written in place and then taken in: the four of a plain line cost one check of the
// room instead of one for each, and are not copied once more.

#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>

namespace JwwGaibu::detail {

class NumberList {
 public:
  // The most numbers that Room gives at once.
  static constexpr std::size_t kRoom = 4;

  NumberList() = default;
  NumberList(NumberList&& other) noexcept
      : numbers_(std::move(other.numbers_)),
        end_(std::exchange(other.end_, nullptr)),
        limit_(std::exchange(other.limit_, nullptr)) {}
  NumberList& operator=(NumberList&& other) noexcept {
    numbers_ = std::move(other.numbers_);
    end_ = std::exchange(other.end_, nullptr);
    limit_ = std::exchange(other.limit_, nullptr);
    return *this;
  }

  const double* data() const { return numbers_.get(); }
  std::size_t size() const { return static_cast<std::size_t>(end_ - numbers_.get()); }
  bool empty() const { return end_ == numbers_.get(); }
  double operator[](std::size_t i) const { return numbers_[i]; }

  // Empties the list; its room stays.
  void clear() { end_ = numbers_.get(); }
  // Room for n numbers in all; throws std::bad_alloc when there is no memory (the list is then as
  // it was).
  void reserve(std::size_t n) {
    if (n > Capacity()) Grow(n);
  }
  void push_back(double x) {
    if (end_ == limit_) Grow(size() + 1);
    *end_++ = x;
  }
  // The place just after the last number, with room for kRoom numbers from it: what is written
  // there becomes part of the list by Take. Throws as reserve does.
  double* Room() {
    if (limit_ - end_ < static_cast<std::ptrdiff_t>(kRoom)) Grow(size() + kRoom);
    return end_;
  }
  // Takes into the list the first n (at most kRoom) numbers written at Room's place.
  void Take(std::size_t n) { end_ += n; }

 private:
  std::size_t Capacity() const { return static_cast<std::size_t>(limit_ - numbers_.get()); }

  void Grow(std::size_t atLeast) {
    const std::size_t size = this->size();
    const std::size_t capacity = std::max(atLeast, 2 * Capacity());
    std::unique_ptr<double[]> numbers(new double[capacity]);
    std::copy_n(numbers_.get(), size, numbers.get());
    numbers_ = std::move(numbers);
    end_ = numbers_.get() + size;
    limit_ = numbers_.get() + capacity;
  }

  // The numbers, the end of the list and the end of its room: as pointers, each test of the room
  // one comparison.
  std::unique_ptr<double[]> numbers_;
  double* end_ = nullptr;
  double* limit_ = nullptr;
};

}  // namespace JwwGaibu::detail

#endif  // TEMPFILE_NUMBERLIST_H
