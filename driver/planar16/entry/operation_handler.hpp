#pragma once
// The handler of a slot, made from the operation's own function: each parameter is
// read from the calling frame as its type says, the function is called, and what it
// returns goes to the register its return type says. `operation<F>` builds a table row
// with that handler and checks the row against F at compile time: the number of
// parameters, the kind of each, the result register and the bytes removed.
//
// Parameter types and the table kinds they take:
//   int16_t, uint16_t   word
//   UnusedWord          word, not read
//   uint8_t             byte_in_word (the low byte of a word)
//   Point16             two words, x then y
//   FarAddress          string, counted_string, point_list, bitmap
//   WordOut, ByteOut, BandOut   word_out, byte_out, band_out
// Return types: void (none), uint16_t (AX), uint8_t (AL; AH is the caller's),
// FarAddress (DX:AX).
#include "planar16/base/array.hpp"
#include "planar16/base/string_view.hpp"
#include "planar16/base/types.hpp"
#include "planar16/entry/frame.hpp"
#include "planar16/entry/operation_table.hpp"
#include "planar16/platform/far_address.hpp"
#include "planar16/platform/word16.hpp"

namespace planar16 {

// A word an operation takes and never reads (the reserved slot's three).
struct UnusedWord {};

namespace handler_parts {

// How a parameter of type T is read: the table parameters it stands for (`kRows`), the
// kind each of them must have, and the frame words it takes. No other type compiles.
template <class T>
struct Arg;

// A word, or its low byte, as T.
template <class T, Param kind>
struct WordArg {
  static constexpr int kRows = 1, kWords = 1;
  static constexpr bool takes(Param p) { return p == kind; }
  static T read(const Frame& f, int w) { return static_cast<T>(f.word(w)); }
};
template <>
struct Arg<int16_t> : WordArg<int16_t, Param::word> {};
template <>
struct Arg<uint16_t> : WordArg<uint16_t, Param::word> {};
template <>
struct Arg<uint8_t> : WordArg<uint8_t, Param::byte_in_word> {};
template <>
struct Arg<UnusedWord> {
  static constexpr int kRows = 1, kWords = 1;
  static constexpr bool takes(Param p) { return p == Param::word; }
  static UnusedWord read(const Frame&, int) { return {}; }
};
template <>
struct Arg<Point16> {
  static constexpr int kRows = 2, kWords = 2;
  static constexpr bool takes(Param p) { return p == Param::word; }
  static Point16 read(const Frame& f, int w) {
    return {static_cast<int16_t>(f.word(w)), static_cast<int16_t>(f.word(w + 1))};
  }
};
template <>
struct Arg<FarAddress> {
  static constexpr int kRows = 1, kWords = 2;
  static constexpr bool takes(Param p) { return is_far(p) && !is_output(p); }
  static FarAddress read(const Frame& f, int w) { return f.far_address(w); }
};
template <class Out, Param kind>
struct OutArg {
  static constexpr int kRows = 1, kWords = 2;
  static constexpr bool takes(Param p) { return p == kind; }
  static Out read(const Frame& f, int w) { return {f.far_address(w)}; }
};
template <>
struct Arg<WordOut> : OutArg<WordOut, Param::word_out> {};
template <>
struct Arg<ByteOut> : OutArg<ByteOut, Param::byte_out> {};
template <>
struct Arg<BandOut> : OutArg<BandOut, Param::band_out> {};

// The result register of a return type.
template <class R>
constexpr Result result_of() {
  if constexpr (kIsSame<R, void>) return Result::none;
  else if constexpr (kIsSame<R, uint16_t>) return Result::word;
  else if constexpr (kIsSame<R, uint8_t>) return Result::byte;
  else {
    static_assert(kIsSame<R, FarAddress>, "an operation returns nothing, a word, a byte or a far address");
    return Result::far_address;
  }
}

inline void set_result(Frame& f, uint16_t value) { f.return_word(value); }
inline void set_result(Frame& f, uint8_t value) { f.return_byte(value); }
inline void set_result(Frame& f, FarAddress value) { f.return_far(value); }

template <class Fn>
struct Signature;

template <class R, class D, class... Args>
struct Signature<R (*)(D&, Args...)> {
  static_assert(kIsSame<RemoveConst<D>, Driver>, "an operation's first parameter is the Driver");

  static constexpr size_t kArity = sizeof...(Args);
  static constexpr Result kResult = result_of<R>();
  static constexpr int kRows = (0 + ... + Arg<Args>::kRows);
  static constexpr int kWords = (0 + ... + Arg<Args>::kWords);

  // Whether the table parameters, in order, are of the kinds the function's take.
  static constexpr bool kinds_agree(const OperationInfo& row) {
    int i = 0;
    bool agree = true;
    [[maybe_unused]] auto take = [&](auto arg) {
      for (int k = 0; k < decltype(arg)::kRows; ++k) agree = agree && decltype(arg)::takes(row.params[i++].kind);
    };
    (take(Arg<Args>{}), ...);
    return agree;
  }

  template <auto F, size_t... I>
  static void call(Driver& d, Frame& f, IndexSequence<I...>) {
    // The frame word at which each parameter starts.
    [[maybe_unused]] constexpr Array<int, sizeof...(Args) + 1> FirstWords = [] {
      Array<int, sizeof...(Args) + 1> w{};
      [[maybe_unused]] int next = 0, n = 0;
      ((w[n++] = next, next += Arg<Args>::kWords), ...);
      return w;
    }();
    if constexpr (kIsSame<R, void>) {
      F(d, Arg<Args>::read(f, FirstWords[I])...);
    } else {
      set_result(f, F(d, Arg<Args>::read(f, FirstWords[I])...));
    }
  }
};

template <auto F>
void handle(Driver& d, Frame& f) {
  using S = Signature<decltype(F)>;
  S::template call<F>(d, f, MakeIndexSequence<S::kArity>{});
}

// Never defined: a table row that disagrees with its function calls one of these in
// the constant evaluation of the table, which stops the build at that row.
void table_row_and_function_differ_in_parameter_count();
void table_row_and_function_differ_in_a_parameter_kind();
void table_row_and_function_differ_in_result_register();
void table_row_bytes_differ_from_its_parameters();

}  // namespace handler_parts

// The table row of slot `slot`: the operation F, called `name`, with the parameters of
// the host interface in source order (`count` of them at `params`).
template <auto F>
consteval OperationInfo operation_row(uint8_t slot, StringView name, const ParamInfo* params, size_t count,
                                      uint8_t bytes, Result result, RecordLength record_length) {
  using S = handler_parts::Signature<decltype(F)>;
  if (count > kMaxParams) handler_parts::table_row_and_function_differ_in_parameter_count();
  OperationInfo row{slot, name, static_cast<uint8_t>(count), {}, bytes, result, record_length,
                    &handler_parts::handle<F>};
  for (size_t i = 0; i < count; ++i) row.params[i] = params[i];
  if (row.param_count != S::kRows) handler_parts::table_row_and_function_differ_in_parameter_count();
  if (!S::kinds_agree(row)) handler_parts::table_row_and_function_differ_in_a_parameter_kind();
  if (row.result != S::kResult) handler_parts::table_row_and_function_differ_in_result_register();
  if (row.bytes != row.counted_bytes() || row.bytes != 2 * S::kWords) {
    handler_parts::table_row_bytes_differ_from_its_parameters();
  }
  return row;
}

template <auto F, size_t N>
consteval OperationInfo operation(uint8_t slot, StringView name, const ParamInfo (&params)[N], uint8_t bytes,
                                  Result result, RecordLength record_length = {}) {
  return operation_row<F>(slot, name, params, N, bytes, result, record_length);
}

// The row of an operation without parameters: written `{}`.
struct NoParams {};
template <auto F>
consteval OperationInfo operation(uint8_t slot, StringView name, NoParams, uint8_t bytes, Result result) {
  return operation_row<F>(slot, name, nullptr, 0, bytes, result, {});
}

}  // namespace planar16
