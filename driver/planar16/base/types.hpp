#pragma once
// The fixed-width integers and the few type tools the core uses, from the compiler's
// own definitions: the core includes no library header, so the real-mode image builds
// freestanding. The names are the usual ones, and the types the same as the hosted
// library's, so native code may include both.
using int8_t = __INT8_TYPE__;
using int16_t = __INT16_TYPE__;
using int32_t = __INT32_TYPE__;
using int64_t = __INT64_TYPE__;
using uint8_t = __UINT8_TYPE__;
using uint16_t = __UINT16_TYPE__;
using uint32_t = __UINT32_TYPE__;
using uint64_t = __UINT64_TYPE__;
using size_t = __SIZE_TYPE__;
using ptrdiff_t = __PTRDIFF_TYPE__;
using uintptr_t = __UINTPTR_TYPE__;
// As <cstddef> has it (the same definition, so native code may include both).
#ifndef offsetof
#define offsetof(t, d) __builtin_offsetof(t, d)
#endif

namespace planar16 {

inline constexpr int16_t kInt16Min = -0x7FFF - 1;
inline constexpr int16_t kInt16Max = 0x7FFF;
inline constexpr int32_t kInt32Max = 0x7FFFFFFF;

template <class A, class B>
inline constexpr bool kIsSame = false;
template <class A>
inline constexpr bool kIsSame<A, A> = true;

template <class T>
struct WithoutConst {
  using type = T;
};
template <class T>
struct WithoutConst<const T> {
  using type = T;
};
template <class T>
using RemoveConst = typename WithoutConst<T>::type;

// 0, 1, … N − 1 as a pack, for calls that take a pack of indices.
template <size_t... I>
struct IndexSequence {};
template <size_t N, size_t... I>
struct IndicesUpTo : IndicesUpTo<N - 1, N - 1, I...> {};
template <size_t... I>
struct IndicesUpTo<0, I...> {
  using type = IndexSequence<I...>;
};
template <size_t N>
using MakeIndexSequence = typename IndicesUpTo<N>::type;

}  // namespace planar16
