#pragma once
// A list of at most N elements in an Array of its own: no heap, the room fixed when it
// is made.
#include "planar16/base/array.hpp"
#include "planar16/base/types.hpp"

namespace planar16 {

template <class T, size_t N>
class BoundedList {
 public:
  static constexpr size_t capacity() { return N; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  bool full() const { return size_ == N; }
  T* begin() { return items_.data(); }
  T* end() { return items_.data() + size_; }
  const T* begin() const { return items_.data(); }
  const T* end() const { return items_.data() + size_; }
  T& operator[](size_t i) { return items_[i]; }
  const T& operator[](size_t i) const { return items_[i]; }

  // The caller keeps to the room: a push on a full list is a fault.
  void push_back(const T& item) { items_[size_++] = item; }
  void clear() { size_ = 0; }
  // Keeps the first `count` (no more than there are).
  void shrink_to(size_t count) { size_ = count < size_ ? count : size_; }

 private:
  Array<T, N> items_;
  size_t size_ = 0;
};

}  // namespace planar16
