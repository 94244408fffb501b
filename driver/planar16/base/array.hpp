/*
 * Holds its elements inline in a public member with no constructor, which is what keeps it an
 * aggregate.
 */
#pragma once
// A fixed-size array, as a plain aggregate: brace-initialised, copied and compared
// whole, usable in constant expressions.
#include "planar16/base/types.hpp"

namespace planar16 {

template <class T, size_t N>
struct Array {
  static_assert(N > 0, "an Array holds at least one element");
  T items[N];

  static constexpr size_t size() { return N; }
  constexpr T* data() { return items; }
  constexpr const T* data() const { return items; }
  constexpr T* begin() { return items; }
  constexpr T* end() { return items + N; }
  constexpr const T* begin() const { return items; }
  constexpr const T* end() const { return items + N; }
  // No bounds check: `i` must be below N, at run time as well as in constant expressions.
  constexpr T& operator[](size_t i) { return items[i]; }
  constexpr const T& operator[](size_t i) const { return items[i]; }
  constexpr void fill(const T& value) {
    for (T& item : items) item = value;
  }
  constexpr bool operator==(const Array& other) const {
    for (size_t i = 0; i < N; ++i) {
      if (!(items[i] == other.items[i])) return false;
    }
    return true;
  }
};

// Lets `Array{a, b, c}` find its own type: the first element gives T and the count is 1 plus the
// rest, here 3.
template <class T, class... U>
Array(T, U...) -> Array<T, 1 + sizeof...(U)>;

}  // namespace planar16
