#pragma once
// For the instruction counts: where a call's instructions went, from a profile of the
// image's code segment (ImageCpu::set_profile) and the code's routines by address.
#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace planar16::image_test {

struct Routine {
  uint32_t address;  // of its first instruction in the code segment
  std::string name;
};

// The instructions each routine ran, the most first; `routines` in address order.
// Instructions before the first routine are the header's.
inline std::vector<std::pair<uint64_t, std::string>> instructions_by_routine(const std::vector<Routine>& routines,
                                                                             const std::vector<uint64_t>& by_offset) {
  std::map<std::string, uint64_t> by_routine;
  size_t next = 0;
  for (uint32_t at = 0; at < by_offset.size(); ++at) {
    while (next < routines.size() && routines[next].address <= at) ++next;
    if (by_offset[at] != 0) by_routine[next == 0 ? "(header)" : routines[next - 1].name] += by_offset[at];
  }
  std::vector<std::pair<uint64_t, std::string>> most;
  for (const auto& [name, n] : by_routine) most.emplace_back(n, name);
  std::sort(most.begin(), most.end(),
            [](const auto& a, const auto& b) { return a.first != b.first ? a.first > b.first : a.second < b.second; });
  return most;
}

// 1,234,567.
inline std::string with_commas(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace planar16::image_test
