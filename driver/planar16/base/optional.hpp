#pragma once
// A value or none, for plain values (which have a default to stand in when there is
// none).
#include "planar16/base/types.hpp"

namespace planar16 {

struct NoValue {};
inline constexpr NoValue kNoValue{};

template <class T>
class Optional {
 public:
  constexpr Optional() = default;
  constexpr Optional(NoValue) {}
  constexpr Optional(const T& value) : value_(value), has_value_(true) {}

  constexpr bool has_value() const { return has_value_; }
  constexpr explicit operator bool() const { return has_value_; }
  constexpr const T& operator*() const { return value_; }
  constexpr T& operator*() { return value_; }
  constexpr const T* operator->() const { return &value_; }
  constexpr T* operator->() { return &value_; }
  constexpr bool operator==(NoValue) const { return !has_value_; }
  constexpr bool operator==(const Optional& other) const {
    return has_value_ == other.has_value_ && (!has_value_ || value_ == other.value_);
  }

 private:
  T value_{};
  bool has_value_ = false;
};

}  // namespace planar16
