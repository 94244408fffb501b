// Sectors, circles, thick lines, dot grids and point lists against their reduction to
// line and fill_rect calls, plotted offsets, device spans and dots: the operation runs on
// one PC, the primitives of the reference replay on another, and both screens, the
// current position and the ScratchBuffer must agree byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "planar16/driver.hpp"
#include "planar16/entry/image.hpp"
#include "planar16/entry/operation_table.hpp"
#include "planar16/host/host.hpp"
#include "planar16/lines/lines.hpp"
#include "planar16/lines/rectangles.hpp"
#include "shapes_reference.hpp"
#include "planar16/state/drawing_state.hpp"
#include "planar16/video/frame_buffer.hpp"

namespace planar16 {
namespace {

using test::ListPair;
using test::ShapeCall;
using test::ShapeModel;
using test::SpanEntry;

// The order counts: operator<< and ShapesReference::set use the value as an index into their
// arrays of mode names, so a new or moved enumerator needs the same change in both arrays.
enum class Mode { normal, exclusive, highlight };

// Fields are plain ints so that a test may compute with them freely; set cuts them to 16 bits for
// the driver and the model alike. The defaults clip to the full 1024 by 768 screen at scale 1.
// xmin may exceed xmax, which stores a crossed window.
struct Setting {
  int scale = 1;
  int xmin = 0, ymin = 0, xmax = 1023, ymax = 767;
  int origin_x = 0, origin_y = 0;
  int colour = 15;
  Mode mode = Mode::normal;
  int cp_x = 0, cp_y = 0;
};

std::ostream& operator<<(std::ostream& os, const Setting& s) {
  static constexpr const char* Modes[] = {"or", "xor", "highlight"};
  return os << "scale " << s.scale << " clip " << s.xmin << "," << s.ymin << " " << s.xmax << "," << s.ymax
            << " origin " << s.origin_x << "," << s.origin_y << " colour " << s.colour << " "
            << Modes[static_cast<int>(s.mode)] << " cp " << s.cp_x << "," << s.cp_y;
}

// Arguments are ints here and become words later, so -3 reaches the driver as 0xFFFD. Both sides
// make the same cut, compare for the driver and run_model for the reference.
struct Call {
  std::string op;
  std::vector<int> args;
  std::vector<ListPair> list;  // point_list only; its far address is added to args
};

std::ostream& operator<<(std::ostream& os, const Call& c) {
  os << c.op << "(";
  for (size_t i = 0; i < c.args.size(); ++i) os << (i ? "," : "") << c.args[i];
  if (!c.list.empty()) {
    os << "; list";
    // A list may hold thousands of pairs, so a failure message prints the first twelve and then
    // the length.
    for (size_t i = 0; i < c.list.size() && i < 12; ++i) os << " " << c.list[i].x << "," << c.list[i].y;
    if (c.list.size() > 12) os << " … (" << c.list.size() << " pairs)";
  }
  return os << ")";
}

// 0x4000 bytes hold 4096 span entries of two words each, which is why compare walks this area four
// bytes at a time.
constexpr uint16_t kScratchBytes = 0x4000;

class ShapesReference : public ::testing::Test {
 protected:
  // The same drawing state on both PCs and in the model; both screens cleared.
  void set(const Setting& s) {
    for (host::Host* h : {&real, &replay}) {
      static constexpr const char* ModeOps[] = {"normal_mode", "xor_mode", "highlight_mode"};
      call(*h, ModeOps[static_cast<int>(s.mode)], {});
      call(*h, "set_colour", {s.colour});
      call(*h, "set_scale", {s.scale});
      call(*h, "set_clip", {s.xmin, s.ymin, s.xmax, s.ymax});
      call(*h, "set_origin", {s.origin_x, s.origin_y});
      call(*h, "move_to", {s.cp_x, s.cp_y});
      h->pc().adapter().clear_planes();
    }
    model.set_scale(static_cast<uint16_t>(s.scale));
    model.set_clip(w16(s.xmin), w16(s.ymin), w16(s.xmax), w16(s.ymax));
    model.set_origin(w16(s.origin_x), w16(s.origin_y));
    model.move_to(w16(s.cp_x), w16(s.cp_y));
  }

  // Runs `c` for real and through the reference; "" when screen, state and scratch agree.
  std::string compare(const Call& c) {
    // Scratch and drawing state are copied before the call: whatever the reference does not claim
    // to change must come out equal to these copies.
    const std::vector<uint8_t> scratch_before = scratch();
    DrawingState expected_state = real.driver().drawing;
    std::vector<uint16_t> words;
    for (int a : c.args) words.push_back(static_cast<uint16_t>(a));
    real.begin_call();
    if (c.op == "point_list") {
      // Each coordinate is stored low byte first, x before y: the pair 100,-1 becomes 64 00 FF FF.
      // The far address of the list follows the count in the argument words.
      std::vector<uint8_t> bytes;
      for (ListPair p : c.list)
        for (int16_t v : {p.x, p.y}) bytes.push_back(static_cast<uint8_t>(v)), bytes.push_back(static_cast<uint8_t>(v >> 8));
      host::push_far(words, real.place(bytes));
    }
    const host::CallResult r = real.call(find_operation(c.op), words);
    if (!r.returned) return "did not return: " + r.error;
    // The operation takes its own arguments off the stack, two bytes a word: fill_sector with its
    // eight words must remove 16 bytes. The list's far address is in `words` by now, so it is
    // counted too.
    if (r.bytes_removed != 2 * words.size()) return "removed " + std::to_string(r.bytes_removed) + " bytes";
    // The model must run before the replay, which draws from model.calls, and it starts from the
    // current position that set gave it.
    run_model(c);
    replay_model();

    std::ostringstream out;
    // The current position is the one part of the drawing state that may change. The rest is held
    // to the copy taken before the call, so a stray write to the clip window or the colour also
    // fails here.
    expected_state.cp_x = model.cp_x, expected_state.cp_y = model.cp_y;
    const DrawingState& got = real.driver().drawing;
    if (!(got == expected_state))
      out << "current position " << got.cp_x << "," << got.cp_y << ", expected " << model.cp_x << "," << model.cp_y
          << " (or another state field changed); ";
    const auto a = real.pc().adapter().words(), b = replay.pc().adapter().words();
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i] == b[i]) continue;
      // One element covers eight pixels and 128 elements make a row of 1024: index 300 is row 2,
      // element 44, so its first pixel is at x 352.
      const int y = static_cast<int>(i / 128), x0 = static_cast<int>(i % 128) * 8;
      // The elements differ, so if the first seven pixels agree the eighth must be the odd one
      // out; the search can stop at 7 without testing it.
      int k = 0;
      while (k < 7 && real.pc().adapter().pixel(x0 + k, y) == replay.pc().adapter().pixel(x0 + k, y)) ++k;
      out << "device pixel (" << x0 + k << ", " << y << ") is " << int{real.pc().adapter().pixel(x0 + k, y)}
          << ", expected " << int{replay.pc().adapter().pixel(x0 + k, y)} << "; ";
      break;
    }
    std::vector<uint8_t> expected_scratch = scratch_before;
    // With no span buffer from the model the expected scratch stays as it was, so an operation
    // that should not touch the area is checked for that as well.
    if (model.span_buffer) {
      for (size_t i = 0; i < model.span_buffer->size(); ++i) {
        const SpanEntry e = (*model.span_buffer)[i];
        for (int k = 0; k < 4; ++k) {
          // An entry lies in memory as min then max, low byte first: entry 2 holding -1 and 258
          // fills bytes 8 to 11 with FF FF 02 01.
          const int16_t v = k < 2 ? e.min : e.max;
          expected_scratch[4 * i + k] = static_cast<uint8_t>(k % 2 ? v >> 8 : v);
        }
      }
    }
    const std::vector<uint8_t> scratch_after = scratch();
    for (size_t i = 0; i < kScratchBytes; i += 4) {
      if (std::equal(&scratch_after[i], &scratch_after[i] + 4, &expected_scratch[i])) continue;
      // The cast restores the sign: bytes FF FF are joined as 65535 and print as -1.
      const auto word = [](const std::vector<uint8_t>& s, size_t at) { return static_cast<int16_t>(s[at] | s[at + 1] << 8); };
      out << "SpanBuffer entry " << i / 4 << " is (" << word(scratch_after, i) << ", " << word(scratch_after, i + 2)
          << "), expected (" << word(expected_scratch, i) << ", " << word(expected_scratch, i + 2) << "); ";
      break;
    }
    // An empty string is the sign of agreement that check tests for. Otherwise the first sixteen
    // reference calls are added, to show which primitive the differing pixel should have come
    // from.
    if (out.str().empty()) return "";
    out << model.calls.size() << " reference calls:";
    for (size_t i = 0; i < model.calls.size() && i < 16; ++i) out << " " << model.calls[i];
    return out.str();
  }

  // Compares one case, adding a failure that names it.
  bool check(const Setting& s, const Call& c) {
    set(s);
    const std::string difference = compare(c);
    if (!difference.empty()) ADD_FAILURE() << s << "\n" << c << "\n" << difference;
    return difference.empty();
  }

  // The cases of a random comparison, stopping after a few failures.
  template <class Generate>
  void random_cases(int count, uint32_t seed, Generate generate) {
    // A fixed seed repeats the same cases on each run with one standard library, though another
    // library's distributions may draw differently. Adding or removing a draw in a generator
    // shifts the cases after it.
    std::mt19937 rng(seed);
    int failures = 0;
    for (int i = 0; i < count && failures < 5; ++i) {
      const auto [s, c] = generate(rng);
      if (!check(s, c)) ++failures;
    }
  }

  host::GraphicsHost real{64}, replay{64};
  ShapeModel model;

 private:
  // Keeps the low 16 bits, as the argument words do: an origin of -38159 becomes 27377.
  static int16_t w16(int v) { return static_cast<int16_t>(v); }

  static void call(host::Host& h, std::string_view name, const std::vector<int>& args) {
    std::vector<uint16_t> words;
    for (int a : args) words.push_back(static_cast<uint16_t>(a));
    const host::CallResult r = h.call(find_operation(name), words);
    // ASSERT_TRUE returns from this helper alone. A failed set-up operation is therefore reported
    // by name while set carries on with the next one.
    ASSERT_TRUE(r.returned) << name << ": " << r.error;
  }

  std::vector<uint8_t> scratch() {
    // The area is read from `real` alone: the replay draws primitives and its scratch contents are
    // not compared.
    const FarAddress start = real.driver().graphics.scratch_start;
    std::vector<uint8_t> bytes(kScratchBytes);
    for (uint16_t i = 0; i < kScratchBytes; ++i) bytes[i] = real.read8(start.plus(i));
    return bytes;
  }

  void run_model(const Call& c) {
    // Eight slots suit the longest call, fill_sector; a shorter call leaves the rest at zero.
    std::array<int16_t, 8> a{};
    for (size_t i = 0; i < c.args.size() && i < a.size(); ++i) a[i] = w16(c.args[i]);
    // For the parameters the model takes as unsigned words: fill values, thick line modes and grid
    // spacings.
    const auto u = [&](int i) { return static_cast<uint16_t>(a[i]); };
    if (c.op == "fill_sector") {
      model.fill_sector(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
    } else if (c.op == "circle") {
      model.circle(a[0], a[1], a[2], a[3], u(4));
    } else if (c.op == "circle_rel") {
      model.circle_rel(a[0], a[1], a[2], a[3], u(4));
    } else if (c.op == "thick_line") {
      model.thick_line(a[0], a[1], a[2], a[3], a[4], u(5));
    } else if (c.op == "thick_line_rel") {
      model.thick_line_rel(a[0], a[1], a[2], u(3));
    } else if (c.op == "dot_grid") {
      model.dot_grid(u(0));
    } else if (c.op == "dot_grid_offset") {
      model.dot_grid_offset(u(0), a[1], a[2]);
    } else if (c.op == "point_list") {
      // The model takes the pairs straight from the case, while the driver reads them from memory
      // through the far address. The count goes separately because it may differ from the list's
      // length.
      model.point_list(a[0], c.list);
    } else {
      // An operation new to these tests needs a branch above, or its cases fail here by name.
      ADD_FAILURE() << "no reference for " << c.op;
    }
  }

  // The reference's primitives through the driver's own line, rectangle and pixel
  // routines, each ended as an operation ends.
  void replay_model() {
    Driver& d = replay.driver();
    for (const ShapeCall& c : model.calls) {
      run_operation(d, [&] {
        switch (c.kind) {
          case ShapeCall::kLine: line(d, c.a, c.b, c.c, c.d); break;
          case ShapeCall::kFillRect: fill_rect(d, c.a, c.b, c.c, c.d); break;
          case ShapeCall::kPlotOffset:
            d.drawing.cp_x = c.a, d.drawing.cp_y = c.b;
            prepare_plotting(d.video);
            plot_offset(d, c.c, c.d);
            break;
          case ShapeCall::kDeviceSpan: rasterize_solid_line(d.video, c.a, c.b, c.c, c.b); break;
          case ShapeCall::kDevicePixel: write_pixel(d.video, c.a, c.b); break;
        }
      });
    }
  }
};

// ---------------------------------------------------------------------------------
// Random cases within the host's contract.

int uniform(std::mt19937& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// A clip window whose image at the origin lies on the screen and whose logical extent
// lies within the scale's table span; now and then one stored crossed, which holds no point.
Setting random_setting(std::mt19937& rng) {
  Setting s;
  // Repeated entries are weights: scale 1 comes up in four cases of ten, scale 2 in two, and the
  // others in one each.
  s.scale = std::array{1, 1, 1, 1, 2, 2, 3, 4, 7, 40}[uniform(rng, 0, 9)];
  s.origin_x = uniform(rng, 0, 1) ? uniform(rng, 0, 60) : uniform(rng, 0, 1023);
  s.origin_y = uniform(rng, 0, 1) ? uniform(rng, 0, 60) : uniform(rng, 0, 767);
  // Counts the device columns and rows left from the origin to the edge: an origin at x 1000
  // leaves between 1 and 24 columns.
  const int columns = uniform(rng, 1, 1024 - s.origin_x), rows = uniform(rng, 1, 768 - s.origin_y);
  // These bounds are the extents whose last point falls in the last chosen column: 10 columns at
  // scale 3 give 27 to 29, and each divided by 3 is 9. The cap matters at scale 40, where 1024
  // columns would need up to 40,959.
  const int x_extent = std::min(uniform(rng, (columns - 1) * s.scale, columns * s.scale - 1), 32759);
  const int y_extent = std::min(uniform(rng, (rows - 1) * s.scale, rows * s.scale - 1), 32759);
  // Two windows in three start near zero. The std::max keeps the range in order, as the
  // distribution requires: an extent of 32,759 would otherwise ask for -16000 up to -16759.
  s.xmin = uniform(rng, 0, 2) ? uniform(rng, -400, 400) : uniform(rng, -16000, std::max(-16000, 16000 - x_extent));
  s.ymin = uniform(rng, 0, 2) ? uniform(rng, -400, 400) : uniform(rng, -16000, std::max(-16000, 16000 - y_extent));
  // Holds the far bound to 32000 at most: an extent of 32,759 forces xmin down to -759 or lower.
  s.xmin = std::min(s.xmin, 32000 - x_extent), s.ymin = std::min(s.ymin, 32000 - y_extent);
  s.xmax = s.xmin + x_extent, s.ymax = s.ymin + y_extent;
  if (uniform(rng, 0, 30) == 0) std::swap(s.xmin, s.xmax);
  if (uniform(rng, 0, 30) == 0) std::swap(s.ymin, s.ymax);
  // Colour 0 is left to about one case in 256, since XOR with 0 changes no pixel and such a case
  // shows little.
  s.colour = uniform(rng, 0, 15) == 0 ? uniform(rng, 0, 15) : uniform(rng, 1, 15);
  // XOR gets twice the weight because it exposes a pixel written twice, which the OR of normal
  // mode hides.
  s.mode = std::array{Mode::normal, Mode::exclusive, Mode::exclusive, Mode::highlight}[uniform(rng, 0, 3)];
  return s;
}

// A coordinate on the axis lo..hi of the window: inside, near a bound, around it, or
// anywhere within ±`reach`.
int around(std::mt19937& rng, int lo, int hi, int reach = 16000) {
  // A crossed window arrives with its bounds reversed, and both the extent and the distribution
  // need them in order.
  if (lo > hi) std::swap(lo, hi);
  const int extent = hi - lo;
  switch (uniform(rng, 0, 3)) {
    case 0: return uniform(rng, lo, hi);
    // This choice and the one above ignore `reach`, so a caller with a tighter limit must clamp
    // the result itself.
    case 1: return (uniform(rng, 0, 1) ? lo : hi) + uniform(rng, -12, 12);
    case 2: return std::clamp(uniform(rng, lo - extent / 2 - 40, hi + extent / 2 + 40), -reach, reach);
    default: return uniform(rng, -reach, reach);
  }
}

// A size mostly small, sometimes up to `most`.
int size(std::mt19937& rng, int most) {
  // The two small ranges ignore `most`, which works because the callers pass 300 or more.
  switch (uniform(rng, 0, 3)) {
    case 0: return uniform(rng, 0, 4);
    case 1: return uniform(rng, 0, 24);
    default: return uniform(rng, 0, most);
  }
}

TEST_F(ShapesReference, RandomSectorsMatchTheirEdgesArcsAndSpans) {
  random_cases(3000, 1701, [](std::mt19937& rng) {
    Setting s = random_setting(rng);
    s.cp_x = uniform(rng, -100, 100), s.cp_y = uniform(rng, -100, 100);
    // Now and then a ring of radii up to 32000; the centre keeps it within the words.
    const bool big = uniform(rng, 0, 40) == 0;
    // About one ring in thirteen has an inner radius of zero or less, and the width below gets the
    // same treatment more rarely, so the degenerate cases are drawn too.
    const int inner = uniform(rng, 0, 12) == 0 ? uniform(rng, -3, 0) : (big ? uniform(rng, 1, 16000) : size(rng, 300));
    const int width = uniform(rng, 0, 20) == 0 ? uniform(rng, -4, 0) : (big ? uniform(rng, 0, 16000) : size(rng, 300));
    // The centre plus the outer radius must stay within 32000: inner 300 and width 300 leave a
    // reach of 31400, while 16000 and 16000 pin the centre to zero. Negative sizes count as zero
    // here.
    const int reach = 32000 - std::max(inner, 0) - std::max(width, 0);
    const int cx = std::clamp(around(rng, s.xmin, s.xmax), -reach, reach);
    const int cy = std::clamp(around(rng, s.ymin, s.ymax), -reach, reach);
    // Direction vectors of every kind: axes, diagonals, tiny, long, zero, either side.
    const auto direction = [&]() -> std::array<int, 2> {
      switch (uniform(rng, 0, 5)) {
        case 0: return {0, uniform(rng, -30, 30)};
        case 1: return {uniform(rng, -30, 30), 0};
        case 2: {
          const int k = uniform(rng, -40, 40);
          return {k, uniform(rng, 0, 1) ? k : -k};
        }
        case 3: return {uniform(rng, -3, 3), uniform(rng, -3, 3)};
        case 4: return {uniform(rng, -20000, 20000), uniform(rng, -20000, 20000)};
        default: return {uniform(rng, -400, 400), uniform(rng, -400, 400)};
      }
    };
    auto u = direction(), v = direction();
    // Flips the second vector when the two point to opposite sides of the centre. The products
    // stay below 2^31 because components do not exceed 20000.
    if (uniform(rng, 0, 2) == 0 && u[0] * v[0] < 0) v[0] = -v[0];  // mostly one side
    // Direction points are words: the vectors are cut where the point would pass ±32767.
    for (auto* d : {&u, &v}) (*d)[0] = std::clamp((*d)[0], -32767 - cx, 32767 - cx), (*d)[1] = std::clamp((*d)[1], -32767 - cy, 32767 - cy);
    return std::pair{s, Call{"fill_sector", {cx, cy, cx + u[0], cy + u[1], cx + v[0], cy + v[1], inner, width}, {}}};
  });
}

TEST_F(ShapesReference, RandomCirclesAndOvalsMatchTheirPointsSpansAndBands) {
  random_cases(3000, 2112, [](std::mt19937& rng) {
    Setting s = random_setting(rng);
    // Radii times the scale stay within 12000, so every span fits the line's domain;
    // now and then up to 16000, about the centre of the word range.
    const bool big = uniform(rng, 0, 30) == 0;
    const int most = big ? 16000 / s.scale : std::min(300, 12000 / s.scale);
    const int rx = size(rng, most);
    // A third of the shapes are true circles, a third ovals whose radii differ by at most 3, and a
    // third have unrelated radii, so the border between circle and oval is hit often.
    const int ry = uniform(rng, 0, 2) == 0 ? rx : (uniform(rng, 0, 1) ? std::clamp(rx + uniform(rng, -3, 3), 0, most) : size(rng, most));
    // 0x100 has a zero low byte and 0x201 has 1 in it, so a test of the low byte gives another
    // answer than a test of the whole word.
    const int fill = std::array{0, 0, 1, 1, 0xFF, 0x100, 0x201}[uniform(rng, 0, 6)];
    s.cp_x = around(rng, s.xmin, s.xmax), s.cp_y = around(rng, s.ymin, s.ymax);
    // Big radii are kept out of circle_rel because its centre follows the current position, which
    // is not clamped to their reach.
    if (!big && uniform(rng, 0, 1)) {
      return std::pair{s, Call{"circle_rel", {uniform(rng, -300, 300), uniform(rng, -300, 300), rx, ry, fill}, {}}};
    }
    const int reach = big ? 16000 - std::max(rx, ry) * s.scale : 16000;
    const int cx = std::clamp(around(rng, s.xmin, s.xmax), -reach, reach);
    const int cy = std::clamp(around(rng, s.ymin, s.ymax), -reach, reach);
    return std::pair{s, Call{"circle", {cx, cy, rx, ry, fill}, {}}};
  });
}

TEST_F(ShapesReference, RandomThickLinesMatchTheirSidesRectanglesLinesAndSpans) {
  random_cases(4000, 3301, [](std::mt19937& rng) {
    Setting s = random_setting(rng);
    // Widths mostly up to 300, now and then up to 8000; the corners stay within the words.
    const int width = uniform(rng, 0, 30) == 0 ? uniform(rng, 0, 1) : (uniform(rng, 0, 30) == 0 ? uniform(rng, 300, 8000) : size(rng, 300));
    const int reach = 32000 - width;
    const int x1 = std::clamp(around(rng, s.xmin, s.xmax, 12000), -reach, reach);
    const int y1 = std::clamp(around(rng, s.ymin, s.ymax, 12000), -reach, reach);
    int x2 = around(rng, s.xmin, s.xmax, 12000), y2 = around(rng, s.ymin, s.ymax, 12000);
    // Two draws in eight keep the free end point. The others force a horizontal, a vertical, a
    // single point, an exact diagonal, and two ranges of short lines.
    switch (uniform(rng, 0, 7)) {
      case 0: y2 = y1; break;
      case 1: x2 = x1; break;
      case 2: x2 = x1, y2 = y1; break;
      case 3: y2 = y1 + (uniform(rng, 0, 1) ? 1 : -1) * (x2 - x1); break;
      case 4: x2 = x1 + uniform(rng, -6, 6), y2 = y1 + uniform(rng, -6, 6); break;
      case 5: x2 = x1 + uniform(rng, -60, 60), y2 = y1 + uniform(rng, -60, 60); break;
      default: break;
    }
    // The first clamp limits the difference to 16000. The second cannot widen it, since x1 already
    // lies within the reach, but either may bend a diagonal chosen above away from 45°.
    x2 = std::clamp(std::clamp(x2, x1 - 16000, x1 + 16000), -reach, reach);
    y2 = std::clamp(std::clamp(y2, y1 - 16000, y1 + 16000), -reach, reach);
    const int mode = std::array{0, 1, 2, 2, 3, 0x102, 0x100, 0xFF}[uniform(rng, 0, 7)];
    // The position is set to the first end, so the relative form describes the same band as the
    // absolute one.
    s.cp_x = x1, s.cp_y = y1;
    if (uniform(rng, 0, 3) == 0) return std::pair{s, Call{"thick_line_rel", {x2 - x1, y2 - y1, width, mode}, {}}};
    return std::pair{s, Call{"thick_line", {x1, y1, x2, y2, width, mode}, {}}};
  });
}

// At scale 1, a window whose image lies on the screen, at small coordinates or anywhere
// within ±x_reach across and anywhere in the 16 bits down; any colour and function.
Setting screen_window_at_scale_1(std::mt19937& rng, int x_reach) {
  Setting s;
  s.origin_x = uniform(rng, 0, 1023), s.origin_y = uniform(rng, 0, 767);
  const int columns = uniform(rng, 1, 1024 - s.origin_x), rows = uniform(rng, 1, 768 - s.origin_y);
  s.xmin = uniform(rng, 0, 1) ? uniform(rng, -40, 40) : uniform(rng, -x_reach, x_reach - 1 - columns);
  s.ymin = uniform(rng, 0, 1) ? uniform(rng, -40, 40) : uniform(rng, -32768, 32767 - rows);
  s.xmax = s.xmin + columns - 1, s.ymax = s.ymin + rows - 1;
  s.colour = uniform(rng, 1, 15);
  s.mode = std::array{Mode::normal, Mode::exclusive, Mode::highlight}[uniform(rng, 0, 2)];
  return s;
}

// Filled circles at scale 1 up to the radius of the widest band's round ends, through
// windows anywhere, with centres near the window, a radius or its 45° share away, or
// anywhere: the walk goes ahead at once to where its rows reach the window, also where
// they reach it twice or wrap into it across the 16 bits.
TEST_F(ShapesReference, LargeFilledCirclesMatchTheirSpans) {
  random_cases(600, 7171, [](std::mt19937& rng) {
    Setting s = screen_window_at_scale_1(rng, 16000);
    const int r = uniform(rng, 0, 3) == 0 ? 16383 : uniform(rng, 1, 16383);
    const auto centre = [&](int lo, int hi) {
      const int reach = std::array{r, r * 7071 / 10000, 0}[uniform(rng, 0, 2)] + uniform(rng, -400, 400);
      return uniform(rng, 0, 3) == 0 ? uniform(rng, -32768, 32767) : (uniform(rng, 0, 1) ? lo - reach : hi + reach);
    };
    // The spans' ends stay within the words; the rows may wrap.
    const int cx = std::clamp(centre(s.xmin, s.xmax), -32768 + r, 32767 - r);
    const int cy = std::clamp(centre(s.ymin, s.ymax), -32768, 32767);
    return std::pair{s, Call{"circle", {cx, cy, r, r, 1}, {}}};
  });
}

// The widest 45° bands at scale 1: ends up to 32767 apart and widths up to 32767, placed
// so that the band's lines wrap across the 16 bits while passing a window on the
// screen. The wrap can turn a line's clip into a single pixel, shorten it, move it onto
// another line's 45° line or turn it to the other slope; each line must still draw
// what it draws alone, under XOR pair by pair.
TEST_F(ShapesReference, WidestDiagonalBandsWhoseLinesWrapMatchTheirLines) {
  // Falling, its gap lines rise; one line's clip comes onto a gap line's stretch.
  for (const Mode m : {Mode::normal, Mode::exclusive}) {
    Setting s;
    s.mode = m;
    check(s, {"thick_line", {0, 0, -32767, 32767, 32767, 2}, {}});
  }
  random_cases(1000, 6464, [](std::mt19937& rng) {
    Setting s = screen_window_at_scale_1(rng, 32768);
    const int length = uniform(rng, 0, 3) ? 32767 : uniform(rng, 20000, 32767);
    const int width = uniform(rng, 0, 1) ? 32767 : uniform(rng, 1000, 32767);
    const int sx = uniform(rng, 0, 1) ? 1 : -1, sy = uniform(rng, 0, 1) ? 1 : -1;
    // The first end at a bound of the window, near it or anywhere; the second follows in
    // 16 bits.
    const auto start = [&](int lo, int hi) {
      switch (uniform(rng, 0, 2)) {
        case 0: return (uniform(rng, 0, 1) ? lo : hi) + uniform(rng, -2, 2);
        case 1: return uniform(rng, lo - 600, hi + 600);
        default: return uniform(rng, -32768, 32767);
      }
    };
    const int x1 = std::clamp(start(s.xmin, s.xmax), -32768, 32767);
    const int y1 = std::clamp(start(s.ymin, s.ymax), -32768, 32767);
    const auto second = [&](int p, int step) {
      const int q = p + step * length;
      return q > 32767 || q < -32768 ? p - step * length : q;
    };
    const int x2 = second(x1, sx), y2 = second(y1, sy);
    const int mode = std::array{1, 2, 0x5F}[uniform(rng, 0, 2)];
    return std::pair{s, Call{"thick_line", {x1, y1, x2, y2, width, mode}, {}}};
  });
}

// Outside the contract: diagonal bands through clip windows up to all 16 bits wide,
// with origins anywhere and ends whose lines wrap, where thousands of the band's lines
// come out on the same few lines of the screen. The fill, and the round ends' rows,
// must still write what their lines write, under XOR pair by pair.
TEST_F(ShapesReference, DiagonalBandsOutsideTheContractMatchTheirLines) {
  Setting whole;
  whole.xmin = -32768, whole.ymin = -32768, whole.xmax = 32767, whole.ymax = 32767;
  // Normal mode shows whether a pixel was reached at all, XOR whether it was written an odd or
  // even number of times, so dropping a repeated line goes unseen in the first and shows in the
  // second.
  for (const Mode m : {Mode::normal, Mode::exclusive}) {
    // The slowest band the fuzzer found: its wrapped lines cross the screen 34,529 times.
    Setting s = whole;
    s.mode = m, s.cp_x = -19824, s.cp_y = -27760;
    check(s, {"thick_line_rel", {24415, 24415, 24415, 0x5F}, {}});
    // At scale 2 they cross it as thousands of parallel lines a little off 45°.
    s.scale = 2, s.origin_x = 11828, s.origin_y = 1250, s.cp_x = 25890, s.cp_y = -26758;
    check(s, {"thick_line_rel", {-30512, 30512, 32105, 1}, {}});
    // At scales 59 and 64 through a window large but not all 16 bits, tens of thousands
    // of lines, mostly repeating the one before, come out as the same few hundred.
    Setting large = whole;
    large.mode = m, large.scale = 59, large.xmin = -21744, large.ymin = -32767, large.xmax = 24711;
    large.ymax = 11573, large.origin_x = -1, large.origin_y = 38, large.cp_x = 256, large.cp_y = 8548;
    check(large, {"thick_line_rel", {-32767, -32767, 32631, 2}, {}});
    large.scale = 64, large.ymax = 11585, large.origin_x = 0, large.origin_y = 70, large.cp_y = 8544;
    check(large, {"thick_line_rel", {-32767, -32767, 32622, -19}, {}});
  }
  // A round end's rows whose mapped columns wrap past 32767 come out in the other
  // order: drawn as their lines draw them, across the screen.
  Setting wrapping = whole;
  // An origin of -38159 does not fit 16 bits and wraps to 27377 on both sides. It is kept
  // unwrapped here because it reads as an offset from a window top of -32768.
  wrapping.origin_x = -4769, wrapping.origin_y = -38159;
  check(wrapping, {"circle", {-27921, 6249, 12712, 12712, 1}, {}});
  random_cases(150, 5150, [&](std::mt19937& rng) {
    const auto anywhere = [&] { return uniform(rng, -32768, 32767); };
    Setting s = whole;
    s.scale = std::array{1, 1, 1, 2, 3, 7, 40, 64}[uniform(rng, 0, 7)];
    if (uniform(rng, 0, 1)) {
      s.xmin = anywhere(), s.ymin = anywhere(), s.xmax = anywhere(), s.ymax = anywhere();
      // Random bounds must be put in order, because through_screen draws from 0 to (hi - lo) /
      // scale and needs that range not to be negative.
      if (s.xmin > s.xmax) std::swap(s.xmin, s.xmax);
      if (s.ymin > s.ymax) std::swap(s.ymin, s.ymax);
    }
    s.colour = uniform(rng, 1, 15);
    s.mode = uniform(rng, 0, 1) ? Mode::normal : Mode::exclusive;
    // The centre line passes a point of the window whose device image the origin puts
    // on the screen.
    const auto through_screen = [&](int lo, int hi, int screen, int& origin) {
      const int offset = uniform(rng, 0, (hi - lo) / s.scale);
      // A device coordinate is the origin plus the scaled distance from lo. With lo -100, scale 2
      // and offset 50 the point is 0; to show it at column 200 the origin becomes 150. Large
      // offsets take the origin below -32768, where it wraps when stored.
      origin = uniform(rng, 0, screen - 1) - offset;
      return lo + offset * s.scale;
    };
    const int px = through_screen(s.xmin, s.xmax, 1024, s.origin_x);
    const int py = through_screen(s.ymin, s.ymax, 768, s.origin_y);
    const int width = uniform(rng, 0, 3) == 0 ? uniform(rng, 1, 32767) : uniform(rng, 1, 3000);
    // The ends lie on either side of the point, their true differences within 16 bits,
    // as the driver asks of every band it draws.
    const int sx = uniform(rng, 0, 1) ? 1 : -1, sy = uniform(rng, 0, 1) ? 1 : -1;
    // The distance from p to the end of the 16-bit range in the given direction: from 32000 there
    // are 767 steps up and 64768 down.
    const auto room = [](int p, int step) { return step > 0 ? 32767 - p : p + 32768; };
    // A 45° line moves equally on both axes, so the axis with less room decides on each side of
    // the point.
    const int before = std::min(room(px, -sx), room(py, -sy)), after = std::min(room(px, sx), room(py, sy));
    const int length = std::min(uniform(rng, 0, 1) ? uniform(rng, 1, 32767) : uniform(rng, 1, 2000), before + after);
    // The stretch behind the point may not exceed `before`, and the rest of the length may not
    // exceed `after`. With 100 behind, 500 ahead and a length of 550, it lies between 50 and 100.
    const int back = uniform(rng, std::max(0, length - after), std::min(length, before));
    const int x1 = px - sx * back, y1 = py - sy * back;
    const int x2 = x1 + sx * length, y2 = y1 + sy * length;
    return std::pair{s, Call{"thick_line", {x1, y1, x2, y2, width, std::array{1, 2, 0x5F}[uniform(rng, 0, 2)]}, {}}};
  });
}

TEST_F(ShapesReference, RandomDotGridsMatchTheirDevicePositions) {
  random_cases(2000, 4423, [](std::mt19937& rng) {
    Setting s = random_setting(rng);
    // The window may be crossed, so the extents are taken without their sign.
    const int x_extent = std::abs(s.xmax - s.xmin), y_extent = std::abs(s.ymax - s.ymin);
    // At most about 40,000 dots, and now and then a spacing below the scale divisor.
    const int least = std::max(1, static_cast<int>(std::sqrt((x_extent + 1.0) * (y_extent + 1.0) / 40000.0)) + 1);
    const int spacing = uniform(rng, 0, 4) == 0 ? uniform(rng, least, least + s.scale) : uniform(rng, least, 4 * least + 40);
    if (uniform(rng, 0, 2) == 0) return std::pair{s, Call{"dot_grid", {spacing}, {}}};
    // One offset in four falls within a few units of the extent, on either side of the last
    // position in the window. A tiny extent can make it negative, which the std::max below turns
    // into 0.
    const auto offset = [&](int extent) { return uniform(rng, 0, 3) == 0 ? uniform(rng, extent - 2, extent + 3) : uniform(rng, 0, std::min(extent, 3 * spacing)); };
    return std::pair{s, Call{"dot_grid_offset", {spacing, std::max(0, offset(x_extent)), std::max(0, offset(y_extent))}, {}}};
  });
}

TEST_F(ShapesReference, RandomPointListsMatchTheirPlottedOffsets) {
  random_cases(3000, 5519, [](std::mt19937& rng) {
    Setting s = random_setting(rng);
    s.cp_x = uniform(rng, -5000, 5000), s.cp_y = uniform(rng, -5000, 5000);
    const int pairs = uniform(rng, 0, 40) == 0 ? uniform(rng, 100, 8190) : uniform(rng, 1, 40);
    std::vector<ListPair> list;
    // The first pair is a place near the window, while the pairs after it are offsets and are
    // drawn around zero.
    list.push_back({static_cast<int16_t>(around(rng, s.xmin, s.xmax)), static_cast<int16_t>(around(rng, s.ymin, s.ymax))});
    const int reach = std::max(std::abs(s.xmax - s.xmin), std::abs(s.ymax - s.ymin)) + 20;
    for (int k = 1; k < pairs; ++k) {
      // Puts 0,0 pairs at random places in the list, so that pairs also follow one.
      const bool stop = uniform(rng, 0, 30) == 0;
      // Half of the pairs stay within 8 units, close enough to remain in the window; the others
      // may reach across its whole extent and out of it.
      const int r = uniform(rng, 0, 1) ? 8 : reach;
      list.push_back({static_cast<int16_t>(stop ? 0 : uniform(rng, -r, r)), static_cast<int16_t>(stop ? 0 : uniform(rng, -r, r))});
    }
    // The count mostly the list's length, sometimes shorter, 0 or negative.
    const int count = std::array{pairs, pairs, pairs, uniform(rng, 0, pairs), -uniform(rng, 1, 5), 1}[uniform(rng, 0, 5)];
    return std::pair{s, Call{"point_list", {count}, list}};
  });
}

// ---------------------------------------------------------------------------------
// Edge cases, each against the reference.

TEST_F(ShapesReference, EdgeCases) {
  const Setting screen;
  // Most of the cases below build on XOR, where a doubled or missing write shows up even inside a
  // filled area.
  Setting exclusive;
  exclusive.mode = Mode::exclusive;
  // Takes the setting by value, so the base it starts from stays unchanged for the later cases.
  const auto with = [](Setting s, auto change) {
    change(s);
    return s;
  };
  // Still 1024 by 768, but shifted so that the logical point 0,0 falls at device 500,300 and
  // shapes around it are drawn whole.
  const Setting far_window = with(screen, [](Setting& s) { s.xmin = -500, s.ymin = -300, s.xmax = 523, s.ymax = 467; });
  // Logical rows 100 to 400 appear on device rows 50 to 350, so a row index taken from the wrong
  // base would show.
  const Setting band_rows = with(exclusive, [](Setting& s) { s.ymin = 100, s.ymax = 400, s.origin_y = 50, s.xmax = 900; });
  // The window is 768 rows high but starts at device row 700, so just its first 68 rows lie on the
  // screen.
  const Setting low_origin = with(exclusive, [](Setting& s) { s.origin_y = 700; });
  const Setting scale3 = with(exclusive, [](Setting& s) { s.scale = 3, s.xmax = 100, s.ymax = 50; });
  const Setting grid = with(screen, [](Setting& s) { s.xmax = 100, s.ymax = 50; });
  const Setting grid3 = with(scale3, [](Setting& s) { s.mode = Mode::normal; });
  // At scale 2 these bounds map to 1023 and 767, exactly the last column and row.
  const Setting scale2 = with(exclusive, [](Setting& s) { s.scale = 2, s.xmax = 2047, s.ymax = 1535; });
  // The four windows made with it are crossed in x and in order in y.
  const auto crossed = [&](int scale, int xmin, int ymin, int xmax, int ymax, int origin_x, int origin_y) {
    return with(exclusive, [&](Setting& s) {
      s.scale = scale, s.xmin = xmin, s.ymin = ymin, s.xmax = xmax, s.ymax = ymax;
      s.origin_x = origin_x, s.origin_y = origin_y;
    });
  };
  // Each entry pairs a setting with one call. They cover the limits the random cases meet seldom:
  // empty or negative sizes, coinciding points, a spacing below the scale, offsets one past the
  // window, and counts that differ from the list's length.
  const struct {
    Setting setting;
    Call call;
  } cases[] = {
      // Sectors.
      {far_window, {"fill_sector", {0, 0, 10, 0, 0, 10, 5, 5}, {}}},
      {far_window, {"fill_sector", {0, 0, 0, -10, 0, 10, 20, 7}, {}}},
      {far_window, {"fill_sector", {0, 0, 0, 10, 0, -10, 20, 7}, {}}},
      {far_window, {"fill_sector", {0, 0, 10, -10, -10, 10, 20, 7}, {}}},
      {far_window, {"fill_sector", {0, 0, 10, 0, 0, 10, 5, 4}, {}}},
      {far_window, {"fill_sector", {0, 0, 10, 0, 0, 10, 5, 1}, {}}},
      {far_window, {"fill_sector", {0, 0, 10, 0, 0, 10, 0, 9}, {}}},
      {far_window, {"fill_sector", {0, 0, 10, 0, 0, 10, -3, 9}, {}}},
      {far_window, {"fill_sector", {0, 0, 0, 0, 0, 10, 30, 9}, {}}},
      {far_window, {"fill_sector", {0, 0, 0, 0, 0, 0, 30, 9}, {}}},
      {far_window, {"fill_sector", {0, 0, -7, 3, 0, 0, 30, 9}, {}}},
      {band_rows, {"fill_sector", {300, 250, 300, 0, 300, 500, 100, 201}, {}}},
      {low_origin, {"fill_sector", {500, 60, 500, 0, 500, 100, 10, 101}, {}}},
      {scale2, {"fill_sector", {700, 700, 900, 600, 900, 800, 50, 201}, {}}},
      // Circles and ovals.
      {exclusive, {"circle", {100, 100, 1, 1, 0}, {}}},
      {exclusive, {"circle", {100, 100, 3, 3, 0}, {}}},
      {exclusive, {"circle", {100, 100, 40, 40, 0}, {}}},
      {exclusive, {"circle", {100, 100, 1, 1, 1}, {}}},
      {exclusive, {"circle", {100, 100, 2, 2, 1}, {}}},
      {exclusive, {"circle", {100, 100, 5, 2, 0}, {}}},
      {exclusive, {"circle", {100, 100, 2, 9, 0}, {}}},
      {exclusive, {"circle", {100, 100, 5, 1, 1}, {}}},
      {exclusive, {"circle", {100, 100, 30, 12, 1}, {}}},
      {exclusive, {"circle", {100, 100, 12, 30, 0x100}, {}}},
      {exclusive, {"circle", {100, 100, 0, 5, 1}, {}}},
      {exclusive, {"circle", {-10, 100, 9, 9, 1}, {}}},
      {exclusive, {"circle", {100, 100, 5, 5, 0x200}, {}}},
      {with(exclusive, [](Setting& s) { s.cp_x = 50, s.cp_y = 60; }), {"circle_rel", {0, 0, 7, 7, 1}, {}}},
      {scale2, {"circle", {600, 600, 25, 25, 1}, {}}},
      {scale2, {"circle", {600, 600, 25, 25, 0}, {}}},
      // Thick lines.
      {exclusive, {"thick_line", {10, 10, 60, 10, 0, 1}, {}}},
      {exclusive, {"thick_line", {10, 10, 60, 10, 1, 1}, {}}},
      {exclusive, {"thick_line", {10, 10, 60, 10, 4, 1}, {}}},
      {exclusive, {"thick_line", {10, 10, 10, 60, 9, 2}, {}}},
      {exclusive, {"thick_line", {10, 10, 20, 20, 5, 1}, {}}},
      {exclusive, {"thick_line", {10, 10, 20, 20, 1, 1}, {}}},
      {exclusive, {"thick_line", {40, 40, 30, 50, 15, 2}, {}}},
      {exclusive, {"thick_line", {100, 100, 110, 104, 5, 1}, {}}},
      {exclusive, {"thick_line", {100, 100, 100, 100, 7, 2}, {}}},
      {exclusive, {"thick_line", {100, 100, 100, 100, 7, 1}, {}}},
      {exclusive, {"thick_line", {100, 100, 170, 130, 21, 2}, {}}},
      {exclusive, {"thick_line", {100, 100, 170, 130, 21, 0}, {}}},
      {exclusive, {"thick_line", {100, 100, 170, 130, 21, 3}, {}}},
      {exclusive, {"thick_line", {100, 100, 170, 130, 21, 0x100}, {}}},
      {with(exclusive, [](Setting& s) { s.cp_x = 300, s.cp_y = 200; }), {"thick_line_rel", {-40, 90, 11, 2}, {}}},
      {band_rows, {"thick_line", {100, 50, 300, 600, 31, 1}, {}}},
      {band_rows, {"thick_line", {-100, 150, 1200, 200, 31, 1}, {}}},
      {low_origin, {"thick_line", {100, 20, 400, 200, 25, 1}, {}}},
      {scale2, {"thick_line", {100, 100, 900, 500, 41, 2}, {}}},
      // Dot grids.
      {grid, {"dot_grid", {10}, {}}},
      {grid3, {"dot_grid", {10}, {}}},
      {grid, {"dot_grid_offset", {10, 5, 5}, {}}},
      {grid, {"dot_grid_offset", {10, 101, 0}, {}}},
      {grid, {"dot_grid_offset", {10, 0, 51}, {}}},
      {scale3, {"dot_grid", {2}, {}}},
      {with(scale3, [](Setting& s) { s.xmax = 101; }), {"dot_grid", {2}, {}}},
      // Point lists.
      {screen, {"point_list", {4}, {{100, 100}, {5, 0}, {0, 0}, {7, 7}}}},
      {screen, {"point_list", {2}, {{100, 100}, {5, 0}, {6, 0}}}},
      {with(screen, [](Setting& s) { s.cp_x = 9, s.cp_y = 8; }), {"point_list", {0}, {{100, 100}, {5, 0}}}},
      {with(screen, [](Setting& s) { s.xmax = 100; }), {"point_list", {3}, {{100, 100}, {1, 0}, {0, 1}}}},
      // A window stored crossed holds no point: the rows of filled shapes draw nothing
      // in it, as their lines would not, also where a scale maps the crossed ends apart.
      {crossed(7, -354, 37, -358, 1422, 1017, 42), {"circle", {-343, 211, 232, 233, 0x201}, {}}},
      {crossed(2, -99, -9102, -268, -8974, 42, 51), {"circle", {-94, -9034, 206, 206, 1}, {}}},
      {crossed(2, 228, -6678, 111, -6348, 13, 15), {"fill_sector", {69, -6678, 72, -6675, 349, -6953, 56, 147}, {}}},
      {with(crossed(7, 401, -6182, 319, -2996, 946, 24), [](Setting& s) { s.cp_x = 410, s.cp_y = -4615; }),
       {"thick_line_rel", {-62, 0, 234, 2}, {}}},
  };
  // A failing case does not stop the loop; set gives the next one a fresh state and cleared
  // screens.
  for (const auto& c : cases) check(c.setting, c.call);
}

// ---------------------------------------------------------------------------------
// The reference itself against the worked figures of the rules.

TEST(ShapesReferenceModel, RootsGiveTheWorkedValues) {
  // Steps by one up to 5000, where neighbouring roots lie close together, and by 37 beyond, to
  // keep the counting loop below affordable.
  for (uint32_t n = 0; n < 300000; n += (n < 5000 ? 1 : 37)) {
    // The expected root is the smallest g of at least 1 with g * (g + 1) above n: 0 gives 1, 5
    // gives 2 and 6 already gives 3.
    uint32_t g = 1;
    while ((g + 1) * g <= n) ++g;
    ASSERT_EQ(ShapeModel::sector_root(n), g) << n;
  }
  // Counting up to these would take long, so the two bounds on g are tested directly, in 64 bits
  // so that a wrong large root cannot wrap into a pass. 32766 * 32767 and the value one below it
  // straddle a step from 32766 to 32767.
  for (uint32_t n : {32767u * 32767u, 32766u * 32767u, 32766u * 32767u - 1, 0x3FFF0000u, 0x10000u}) {
    const auto g = static_cast<uint32_t>(ShapeModel::sector_root(n));
    EXPECT_TRUE(uint64_t{g} * (g - 1) <= n && uint64_t{g + 1} * g > n) << n;
  }
}

TEST(ShapesReferenceModel, ShapesGiveTheWorkedFigures) {
  // One model serves all the shapes below; each shape call starts a new list of calls, so the
  // sizes checked belong to the latest shape alone.
  ShapeModel m;
  m.xmin = -1000, m.ymin = -300, m.xmax = 1000, m.ymax = 400;
  m.origin_x = 0, m.origin_y = 0;
  const auto line_at = [&](int y) {
    for (const ShapeCall& c : m.calls)
      if (c.kind == ShapeCall::kLine && c.b == y) return std::pair<int, int>{c.a, c.c};
    // A row without a line gives 0,-1, a reversed pair that none of the expected ones can equal.
    return std::pair<int, int>{0, -1};
  };
  // Radii 5 to 9 fit these rows by the root rule tested above: at row 5 the outer root of 81 - 25
  // = 56 is 8 and the inner root of 0 is 1, hence columns 1 to 8.
  m.fill_sector(0, 0, 10, 0, 0, 10, 5, 5);
  EXPECT_EQ(m.calls.size(), 10u);
  EXPECT_EQ(line_at(0), (std::pair{5, 9}));
  EXPECT_EQ(line_at(5), (std::pair{1, 8}));
  EXPECT_EQ(line_at(9), (std::pair{1, 1}));

  // The span buffer counts rows from the top of the clip window, so with ymin at -100 row -2 is
  // entry 98, which is the y + 100 used below.
  m.ymin = -100;
  m.thick_line(0, 0, 10, 4, 5, 1);
  const std::array<std::pair<int, int>, 9> band = {{{1, 2}, {1, 4}, {0, 7}, {0, 9}, {-1, 11}, {1, 11}, {3, 10}, {6, 10}, {8, 9}}};
  for (int y = -2; y <= 6; ++y) {
    const SpanEntry e = (*m.span_buffer)[y + 100];
    EXPECT_EQ((std::pair<int, int>{e.min, e.max}), band[y + 2]) << "row " << y;
  }
  // One line is drawn for each of the nine rows from -2 to 6.
  EXPECT_EQ(m.calls.size(), 9u);

  for (auto [w, k] : std::array<std::pair<int, int>, 8>{{{1, 0}, {3, 1}, {5, 2}, {7, 2}, {9, 3}, {11, 4}, {13, 4}, {15, 5}}}) {
    m.thick_line(0, 0, 10, 10, static_cast<int16_t>(w), 1);
    // The count is 4k + 1 with k taken as at least 1: width 5 has k 2 and nine lines, width 15 has
    // k 5 and twenty-one, and width 1 still has five.
    ASSERT_EQ(m.calls.size(), 4u * std::max(k, 1) + 1) << "width " << w;
    // The second call is the centre line moved k to the left and k down: at width 5 it runs from
    // -2,2 to 8,12.
    EXPECT_EQ(m.calls[1], (ShapeCall{ShapeCall::kLine, static_cast<int16_t>(-k), static_cast<int16_t>(k), static_cast<int16_t>(10 - k), static_cast<int16_t>(10 + k)})) << "width " << w;
  }

  m.circle(0, 0, 3, 3, 0);
  std::vector<std::pair<int, int>> lit;
  for (const ShapeCall& c : m.calls) lit.emplace_back(c.c, c.d);
  // The outline may plot a point more than once and in any order, so duplicates are removed and
  // the test is of which points are lit.
  std::sort(lit.begin(), lit.end());
  lit.erase(std::unique(lit.begin(), lit.end()), lit.end());
  const std::vector<std::pair<int, int>> ring = {{-3, -1}, {-3, 0}, {-3, 1}, {-2, -2}, {-2, 2}, {-1, -3}, {-1, 3}, {0, -3}, {0, 3},
                                                 {1, -3},  {1, 3},  {2, -2},  {2, 2},  {3, -1},  {3, 0},  {3, 1}};
  EXPECT_EQ(lit, ring);

  m.circle(50, 60, 1, 1, 1);
  // The middle row comes twice, so under XOR it cancels itself. The whole list is compared, which
  // fixes the number and the order of the lines as well as their ends.
  const std::vector<ShapeCall> disc = {{ShapeCall::kLine, 49, 60, 51, 60}, {ShapeCall::kLine, 49, 60, 51, 60},
                                       {ShapeCall::kLine, 50, 61, 50, 61}, {ShapeCall::kLine, 50, 59, 50, 59}};
  EXPECT_EQ(m.calls, disc);
  // The position is left at the end of the last line drawn, the top row of the disc.
  EXPECT_EQ(std::pair(m.cp_x, m.cp_y), (std::pair<int16_t, int16_t>{50, 59}));

  m.xmin = 0, m.ymin = 0, m.xmax = 100, m.ymax = 50, m.scale = 3;
  m.dot_grid(10);
  // Spacing 10 gives 11 columns over 0 to 100 and 6 rows over 0 to 50. The device step is 10 / 3 =
  // 3, so the last dot stands at 30,15, not at the 33,16 that scaling 100,50 itself would give.
  ASSERT_EQ(m.calls.size(), 66u);
  EXPECT_EQ(m.calls.back(), (ShapeCall{ShapeCall::kDevicePixel, 30, 15, 0, 0}));
}

}  // namespace
}  // namespace planar16
