// Text lines of 64 characters, per character: bitmap text through text_p (byte-aligned
// and shifted), next to fill_rect of the same 512 × 8 pixel area in the same run; and
// size-3 stroke text through scaled_text_p, next to the same strokes drawn straight
// through line_rel. The stroke line is 1536 units long, so it is drawn at scale divisor
// 2 to lie wholly on the screen instead of being clipped.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "planar16/driver.hpp"
#include "planar16/host/host.hpp"
#include "planar16/lines/lines.hpp"
#include "planar16/lines/rectangles.hpp"
#include "planar16/text/stroke_font.hpp"
#include "planar16/text/text.hpp"

namespace {

constexpr int kCharacters = 64;
constexpr int16_t kBaseline = 300;

// A host in graphics mode (ScaleTable up to divisor 2), whole-screen clip, colour 15.
struct Setup {
  Setup() {
    h.call("set_origin", {0, 0});
    h.call("set_colour", {15});
    h.begin_call();
  }
  // Scale divisor 2, with the clip window still the whole screen.
  void halve_scale() {
    h.call("set_scale", {2});
    h.call("set_clip", {0, 0, 2047, 1535});
    h.begin_call();
  }
  planar16::FarAddress line() {
    std::string s;
    for (int i = 0; i < kCharacters; ++i) s += static_cast<char>('!' + i);
    return h.place_counted_string(s);
  }
  planar16::host::GraphicsHost h{2};
};

void per_character(benchmark::State& state) {
  state.SetItemsProcessed(state.iterations() * kCharacters);
  state.counters["ns_per_character"] = benchmark::Counter(
      kCharacters, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// range(0): the line's first column (0 byte-aligned, 3 shifted).
void BM_BitmapTextLine(benchmark::State& state) {
  Setup s;
  const planar16::FarAddress str = s.line();
  const auto x = static_cast<int16_t>(state.range(0));
  planar16::Driver& d = s.h.driver();
  for (auto _ : state) {
    planar16::text_p(d, str, x, kBaseline);
    planar16::flush_video_writes(d.video);
    benchmark::ClobberMemory();
  }
  per_character(state);
}
BENCHMARK(BM_BitmapTextLine)->Arg(0)->Arg(3);

// The area of the bitmap line, filled; per 8 × 8 cell.
void BM_FillRectTextArea(benchmark::State& state) {
  Setup s;
  planar16::Driver& d = s.h.driver();
  for (auto _ : state) {
    planar16::fill_rect(d, 0, kBaseline - 7, 8 * kCharacters - 1, kBaseline);
    planar16::flush_video_writes(d.video);
    benchmark::ClobberMemory();
  }
  per_character(state);
}
BENCHMARK(BM_FillRectTextArea);

void BM_StrokeTextLineSize3(benchmark::State& state) {
  Setup s;
  s.halve_scale();
  const planar16::FarAddress str = s.line();
  planar16::Driver& d = s.h.driver();
  for (auto _ : state) {
    planar16::scaled_text_p(d, str, 0, 2 * kBaseline, 3);
    planar16::flush_video_writes(d.video);
    benchmark::ClobberMemory();
  }
  per_character(state);
}
BENCHMARK(BM_StrokeTextLineSize3);

// The moves of the same line at size 3, taken from the font once, then replayed.
void BM_StrokeLinesSize3(benchmark::State& state) {
  Setup s;
  s.halve_scale();
  std::vector<planar16::StrokeMove> moves;
  for (int i = 0; i < kCharacters; ++i) {
    for (const uint16_t word : planar16::primary_glyph(static_cast<uint8_t>('!' + i))) {
      if (word == planar16::kEndOfGlyph) break;
      const planar16::StrokeMove m = planar16::decode_stroke(word);
      moves.push_back({static_cast<int16_t>(3 * m.dx), static_cast<int16_t>(3 * m.dy), m.pen_down});
    }
  }
  planar16::Driver& d = s.h.driver();
  for (auto _ : state) {
    planar16::move_to(d, 0, 2 * kBaseline);
    for (const planar16::StrokeMove& m : moves) {
      if (m.pen_down) {
        planar16::line_rel(d, m.dx, m.dy);
      } else {
        planar16::move_rel(d, m.dx, m.dy);
      }
    }
    planar16::flush_video_writes(d.video);
    benchmark::ClobberMemory();
  }
  per_character(state);
}
BENCHMARK(BM_StrokeLinesSize3);

}  // namespace
