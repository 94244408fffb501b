#pragma once
// Host colours, stored colours and plane masks.
#include "planar16/base/array.hpp"
#include "planar16/base/types.hpp"

namespace planar16 {

struct Driver;

using ColourTable = Array<uint8_t, 16>;

inline constexpr ColourTable DefaultColourMap = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
// Stored colour → map mask; 7 and 8 are exchanged.
inline constexpr ColourTable PlaneMaskMap = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x08,
                                             0x07, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F};

struct ColourState {
  ColourTable colour_map = DefaultColourMap;  // ColourMap: host colour → stored colour
};

void set_colour(Driver& d, uint8_t host_colour);
uint8_t get_colour(const Driver& d);
void highlight_mode(Driver& d);
void normal_mode(Driver& d);
void xor_mode(Driver& d);

}  // namespace planar16
