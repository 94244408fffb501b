// Bitmaps, the saved region, the band and the arrow, each beside its baseline:
// - save_region plus restore_region of 256 × 256 pixels (rows 384 to 639, across both
//   windows), per byte address, against std::memcpy of the same four-plane bytes out
//   and back;
// - read_band of 128 rows, per band byte, against a plain loop that ORs four plane bytes;
// - draw_bitmap of 256 × 256 pixels, aligned and at a column 8k + 3, per bitmap byte,
//   against fill_rect of the same area, per byte; codes 1 and 4 on the largest square
//   the transform takes (240 × 240), per bitmap byte;
// - an arrow move (place_cursor while shown), per call, against fill_rect of 16 × 16;
// - the slowest calls each operation can be made to do: a bitmap covering the screen
//   (shifted, and turned from the largest stored bitmap), the largest saved region, the
//   largest band.
// All calls go through the OperationTable's calling frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "planar16/entry/image.hpp"
#include "planar16/entry/operation_table.hpp"
#include "planar16/host/host.hpp"

namespace {

using planar16::FarAddress;
using planar16::host::Host;
using planar16::host::Words;

constexpr int kSide = 256;
constexpr int kBitmapBytes = kSide / 8 * kSide;  // 8,192: also the region's byte addresses
constexpr int kBandBytes = 128 * 128;

// A host in graphics mode, clip window = the screen, something drawn on it.
struct Screen {
  Screen() {
    h.handshake(planar16::kRequestColourCount);
    h.call_with_buffers("enter_graphics", 1);
    h.call("set_clip", {0, 0, 1023, 767});
    for (uint16_t y = 0; y < 768; y += 3) h.call("line", {0, y, 1023, static_cast<uint16_t>(767 - y)});
  }
  // A bitmap placed in the host's memory; it stays there (no begin_call follows).
  FarAddress place_bitmap(size_t bytes) {
    std::vector<uint8_t> bits(bytes);
    for (size_t i = 0; i < bytes; ++i) bits[i] = static_cast<uint8_t>(i * 37 + 11);
    h.begin_call();
    return h.place(bits);
  }
  Words bitmap_words(FarAddress bits, int rows, int bytes_per_row, int last_col = 0, int last_row = 0,
                     int code = 0) {
    Words w;
    planar16::host::push_far(w, bits);
    for (int v : {rows, bytes_per_row, 0, 0, last_col, last_row, code}) w.push_back(static_cast<uint16_t>(v));
    return w;
  }
  Host h;
};

// The call `name` with `words`, once per iteration.
void repeat_call(benchmark::State& state, Host& h, std::string_view name, const Words& words) {
  const int slot = planar16::find_operation(name);
  for (auto _ : state) {
    h.call(slot, words);
    benchmark::ClobberMemory();
  }
}

void per_item(benchmark::State& state, double items, const char* name) {
  state.counters[name] =
      benchmark::Counter(items, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_SaveRestoreRegion256(benchmark::State& state) {
  Screen s;
  const int save = planar16::find_operation("save_region");
  const int restore = planar16::find_operation("restore_region");
  for (auto _ : state) {
    s.h.call(save, {128, 384, 383, 639});
    s.h.call(restore, {});
    benchmark::ClobberMemory();
  }
  per_item(state, kBitmapBytes, "ns_per_address");
}
BENCHMARK(BM_SaveRestoreRegion256);

void BM_BaselineMemcpyRegion256(benchmark::State& state) {
  std::vector<uint8_t> planes(4 * 768 * 128), saved(4 * kBitmapBytes);
  for (auto _ : state) {
    for (int p = 0; p < 4; ++p)
      for (int r = 0; r < kSide; ++r)
        std::memcpy(&saved[(p * kSide + r) * 32], &planes[p * 98304 + (384 + r) * 128 + 16], 32);
    for (int p = 0; p < 4; ++p)
      for (int r = 0; r < kSide; ++r)
        std::memcpy(&planes[p * 98304 + (384 + r) * 128 + 16], &saved[(p * kSide + r) * 32], 32);
    benchmark::DoNotOptimize(planes.data());
    benchmark::ClobberMemory();
  }
  per_item(state, kBitmapBytes, "ns_per_address");
}
BENCHMARK(BM_BaselineMemcpyRegion256);

void BM_ReadBand128(benchmark::State& state) {
  Screen s;
  s.h.begin_call();
  Words w = {400, 128};
  planar16::host::push_far(w, s.h.place_output(6));
  repeat_call(state, s.h, "read_band", w);
  per_item(state, kBandBytes, "ns_per_band_byte");
}
BENCHMARK(BM_ReadBand128);

void BM_BaselineOrFourPlanes(benchmark::State& state) {
  std::vector<uint8_t> planes(4 * kBandBytes, 0x21), band(kBandBytes);
  for (auto _ : state) {
    benchmark::DoNotOptimize(planes.data());
    for (int i = 0; i < kBandBytes; ++i) {
      band[i] = static_cast<uint8_t>(planes[i] | planes[kBandBytes + i] | planes[2 * kBandBytes + i] |
                                     planes[3 * kBandBytes + i]);
    }
    benchmark::DoNotOptimize(band.data());
    benchmark::ClobberMemory();
  }
  per_item(state, kBandBytes, "ns_per_band_byte");
}
BENCHMARK(BM_BaselineOrFourPlanes);

void draw_bitmap_at(benchmark::State& state, int x) {
  Screen s;
  const Words w = s.bitmap_words(s.place_bitmap(kBitmapBytes), kSide, kSide / 8);
  s.h.call("move_to", {static_cast<uint16_t>(x), 300});
  repeat_call(state, s.h, "draw_bitmap", w);
  per_item(state, kBitmapBytes, "ns_per_byte");
}
void BM_DrawBitmap256Aligned(benchmark::State& state) { draw_bitmap_at(state, 400); }
void BM_DrawBitmap256Shifted(benchmark::State& state) { draw_bitmap_at(state, 403); }
BENCHMARK(BM_DrawBitmap256Aligned);
BENCHMARK(BM_DrawBitmap256Shifted);

void BM_BaselineFillRect256(benchmark::State& state) {
  Screen s;
  repeat_call(state, s.h, "fill_rect", {400, 300, 655, 555});
  per_item(state, kBitmapBytes, "ns_per_byte");
}
BENCHMARK(BM_BaselineFillRect256);

constexpr int kTurnSide = 240;  // (239 + 9)² < 65536
constexpr int kTurnBytes = kTurnSide / 8 * kTurnSide;

void draw_oriented(benchmark::State& state, int code) {
  Screen s;
  const Words w = s.bitmap_words(s.place_bitmap(kTurnBytes), kTurnSide, kTurnSide / 8, kTurnSide - 1,
                                 kTurnSide - 1, code);
  s.h.call("move_to", {400, 300});
  repeat_call(state, s.h, "draw_bitmap", w);
  per_item(state, kTurnBytes, "ns_per_byte");
}
void BM_DrawBitmap240Code1(benchmark::State& state) { draw_oriented(state, 1); }
void BM_DrawBitmap240Code4(benchmark::State& state) { draw_oriented(state, 4); }
BENCHMARK(BM_DrawBitmap240Code1);
BENCHMARK(BM_DrawBitmap240Code4);

void BM_ArrowMove(benchmark::State& state) {
  Screen s;
  const int slot = planar16::find_operation("place_cursor");
  uint16_t x = 0;
  for (auto _ : state) {
    x = static_cast<uint16_t>((x + 37) % 1000);
    s.h.call(slot, {1, x, 300});
    benchmark::ClobberMemory();
  }
  per_item(state, 1, "ns_per_call");
}
BENCHMARK(BM_ArrowMove);

void BM_BaselineFillRect16(benchmark::State& state) {
  Screen s;
  repeat_call(state, s.h, "fill_rect", {403, 300, 418, 315});
  per_item(state, 1, "ns_per_call");
}
BENCHMARK(BM_BaselineFillRect16);

// The slowest calls: the whole screen from a bitmap 4096 bytes wide and 32767 rows high
// (only its on-screen part is walked), the largest turn (A = 246, C = 248), the largest
// region and the largest band.
void BM_WorstBitmapScreen(benchmark::State& state) {
  Screen s;
  const Words w = s.bitmap_words(s.place_bitmap(0xE000), 32767, 4096);
  s.h.call("move_to", {0xFFFB, 0xFFFB});  // (−5, −5)
  repeat_call(state, s.h, "draw_bitmap", w);
  per_item(state, 1, "ns_per_call");
}
BENCHMARK(BM_WorstBitmapScreen)->Unit(benchmark::kMillisecond);

void BM_WorstBitmapTurn(benchmark::State& state) {
  Screen s;
  const Words w = s.bitmap_words(s.place_bitmap(247 * 32), 247, 32, 246, 248, 3);
  s.h.call("move_to", {3, 0});
  repeat_call(state, s.h, "draw_bitmap", w);
  per_item(state, 1, "ns_per_call");
}
BENCHMARK(BM_WorstBitmapTurn)->Unit(benchmark::kMillisecond);

void BM_WorstSaveRegion(benchmark::State& state) {
  Screen s;
  repeat_call(state, s.h, "save_region", {0, 400, 1023, 653});
  per_item(state, 1, "ns_per_call");
}
BENCHMARK(BM_WorstSaveRegion)->Unit(benchmark::kMillisecond);

void BM_WorstRestoreRegion(benchmark::State& state) {
  Screen s;
  const int save = planar16::find_operation("save_region");
  const int restore = planar16::find_operation("restore_region");
  for (auto _ : state) {
    state.PauseTiming();
    s.h.call(save, {0, 400, 1023, 653});
    state.ResumeTiming();
    s.h.call(restore, {});
  }
  per_item(state, 1, "ns_per_call");
}
BENCHMARK(BM_WorstRestoreRegion)->Unit(benchmark::kMillisecond);

}  // namespace
