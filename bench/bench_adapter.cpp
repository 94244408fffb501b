// The adapter's hot path against the memory bandwidth it could at best reach: OR-ing a
// byte into all four planes of every visible address, row by row through the windows
// as the driver's spans do, next to a plain memset of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "planar16/pc/vga.hpp"
#include "planar16/pc/video_bios.hpp"

namespace {

constexpr int kRows = 768;
constexpr uint32_t kRowBytes = 128;
constexpr int64_t kAddresses = int64_t{kRows} * kRowBytes;  // 98,304
constexpr size_t kPlaneBytes = 4 * static_cast<size_t>(kAddresses);

void set_graphics(planar16::pc::EmulatedAdapter& adapter, uint8_t index, uint8_t value) {
  adapter.write_port(planar16::kGraphicsIndexPort, index);
  adapter.write_port(planar16::kGraphicsDataPort, value);
}

void report(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kAddresses);
  state.counters["ns_per_address"] = benchmark::Counter(
      static_cast<double>(kAddresses),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_MaskedWriteRunsScreen(benchmark::State& state) {
  planar16::pc::EmulatedAdapter adapter;
  planar16::pc::EmulatedVideoBios bios(adapter);
  bios.set_video_mode(0x5F);
  set_graphics(adapter, planar16::kGraphicsMiscellaneous, 0x01);  // A000h-BFFFh, as the driver opens it
  set_graphics(adapter, planar16::kGraphicsDataRotate, planar16::kFunctionOr);
  planar16::VideoAdapter& video = adapter;
  for (auto _ : state) {
    for (int y = 0; y < kRows; ++y) {
      const uint16_t window = y < 512 ? planar16::kWindowA : planar16::kWindowB;
      video.masked_write_run(window, static_cast<uint16_t>(y * kRowBytes), kRowBytes, 0xFF);
    }
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(BM_MaskedWriteRunsScreen);

void BM_MemsetPlanes(benchmark::State& state) {
  std::vector<uint8_t> planes(kPlaneBytes);
  for (auto _ : state) {
    benchmark::DoNotOptimize(planes.data());
    std::memset(planes.data(), 0xFF, planes.size());
    benchmark::ClobberMemory();
  }
  report(state);
}
BENCHMARK(BM_MemsetPlanes);

}  // namespace
