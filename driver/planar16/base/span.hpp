#pragma once
// A view of contiguous elements: a pointer and a count, made from an Array, a C array
// or any container with data() and size().
#include "planar16/base/types.hpp"

namespace planar16 {

template <class T>
class Span {
 public:
  constexpr Span() = default;
  constexpr Span(T* data, size_t size) : data_(data), size_(size) {}
  template <size_t N>
  constexpr Span(T (&items)[N]) : data_(items), size_(N) {}
  template <class C>
    requires requires(C&& c, void (*take)(T*)) {
      take(c.data());
      static_cast<size_t>(c.size());
    }
  constexpr Span(C&& c) : data_(c.data()), size_(static_cast<size_t>(c.size())) {}

  constexpr T* data() const { return data_; }
  constexpr size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr T* begin() const { return data_; }
  constexpr T* end() const { return data_ + size_; }
  constexpr T& operator[](size_t i) const { return data_[i]; }
  constexpr T& front() const { return data_[0]; }
  constexpr T& back() const { return data_[size_ - 1]; }
  constexpr Span first(size_t count) const { return {data_, count}; }
  constexpr Span subspan(size_t offset) const { return {data_ + offset, size_ - offset}; }
  constexpr Span subspan(size_t offset, size_t count) const { return {data_ + offset, count}; }

 private:
  T* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace planar16
