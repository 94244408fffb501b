/*
 * Refers to characters that live elsewhere, so their owner must outlast the view, and the stored
 * length rather than a terminator marks the end. The prefix and suffix tests cut a piece with
 * substr and compare it through operator==.
 */
#pragma once
// A view of characters: a pointer and a length, from a string literal or any string
// with data() and size().
#include "planar16/base/types.hpp"

namespace planar16 {

class StringView {
 public:
  // The largest size_t, so as a substr count it can't be below what remains and means "to the
  // end".
  static constexpr size_t npos = static_cast<size_t>(-1);

  constexpr StringView() = default;
  constexpr StringView(const char* text, size_t size) : data_(text), size_(size) {}
  // Counts up to the first NUL, so `text` must be non-null and terminated.
  constexpr StringView(const char* text) : data_(text) {
    while (text[size_] != '\0') ++size_;
  }
  template <class S>
    requires requires(const S& s, void (*take)(const char*)) {
      take(s.data());
      static_cast<size_t>(s.size());
    }
  constexpr StringView(const S& s) : data_(s.data()), size_(static_cast<size_t>(s.size())) {}

  // To any string made from a pointer and a length: the native tools' library strings.
  template <class S>
    requires requires(const char* p, size_t n) { S(p, n); }
  constexpr operator S() const {
    return S(data_, size_);
  }

  constexpr const char* data() const { return data_; }
  constexpr size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr const char* begin() const { return data_; }
  constexpr const char* end() const { return data_ + size_; }
  constexpr char operator[](size_t i) const { return data_[i]; }
  constexpr size_t find(char c) const {
    for (size_t i = 0; i < size_; ++i) {
      if (data_[i] == c) return i;
    }
    return npos;
  }
  // `from` must not exceed size_, or `rest` wraps to a huge length. With size 6, from 4 and count
  // 5, `rest` is 2 and the view gets 2 characters.
  constexpr StringView substr(size_t from, size_t count = npos) const {
    const size_t rest = size_ - from;
    return {data_ + from, count < rest ? count : rest};
  }
  constexpr bool starts_with(StringView s) const { return s.size_ <= size_ && substr(0, s.size_) == s; }
  // The length test comes first because `size_ - s.size_` would wrap for a longer suffix.
  constexpr bool ends_with(StringView s) const { return s.size_ <= size_ && substr(size_ - s.size_) == s; }
  constexpr bool operator==(const StringView& other) const {
    if (size_ != other.size_) return false;
    for (size_t i = 0; i < size_; ++i) {
      if (data_[i] != other.data_[i]) return false;
    }
    return true;
  }

 private:
  const char* data_ = "";
  size_t size_ = 0;
};

}  // namespace planar16
