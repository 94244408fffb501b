#pragma once
// The small algorithms the core uses: by value, on plain values, with no library.
#include "planar16/base/types.hpp"

namespace planar16 {

template <class T>
constexpr T min(T a, T b) {
  return b < a ? b : a;
}
template <class T>
constexpr T max(T a, T b) {
  return a < b ? b : a;
}
template <class T>
constexpr T clamp(T v, T lo, T hi) {
  return v < lo ? lo : hi < v ? hi : v;
}
template <class T>
constexpr void swap(T& a, T& b) {
  T t = a;
  a = b;
  b = t;
}

// The magnitude, with the usual promotions (an int16_t's is an int).
constexpr int abs(int v) { return v < 0 ? -v : v; }
constexpr long abs(long v) { return v < 0 ? -v : v; }
constexpr long long abs(long long v) { return v < 0 ? -v : v; }

template <class T>
struct Pair {
  T first;
  T second;
};

// The least and the greatest of some values.
template <class T, class... U>
constexpr Pair<T> minmax(T first, U... rest) {
  Pair<T> r{first, first};
  ((r.first = min<T>(r.first, rest), r.second = max<T>(r.second, rest)), ...);
  return r;
}

// The lowest and the highest set bit's position, counted from the low and the high end.
constexpr int countr_zero(uint32_t v) { return v == 0 ? 32 : __builtin_ctz(v); }
constexpr int countl_zero(uint8_t v) { return v == 0 ? 8 : __builtin_clz(v) - 24; }
constexpr bool has_single_bit(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

namespace sort_parts {

template <class T, class Less>
constexpr void heap_sort(T* first, T* last, Less& less) {
  const auto n = static_cast<size_t>(last - first);
  const auto sift_down = [&](size_t root, size_t end) {
    for (size_t child; (child = 2 * root + 1) < end; root = child) {
      if (child + 1 < end && less(first[child], first[child + 1])) ++child;
      if (!less(first[root], first[child])) return;
      swap(first[root], first[child]);
    }
  };
  for (size_t i = n / 2; i-- > 0;) sift_down(i, n);
  for (size_t end = n; end > 1; --end) {
    swap(first[0], first[end - 1]);
    sift_down(0, end - 1);
  }
}

template <class T, class Less>
constexpr void insertion_sort(T* first, T* last, Less& less) {
  for (T* i = first + 1; i < last; ++i) {
    const T v = *i;
    T* j = i;
    for (; j > first && less(v, *(j - 1)); --j) *j = *(j - 1);
    *j = v;
  }
}

// Quicksort on the median of three, the smaller part first so the nesting stays below
// `depth`; past it a heap sort, and short parts by insertion.
template <class T, class Less>
constexpr void intro_sort(T* first, T* last, int depth, Less& less) {
  constexpr ptrdiff_t kShort = 16;
  while (last - first > kShort) {
    if (depth-- == 0) {
      sort_parts::heap_sort(first, last, less);
      return;
    }
    T* const mid = first + (last - first) / 2;
    T* const end = last - 1;
    T* median = less(*first, *mid) ? (less(*mid, *end) ? mid : (less(*first, *end) ? end : first))
                                   : (less(*first, *end) ? first : (less(*mid, *end) ? end : mid));
    swap(*first, *median);
    // Hoare's partition around the first element: [first, j] and (j, last), neither empty.
    const T pivot = *first;
    T* i = first - 1;
    T* j = last;
    for (;;) {
      do ++i;
      while (less(*i, pivot));
      do --j;
      while (less(pivot, *j));
      if (i >= j) break;
      swap(*i, *j);
    }
    T* const cut = j + 1;
    if (cut - first < last - cut) {
      intro_sort(first, cut, depth, less);
      first = cut;
    } else {
      intro_sort(cut, last, depth, less);
      last = cut;
    }
  }
  insertion_sort(first, last, less);
}

}  // namespace sort_parts

// Sorts [first, last) by `less`, in place, in O(n log n) and no buffer. Not stable; the
// core sorts only values whose equals are alike.
template <class T, class Less>
constexpr void sort(T* first, T* last, Less less) {
  int depth = 0;
  for (auto n = last - first; n > 1; n >>= 1) depth += 2;
  sort_parts::intro_sort(first, last, depth, less);
}
template <class T>
constexpr void sort(T* first, T* last) {
  sort(first, last, [](const T& a, const T& b) { return a < b; });
}
// The same by a heap sort alone: slower by a small factor, in a fraction of the code,
// for short lists.
template <class T, class Less>
constexpr void heap_sort(T* first, T* last, Less less) {
  sort_parts::heap_sort(first, last, less);
}

}  // namespace planar16
