// Filled shapes and point patterns, each beside its baseline in the same run:
// - a filled circle of radius 300, a general thick line 800 long and 41 wide (slope
//   1:3) and a half ring (radii 200 to 300), per pixel covered, against fill_rect of a
//   square of the same pixel count;
// - a full-screen dot grid of spacing 4, per dot, against a plain loop writing each
//   dot as its own masked write, and against a plain loop of the grid's own writes (the
//   dots of one byte as one write);
// - a point list of 8,190 points, per point, against the same points as one-pixel
//   `line` calls.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "planar16/driver.hpp"
#include "planar16/entry/image.hpp"
#include "planar16/host/host.hpp"
#include "planar16/lines/lines.hpp"
#include "planar16/lines/rectangles.hpp"
#include "planar16/shapes/shapes.hpp"
#include "planar16/state/colours.hpp"
#include "planar16/state/drawing_state.hpp"
#include "planar16/video/frame_buffer.hpp"

namespace {

using planar16::Driver;

// A host in graphics mode, clip window = the screen, colour 15, normal drawing.
struct Screen {
  Screen() {
    h.handshake(planar16::kRequestColourCount);
    h.call_with_buffers("enter_graphics", 1);
    h.call("set_clip", {0, 0, 1023, 767});
  }
  Driver& d() { return h.driver(); }
  planar16::host::Host h;
};

// Pixels a drawing sets on a cleared screen.
int64_t pixels_covered(const std::function<void(Driver&)>& draw) {
  Screen s;
  draw(s.d());
  planar16::flush_video_writes(s.d().video);
  int64_t lit = 0;
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) lit += s.h.pc().adapter().pixel(x, y) != 0;
  return lit;
}

void per_item(benchmark::State& state, int64_t items, const char* name) {
  state.counters[name] = benchmark::Counter(static_cast<double>(items),
                                            benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void run_drawing(benchmark::State& state, const std::function<void(Driver&)>& draw, int64_t pixels) {
  Screen s;
  for (auto _ : state) {
    draw(s.d());
    planar16::flush_video_writes(s.d().video);
    benchmark::ClobberMemory();
  }
  per_item(state, pixels, "ns_per_pixel");
}

// fill_rect of a square of (about) `pixels` pixels.
void run_square(benchmark::State& state, int64_t pixels) {
  const auto side = static_cast<int16_t>(std::lround(std::sqrt(static_cast<double>(pixels))));
  run_drawing(state, [side](Driver& d) { planar16::fill_rect(d, 100, 50, 100 + side - 1, 50 + side - 1); },
              int64_t{side} * side);
}

void filled_circle(Driver& d) { planar16::circle(d, 512, 384, 300, 300, 1); }
void thick_line_1_3(Driver& d) { planar16::thick_line(d, 100, 200, 859, 453, 41, 1); }
void half_ring(Driver& d) { planar16::fill_sector(d, {512, 384}, {512, 374}, {512, 394}, 200, 101); }

void BM_FilledCircleRadius300(benchmark::State& state) {
  run_drawing(state, filled_circle, pixels_covered(filled_circle));
}
void BM_BaselineFillRectAsCircle(benchmark::State& state) { run_square(state, pixels_covered(filled_circle)); }
void BM_ThickLine800x41(benchmark::State& state) {
  run_drawing(state, thick_line_1_3, pixels_covered(thick_line_1_3));
}
void BM_BaselineFillRectAsThickLine(benchmark::State& state) { run_square(state, pixels_covered(thick_line_1_3)); }
void BM_HalfRing200To300(benchmark::State& state) { run_drawing(state, half_ring, pixels_covered(half_ring)); }
void BM_BaselineFillRectAsHalfRing(benchmark::State& state) { run_square(state, pixels_covered(half_ring)); }
BENCHMARK(BM_FilledCircleRadius300);
BENCHMARK(BM_BaselineFillRectAsCircle);
BENCHMARK(BM_ThickLine800x41);
BENCHMARK(BM_BaselineFillRectAsThickLine);
BENCHMARK(BM_HalfRing200To300);
BENCHMARK(BM_BaselineFillRectAsHalfRing);

constexpr int kGridSpacing = 4;
constexpr int64_t kGridDots = int64_t{1024 / kGridSpacing} * (768 / kGridSpacing);

void BM_DotGridSpacing4FullScreen(benchmark::State& state) {
  Screen s;
  for (auto _ : state) {
    planar16::dot_grid(s.d(), kGridSpacing);
    planar16::flush_video_writes(s.d().video);
    benchmark::ClobberMemory();
  }
  per_item(state, kGridDots, "ns_per_dot");
}
BENCHMARK(BM_DotGridSpacing4FullScreen);

// The screen's grid dots as plain masked writes, the window chosen for each row: one
// write per dot, or one per byte holding the byte's two dots, as the grid writes them.
void masked_writes_of_the_grid(benchmark::State& state, bool one_per_dot) {
  Screen s;
  Driver& d = s.d();
  planar16::prepare_plotting(d.video);
  constexpr uint8_t kTwoDots = 0x88;
  for (auto _ : state) {
    planar16::forget_window(d.video);
    for (int16_t y = 0; y < 768; y += kGridSpacing) {
      planar16::select_window_for_row(d.video, y);
      const auto row = planar16::row_start(y);
      for (int16_t x = 0; x < 1024; x += one_per_dot ? kGridSpacing : 8) {
        const uint8_t mask = one_per_dot ? planar16::BitMask[x & 7] : kTwoDots;
        planar16::masked_write(d.video, static_cast<uint16_t>(row + (x >> 3)), mask);
      }
    }
    planar16::flush_video_writes(d.video);
    benchmark::ClobberMemory();
  }
  per_item(state, kGridDots, "ns_per_dot");
}
void BM_BaselineMaskedWritePerDot(benchmark::State& state) { masked_writes_of_the_grid(state, true); }
void BM_BaselineMaskedWritePerGridByte(benchmark::State& state) { masked_writes_of_the_grid(state, false); }
BENCHMARK(BM_BaselineMaskedWritePerDot);
BENCHMARK(BM_BaselineMaskedWritePerGridByte);

constexpr int kListPoints = planar16::kMostPointListPairs;

// The base point, then offsets scattered over the screen, none of them (0, 0).
std::vector<int16_t> scattered_offsets() {
  std::vector<int16_t> words = {10, 10};
  uint32_t seed = 12345;
  for (int k = 1; k < kListPoints; ++k) {
    seed = seed * 1103515245 + 12345;
    words.push_back(static_cast<int16_t>(1 + (seed >> 8) % 1000));
    words.push_back(static_cast<int16_t>((seed >> 20) % 750));
  }
  return words;
}

void BM_PointList8190(benchmark::State& state) {
  Screen s;
  const std::vector<int16_t> words = scattered_offsets();
  std::vector<uint8_t> bytes;
  for (int16_t w : words) bytes.push_back(static_cast<uint8_t>(w)), bytes.push_back(static_cast<uint8_t>(static_cast<uint16_t>(w) >> 8));
  const planar16::FarAddress list = s.h.place(bytes);
  for (auto _ : state) {
    planar16::point_list(s.d(), kListPoints, list);
    planar16::flush_video_writes(s.d().video);
    benchmark::ClobberMemory();
  }
  per_item(state, kListPoints, "ns_per_point");
}
BENCHMARK(BM_PointList8190);

void BM_BaselineOnePixelLines(benchmark::State& state) {
  Screen s;
  const std::vector<int16_t> words = scattered_offsets();
  for (auto _ : state) {
    const int16_t bx = words[0], by = words[1];
    planar16::line(s.d(), bx, by, bx, by);
    for (size_t k = 2; k < words.size(); k += 2) {
      const auto x = static_cast<int16_t>(bx + words[k]), y = static_cast<int16_t>(by + words[k + 1]);
      planar16::line(s.d(), x, y, x, y);
    }
    planar16::flush_video_writes(s.d().video);
    benchmark::ClobberMemory();
  }
  per_item(state, kListPoints, "ns_per_point");
}
BENCHMARK(BM_BaselineOnePixelLines);

}  // namespace

// The longest calls found: huge radii, widths and grids at scale 1 and at scale 32,
// under XOR, each one whole call. In order: a full-screen fill_rect for comparison;
// dot grids of spacing 1 over the screen and over the largest window at scale 32
// (805 million dots on one pixel); the outline and the disc of radius 32767, the disc
// at scale 32; the oval of radii 32766 and 16383; the half ring of radius 32767;
// bands 32767 wide at 45° at scale 1 and 32, and with round ends at scale 32; bands
// 32767 wide just off 45° at scale 1 and 32; the zero-length band with its two discs
// of radius 16383.
struct LongCall {
  uint16_t scale;
  int16_t xmax, ymax;  // the clip window from (0, 0)
  std::function<void(Driver&)> call;
};

void run_long_call(benchmark::State& state, const LongCall& c) {
  Screen s;
  s.h.call_with_buffers("enter_graphics", 64);
  planar16::set_scale(s.d(), c.scale);
  planar16::set_clip(s.d(), 0, 0, c.xmax, c.ymax);
  planar16::xor_mode(s.d());
  for (auto _ : state) {
    c.call(s.d());
    planar16::flush_video_writes(s.d().video);
    benchmark::ClobberMemory();
  }
}

const LongCall LongCalls[] = {
    {1, 1023, 767, [](Driver& d) { planar16::fill_rect(d, 0, 0, 1023, 767); }},
    {1, 1023, 767, [](Driver& d) { planar16::dot_grid(d, 1); }},
    {32, 32767, 24575, [](Driver& d) { planar16::dot_grid(d, 1); }},
    {1, 1023, 767, [](Driver& d) { planar16::circle(d, 0, 0, 32767, 32767, 0); }},
    {1, 1023, 767, [](Driver& d) { planar16::circle(d, 0, 0, 32767, 32767, 1); }},
    {32, 32767, 24575, [](Driver& d) { planar16::circle(d, 0, 0, 32767, 32767, 1); }},
    {1, 1023, 767, [](Driver& d) { planar16::circle(d, 0, 384, 32766, 16383, 1); }},
    {1, 1023, 767, [](Driver& d) { planar16::fill_sector(d, {0, 0}, {0, -10}, {0, 10}, 1, 32767); }},
    {1, 1023, 767, [](Driver& d) { planar16::thick_line(d, 0, 0, 32767, 32767, 32767, 1); }},
    {32, 32767, 24575, [](Driver& d) { planar16::thick_line(d, 0, 0, 32767, 32767, 32767, 1); }},
    {32, 32767, 24575, [](Driver& d) { planar16::thick_line(d, 0, 0, 32767, 32767, 32767, 2); }},
    {1, 1023, 767, [](Driver& d) { planar16::thick_line(d, 0, 0, 32767, 30000, 32767, 2); }},
    {32, 32767, 24575, [](Driver& d) { planar16::thick_line(d, 0, 0, 32767, 30000, 32767, 2); }},
    {1, 1023, 767, [](Driver& d) { planar16::thick_line(d, 500, 384, 500, 384, 32767, 2); }},
};

void BM_LongestCalls(benchmark::State& state) { run_long_call(state, LongCalls[state.range(0)]); }
BENCHMARK(BM_LongestCalls)->DenseRange(0, std::size(LongCalls) - 1)->Unit(benchmark::kMillisecond);
