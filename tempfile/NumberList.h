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
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)) {}
  NumberList& operator=(NumberList&& other) noexcept {
    numbers_ = std::move(other.numbers_);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    return *this;
  }

  const double* data() const { return numbers_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  double operator[](std::size_t i) const { return numbers_[i]; }

  // Empties the list; its room stays.
  void clear() { size_ = 0; }
  // Room for n numbers in all; throws std::bad_alloc when there is no memory (the list is then as
  // it was).
  void reserve(std::size_t n) {
    if (n > capacity_) Grow(n);
  }
  void push_back(double x) {
    if (size_ == capacity_) Grow(size_ + 1);
    numbers_[size_++] = x;
  }
  // The place just after the last number, with room for kRoom numbers from it: what is written
  // there becomes part of the list by Take. Throws as reserve does.
  double* Room() {
    if (capacity_ - size_ < kRoom) Grow(size_ + kRoom);
    return numbers_.get() + size_;
  }
  // Takes into the list the first n (at most kRoom) numbers written at Room's place.
  void Take(std::size_t n) { size_ += n; }

 private:
  void Grow(std::size_t atLeast) {
    const std::size_t capacity = std::max(atLeast, 2 * capacity_);
    std::unique_ptr<double[]> numbers(new double[capacity]);
    std::copy_n(numbers_.get(), size_, numbers.get());
    numbers_ = std::move(numbers);
    capacity_ = capacity;
  }

  std::unique_ptr<double[]> numbers_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace JwwGaibu::detail

#endif  // TEMPFILE_NUMBERLIST_H
