// Lines and rectangles, each beside its baseline:
// - fill_rect of the whole screen through the OperationTable's calling frame, against
//   std::memset of the 4 × 98,304 plane bytes it writes;
// - long x-major and y-major lines through `line`, per pixel, against a plain Bresenham
//   loop writing one byte per pixel into a 1024 × 768 byte array (the y-major line is
//   the screen's height, 768 pixels), and the same for a fixed set of seeded random
//   lines on the screen, of every direction and length;
// - a one-pixel line_rel through the calling frame, against reserved_op, which does
//   nothing behind the same frame.
// Each starts from a host in graphics mode with the screen as the clip window, drawing in
// colour 15 with OR.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "planar16/driver.hpp"
#include "planar16/entry/image.hpp"
#include "planar16/entry/operation_table.hpp"
#include "planar16/host/host.hpp"
#include "planar16/lines/lines.hpp"
#include "planar16/video/frame_buffer.hpp"

namespace {

constexpr size_t kPlaneBytes = 4 * 768 * 128;

void per_pixel(benchmark::State& state, int pixels) {
  state.counters["ns_per_pixel"] = benchmark::Counter(static_cast<double>(state.iterations()) * pixels,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void per_call(benchmark::State& state) {
  state.counters["ns_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FillRectFullScreenThroughFrame(benchmark::State& state) {
  planar16::host::GraphicsHost h;
  const int slot = planar16::find_operation("fill_rect");
  for (auto _ : state) {
    h.call(slot, {0, 0, 1023, 767});
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlaneBytes));
}
BENCHMARK(BM_FillRectFullScreenThroughFrame);

void BM_BaselineMemsetPlaneBytes(benchmark::State& state) {
  std::vector<uint8_t> planes(kPlaneBytes);
  uint8_t value = 0;
  for (auto _ : state) {
    std::memset(planes.data(), ++value, planes.size());
    benchmark::DoNotOptimize(planes.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kPlaneBytes));
}
BENCHMARK(BM_BaselineMemsetPlaneBytes);

struct LineCase {
  int16_t x1, y1, x2, y2;
  int pixels;
};
constexpr LineCase kXMajor = {10, 100, 1009, 400, 1000};
constexpr LineCase kYMajor = {100, 0, 400, 767, 768};

void line_through_driver(benchmark::State& state, LineCase c) {
  planar16::host::GraphicsHost h;
  planar16::Driver& d = h.driver();
  for (auto _ : state) {
    planar16::line(d, c.x1, c.y1, c.x2, c.y2);
    planar16::flush_video_writes(d.video);
    benchmark::ClobberMemory();
  }
  per_pixel(state, c.pixels);
}

// The same decision rule, one byte per pixel, no planes, windows or latches.
void plain_bresenham(std::vector<uint8_t>& screen, LineCase c) {
  int dx = std::abs(c.x2 - c.x1), dy = std::abs(c.y2 - c.y1);
  const int sx = c.x2 >= c.x1 ? 1 : -1, sy = c.y2 >= c.y1 ? 1 : -1;
  int x = c.x1, y = c.y1;
  if (dx > dy) {
    int e = 2 * dy - dx;
    for (int i = 0; i <= dx; ++i, x += sx) {
      screen[static_cast<size_t>(y) * 1024 + x] = 15;
      if (e > 0) y += sy, e += 2 * dy - 2 * dx;
      else e += 2 * dy;
    }
  } else {
    int e = 2 * dx - dy;
    for (int i = 0; i <= dy; ++i, y += sy) {
      screen[static_cast<size_t>(y) * 1024 + x] = 15;
      if (e > 0) x += sx, e += 2 * dx - 2 * dy;
      else e += 2 * dx;
    }
  }
}

void line_baseline(benchmark::State& state, LineCase c) {
  std::vector<uint8_t> screen(1024 * 768);
  for (auto _ : state) {
    LineCase v = c;
    benchmark::DoNotOptimize(v);
    plain_bresenham(screen, v);
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
  per_pixel(state, c.pixels);
}

void BM_LineXMajor1000(benchmark::State& state) { line_through_driver(state, kXMajor); }
void BM_BaselineBresenhamXMajor1000(benchmark::State& state) { line_baseline(state, kXMajor); }
void BM_LineYMajor768(benchmark::State& state) { line_through_driver(state, kYMajor); }
void BM_BaselineBresenhamYMajor768(benchmark::State& state) { line_baseline(state, kYMajor); }
BENCHMARK(BM_LineXMajor1000);
BENCHMARK(BM_BaselineBresenhamXMajor1000);
BENCHMARK(BM_LineYMajor768);
BENCHMARK(BM_BaselineBresenhamYMajor768);

std::vector<LineCase> random_lines() {
  std::mt19937 rng(18);
  std::uniform_int_distribution<int> x(0, 1023), y(0, 767);
  std::vector<LineCase> lines(512);
  for (LineCase& c : lines) {
    c = {static_cast<int16_t>(x(rng)), static_cast<int16_t>(y(rng)), static_cast<int16_t>(x(rng)),
         static_cast<int16_t>(y(rng)), 0};
    c.pixels = std::max(std::abs(c.x2 - c.x1), std::abs(c.y2 - c.y1)) + 1;
  }
  return lines;
}

int pixels_of(const std::vector<LineCase>& lines) {
  int pixels = 0;
  for (const LineCase& c : lines) pixels += c.pixels;
  return pixels;
}

void BM_LineRandom(benchmark::State& state) {
  planar16::host::GraphicsHost h;
  planar16::Driver& d = h.driver();
  const std::vector<LineCase> lines = random_lines();
  for (auto _ : state) {
    for (const LineCase& c : lines) planar16::line(d, c.x1, c.y1, c.x2, c.y2);
    planar16::flush_video_writes(d.video);
    benchmark::ClobberMemory();
  }
  per_pixel(state, pixels_of(lines));
}

void BM_BaselineBresenhamRandom(benchmark::State& state) {
  std::vector<uint8_t> screen(1024 * 768);
  const std::vector<LineCase> lines = random_lines();
  for (auto _ : state) {
    for (LineCase c : lines) {
      benchmark::DoNotOptimize(c);
      plain_bresenham(screen, c);
    }
    benchmark::DoNotOptimize(screen.data());
    benchmark::ClobberMemory();
  }
  per_pixel(state, pixels_of(lines));
}
BENCHMARK(BM_LineRandom);
BENCHMARK(BM_BaselineBresenhamRandom);

void BM_OnePixelLineRelThroughFrame(benchmark::State& state) {
  planar16::host::GraphicsHost h;
  h.call("move_to", {500, 300});
  const int slot = planar16::find_operation("line_rel");
  for (auto _ : state) {
    h.call(slot, {0, 0});
    benchmark::ClobberMemory();
  }
  per_call(state);
}
BENCHMARK(BM_OnePixelLineRelThroughFrame);

void BM_BaselineReservedOpThroughFrame(benchmark::State& state) {
  planar16::host::GraphicsHost h;
  const int slot = planar16::find_operation("reserved_op");
  for (auto _ : state) {
    h.call(slot, {0, 0, 0});
    benchmark::ClobberMemory();
  }
  per_call(state);
}
BENCHMARK(BM_BaselineReservedOpThroughFrame);

}  // namespace
