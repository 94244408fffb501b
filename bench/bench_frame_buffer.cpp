// write_pixel_prepared along the diagonal (0, 0)–(767, 767), per pixel.
#include <benchmark/benchmark.h>

#include "planar16/driver.hpp"
#include "planar16/pc/emulated_pc.hpp"
#include "planar16/video/frame_buffer.hpp"

namespace {

// Builds the machine, sets the mode and prepares plotting once, outside the timed loop, so an
// iteration pays only for 768 pixel writes and one flush.
void BM_WritePixelPreparedDiagonal(benchmark::State& state) {
  planar16::pc::EmulatedPc pc;
  pc.bios().set_video_mode(0x5F);
  planar16::Driver d{pc.platform()};
  planar16::map_both_windows(d.video);
  d.video.plane_mask = 0x0F;
  planar16::prepare_plotting(d.video);
  for (auto _ : state) {
    for (int16_t i = 0; i < 768; ++i) planar16::write_pixel_prepared(d.video, i, i);
    // Flushing inside the loop charges any writes still pending to the iteration that made them.
    planar16::flush_video_writes(d.video);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 768);
  // The rate is pixels per second, and inverting it gives seconds per pixel: 768,000 pixels in
  // 1.536 ms come out as 2e-9, or 2 ns.
  state.counters["ns_per_pixel"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 768, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WritePixelPreparedDiagonal);

}  // namespace
