// Thick lines: the band's four corners from a perpendicular offset, then its outline,
// a rectangle, parallel 45° lines, or rows scan-converted through the SpanBuffer.
#include "planar16/base/algorithm.hpp"
#include "planar16/base/array.hpp"
#include "planar16/base/bounded_list.hpp"
#include "planar16/base/optional.hpp"
#include "planar16/base/types.hpp"
#include "planar16/driver.hpp"
#include "planar16/lines/line_walk.hpp"
#include "planar16/lines/lines.hpp"
#include "planar16/lines/rectangles.hpp"
#include "planar16/lines/segment_clip.hpp"
#include "planar16/platform/word16.hpp"
#include "planar16/shapes/disjoint_diagonals.hpp"
#include "planar16/shapes/segment_cover.hpp"
#include "planar16/shapes/shapes.hpp"
#include "planar16/shapes/span_buffer.hpp"
#include "planar16/state/drawing_state.hpp"
#include "planar16/video/frame_buffer.hpp"
#include "planar16/video/walks.hpp"

namespace planar16 {
namespace {

constexpr uint16_t kLargestWidth = 32767;
constexpr int32_t kLargestDifference = 32767;
constexpr int kBandRootSteps = 8;
constexpr uint8_t kOutline = 0;
constexpr uint8_t kRoundEnds = 2;
struct Corner {
  int16_t x, y;
};

// P1, P2 at the first end and P3, P4 at the second; P1 → P3 and P2 → P4 are the long
// sides.
struct Band {
  Corner p1, p2, p3, p4;
};

enum class BandCase { horizontal, vertical, diagonal, general };

BandCase band_case(int16_t dx, int16_t dy) {
  if (dy == 0) return BandCase::horizontal;
  if (dx == 0) return BandCase::vertical;
  if (abs(dx) == abs(dy)) return BandCase::diagonal;
  return BandCase::general;
}

// Half of w / √2 rounded to the nearest unit, from 7071 / 10000, rounded down.
int16_t diagonal_half_offset(uint16_t w) {
  return static_cast<int16_t>(((uint32_t{w} * 7071 + 5000) / 10000) >> 1);
}

// n / d with one added when twice the remainder reaches d.
uint32_t rounded_quotient(uint32_t n, uint32_t d) { return n / d + (2 * (n % d) >= d ? 1 : 0); }

Band corners(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t ox, int16_t oy) {
  return {{wrap(x1 + ox), wrap(y1 + oy)},
          {wrap(x1 - ox), wrap(y1 - oy)},
          {wrap(x2 + ox), wrap(y2 + oy)},
          {wrap(x2 - ox), wrap(y2 - oy)}};
}

// The perpendicular offset (ox, oy): the direction of (dy, −dx), about half the width
// long.
Pair<int16_t> slanted_offset(BandCase c, int16_t dx, int16_t dy, uint16_t w) {
  if (c == BandCase::diagonal) {
    const int16_t k = diagonal_half_offset(w);
    return {dy > 0 ? k : wrap(-k), dx < 0 ? k : wrap(-k)};
  }
  const auto adx = static_cast<uint16_t>(abs(dx));
  const auto ady = static_cast<uint16_t>(abs(dy));
  const uint16_t a = min(adx, ady);
  const uint16_t b = max(adx, ady);
  const uint32_t n = uint32_t{a} * a + uint32_t{b} * b;
  const uint16_t length = band_root(n, b);
  const auto mx = static_cast<int16_t>(rounded_quotient(uint32_t{w} * ady, length) >> 1);
  const auto my = static_cast<int16_t>(rounded_quotient(uint32_t{w} * adx, length) >> 1);
  return {dy >= 0 ? mx : wrap(-mx), dx < 0 ? my : wrap(-my)};
}

// Whether the corners' bounding box meets the clip window's columns and its fillable
// rows.
bool box_meets_window(const Band& b, const DrawingState& s, int16_t limit) {
  const auto [min_x, max_x] = minmax(b.p1.x, b.p2.x, b.p3.x, b.p4.x);
  const auto [min_y, max_y] = minmax(b.p1.y, b.p2.y, b.p3.y, b.p4.y);
  if (min_x > s.clip_xmax) return false;
  if (max_x < s.clip_xmin) return false;
  if (min_y > wrap(s.clip_ymin + limit)) return false;
  if (max_y < s.clip_ymin) return false;
  return true;
}

void draw_outline(Driver& d, const Band& b) {
  line(d, b.p1.x, b.p1.y, b.p2.x, b.p2.y);
  line(d, b.p1.x, b.p1.y, b.p3.x, b.p3.y);
  line(d, b.p4.x, b.p4.y, b.p2.x, b.p2.y);
  line(d, b.p4.x, b.p4.y, b.p3.x, b.p3.y);
}

// P1 and P4 are opposite corners of the rectangle.
void fill_axis_parallel(Driver& d, const Band& b) {
  fill_rect(d, min(b.p1.x, b.p4.x), min(b.p1.y, b.p4.y), max(b.p1.x, b.p4.x),
            max(b.p1.y, b.p4.y));
}

int16_t toward_zero(int16_t v) { return v > 0 ? -1 : (v < 0 ? 1 : 0); }

// A 45° band's lines at the offsets k, k − 1, … 1 on both sides, each pair's gap
// closed by a line one diagonal step longer; the centre line is the caller's. What each
// line that meets the window draws goes to the sink, kind 0 to 3 in the order the lines
// are drawn at one offset; the walk stops, false, when the sink gives false.
class BandLineSink {
 public:
  virtual bool take(int kind, const DeviceSegment& s) = 0;

 protected:
  ~BandLineSink() = default;
};

bool walk_band_lines(const Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t ox, int16_t oy,
                     BandLineSink& sink) {
  const DrawingState& s = d.drawing;
  const int16_t sx = toward_zero(ox);
  const int16_t sy = toward_zero(oy);
  // From one offset to the next the two lines on the −o side move by −(sx, sy), the two
  // on the +o side by (sx, sy). A line beside the window (a run of at least one) is not
  // clipped, and a run of offsets whose four lines all pass by is skipped at once. The
  // loop ends when oy comes to 0, after |oy| more offsets (one when it starts at 0). A
  // kind's run of lines that pass by is counted down, not tested again, and a line whose
  // kind met the window at the offset before is clipped without the test: most lines
  // after it meet it too.
  const Array<Point16, 2> moves{Point16{wrap(-sx), wrap(-sy)}, Point16{sx, sy}};
  const bool may_pass_by = clip_moves_may_pass_by(s);
  Array<bool, 4> met{};
  Array<uint16_t, 4> beside{};  // the offsets from this one on whose lines of a kind pass by
  const auto move_on = [&](uint16_t offsets) {
    ox = wrap(ox + offsets * sx);
    oy = wrap(oy + offsets * sy);
    for (uint16_t& b : beside) b = b > offsets ? static_cast<uint16_t>(b - offsets) : 0;
  };
  for (;;) {
    struct Line {
      int32_t xa, ya, xb, yb;
    };
    const Array<Line, 4> lines{
        Line{x1 - ox, y1 - oy - sy, x2 - ox - sx, y2 - oy},
        Line{x1 - ox, y1 - oy, x2 - ox, y2 - oy},
        Line{x1 + ox + sx, y1 + oy, x2 + ox, y2 + oy + sy},
        Line{x1 + ox, y1 + oy, x2 + ox, y2 + oy},
    };
    uint16_t skip = may_pass_by ? 0xFFFF : 0;
    for (int k = 0; k < 4 && may_pass_by; ++k) {
      const Line& l = lines[k];
      if (!met[k] && beside[k] == 0) {
        beside[k] = clip_moves_pass_by_run(s, {wrap(l.xa), wrap(l.ya)}, {wrap(l.xb), wrap(l.yb)}, moves[k / 2]);
      }
      skip = min(skip, beside[k]);
    }
    if (skip > 0) {
      if (skip >= max<int32_t>(1, abs(int32_t{oy}))) return true;
      move_on(skip);
      continue;
    }
    for (int k = 0; k < 4; ++k) {
      if (beside[k] != 0) continue;
      const Line& l = lines[k];
      const auto segment = solid_line_segment(d, wrap(l.xa), wrap(l.ya), wrap(l.xb), wrap(l.yb));
      met[k] = segment.has_value();
      if (segment && !sink.take(k, *segment)) return false;
    }
    move_on(1);
    if (oy == 0) return true;
  }
}

// At scale 1 the band's lines lie on 45° lines of the screen of their own
// (disjoint_diagonals.hpp), of the band's slope or, where the 16-bit wrap turns them,
// of the other; a pixel counts as either. The few that the wrap moves onto another's
// line of the screen, off 45° or off the screen are drawn as lines. Each line's pixels
// are so written once, as drawing it alone writes them, and every raster function
// leaves the same screen in whatever order they come: each write applies the same
// change, which under XOR undoes itself and under the others repeats to no effect.
class DisjointSink final : public BandLineSink {
 public:
  DisjointSink(Driver& d, bool rising) : d_(d), band_(rising), other_(!rising) {}

  // False when a line can be kept none of the three ways.
  bool take(int, const DeviceSegment& s) override {
    if (band_.add(s) || other_.add(s)) return true;
    if (strays_.full()) return false;
    strays_.push_back(s);
    return true;
  }

  void draw() const {
    band_.draw(d_.video);
    other_.draw(d_.video);
    for (const DeviceSegment& s : strays_) draw_solid_segment(d_, s);
  }

 private:
  static constexpr size_t kMostStrays = 16;
  Driver& d_;
  DisjointDiagonals band_, other_;
  BoundedList<DeviceSegment, kMostStrays> strays_;
};

// Nothing is drawn, and the answer is false, when the lines do not keep to the rule.
[[gnu::noinline]] bool fill_disjoint_diagonal(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t ox,
                                              int16_t oy) {
  if (d.drawing.scale != 1) return false;
  DisjointSink sink(d, wrap(x2 - x1) == wrap(y2 - y1));
  if (!walk_band_lines(d, x1, y1, x2, y2, ox, oy, sink)) return false;
  const auto centre = solid_line_segment(d, x1, y1, x2, y2);
  if (centre && !sink.take(0, *centre)) return false;
  sink.draw();
  return true;
}

// At a scale divisor each of the four lines of an offset is mostly the same device line
// as at the offset before: a line that repeats the last one of its kind is counted, not
// walked again.
class CoverSink final : public BandLineSink {
 public:
  explicit CoverSink(Driver& d) : cover_(d) {}

  bool take(int kind, const DeviceSegment& s) override {
    Repeats& r = last_[kind];
    if (r.times > 0 && s == r.line) {
      ++r.times;
      return true;
    }
    cover_.add(r.line, r.times);
    r = {s, 1};
    return true;
  }

  void draw(const Optional<DeviceSegment>& centre) {
    for (const Repeats& r : last_) cover_.add(r.line, r.times);
    if (centre) cover_.add(*centre);
    cover_.draw();
  }

 private:
  struct Repeats {
    DeviceSegment line;
    uint32_t times;
  };
  SegmentCover cover_;
  Array<Repeats, 4> last_{};
};

// A scale divisor maps many of the band's lines onto the same device line or next to
// it, and out of the contract the 16-bit wrap lays tens of thousands of them over each
// other across the screen; the cover writes each of their pixels about once.
[[gnu::noinline]] void fill_covered_diagonal(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t ox,
                                             int16_t oy) {
  CoverSink sink(d);
  walk_band_lines(d, x1, y1, x2, y2, ox, oy, sink);
  sink.draw(solid_line_segment(d, x1, y1, x2, y2));
}

// 45° lines at the offsets k … 1 on both sides and the centre line; with k = 0 the one
// offset's four lines are the centre line too.
void fill_diagonal(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t ox, int16_t oy) {
  if (!fill_disjoint_diagonal(d, x1, y1, x2, y2, ox, oy)) fill_covered_diagonal(d, x1, y1, x2, y2, ox, oy);
}

// Pixels x1..x2 of one row (x1 ≤ x2 before the wrap): only the ends can widen the
// row, and the two ends of the word when the run wraps past 32767.
inline void record_run(SpanBuffer& spans, int32_t x1, int32_t x2, int16_t y) {
  spans.record(wrap(x1), y);
  spans.record(wrap(x2), y);
  if (wrap(x1) > wrap(x2)) {
    spans.record(kInt16Max, y);
    spans.record(kInt16Min, y);
  }
}

// How many steps of a side walk are looked at together: a stretch of them whose rows,
// on both sides, the span buffer has none of is passed in one move.
constexpr int32_t kSideStretch = 32;

// Records every pixel of two parallel sides, a1 → b1 and a2 → a2 + (b1 − a1), both ends
// included: the walk is the same for both, so it is made once, and the second side is
// the first moved by a2 − a1. The differences of two corners are the true ones (the
// band's extent fits 16 bits), so the walk follows them and wraps only the coordinates
// it records. An x-major side is recorded as runs. Only the buffer's rows take records,
// so a stretch of steps whose rows it has none of, on either side, is passed: the walk
// from its start stands after n steps where LineWalk::pass puts it.
void record_sides(SpanBuffer& spans, Corner a1, Corner b1, Corner a2) {
  int32_t dx = wrap(b1.x - a1.x);
  int32_t dy = wrap(b1.y - a1.y);
  const int32_t adx = abs(dx), ady = abs(dy);
  const bool x_major = adx > ady;
  // Each walk starts from its end with the smaller major coordinate (y when the side is
  // at 45°).
  if (x_major ? dx < 0 : dy < 0) {
    a1 = b1;
    a2 = {wrap(a2.x + dx), wrap(a2.y + dy)};
    dx = -dx, dy = -dy;
  }
  const Corner shift = {wrap(a2.x - a1.x), wrap(a2.y - a1.y)};
  const auto minor_step = static_cast<int16_t>((x_major ? dy : dx) < 0 ? -1 : 1);
  // Whether the next n steps from row y (which they move by at most n) may reach a row
  // of the buffer on either side. Where they may, the walk looks again n steps on.
  const auto may_record = [&](int32_t y, int32_t n) {
    return spans.accepts_any(y - n, y + n) || spans.accepts_any(y + shift.y - n, y + shift.y + n);
  };
  if (!x_major) {
    const LineWalk start(a1.y, a1.x, ady, adx, minor_step, ady);
    LineWalk walk = start;
    int32_t look_at = ady;  // the steps left at which the walk looks ahead again
    for (;;) {
      if (walk.left > kSideStretch && walk.left <= look_at) {
        if (may_record(walk.a, kSideStretch)) {
          look_at = walk.left - kSideStretch;
        } else {
          const auto steps = static_cast<uint32_t>(ady - walk.left + kSideStretch);
          walk = start;
          walk.pass(steps);
        }
      }
      spans.record(walk.b, walk.a);
      spans.record(wrap(walk.b + shift.x), wrap(walk.a + shift.y));
      if (walk.left == 0) return;
      walk.step();
    }
  }
  const auto record_both = [&](int32_t x1, int32_t x2, int16_t y) {
    record_run(spans, x1, x2, y);
    record_run(spans, x1 + shift.x, x2 + shift.x, wrap(y + shift.y));
  };
  // The walk by its rule alone: the runs' ends are counted from the start. A run that
  // goes on past a stretch passed lies on a row no side records.
  const LineWalk start(a1.x, a1.y, adx, ady, minor_step, adx);
  LineWalk walk = start;
  int32_t run_start = a1.x;
  int32_t look_at = a1.x + 1;  // the step at which the walk looks ahead again
  for (int32_t x = a1.x + 1; x <= a1.x + adx; ++x) {
    if (a1.x + adx - x >= kSideStretch && x >= look_at) {
      if (may_record(walk.b, kSideStretch)) {
        look_at = x + kSideStretch;
      } else {
        walk = start;
        walk.pass(static_cast<uint32_t>(x - 1 - a1.x + kSideStretch));
        x += kSideStretch;
        run_start = x;
      }
    }
    if (walk.minor_moves()) {
      record_both(run_start, x - 1, walk.b);
      walk.b = wrap(walk.b + minor_step);
      run_start = x;
    }
  }
  record_both(run_start, a1.x + adx, walk.b);
}

// The SpanBuffer entries the sides can have reached: those of the corners' rows, unless
// a side wraps past a 16-bit limit, where it may have reached any.
Pair<int> rows_between_corners(const SpanBuffer& spans, const Band& b) {
  const auto [top, bottom] = minmax(b.p1.y, b.p2.y, b.p3.y, b.p4.y);
  if (bottom - top > kInt16Max) return {0, spans.limit()};
  return {max(0, top - spans.first_row()), min<int>(spans.limit(), bottom - spans.first_row())};
}

// Each recorded row as a device span: logical columns moved by the origin (one unit per
// pixel whatever the scale), cut to the screen's columns but not to the window's. Not
// inlined, so that the span buffer and the diagonal fills' rooms never share a frame.
[[gnu::noinline]] void fill_general(Driver& d, const Band& b) {
  const DrawingState& s = d.drawing;
  SpanBuffer spans(s);
  // P1 → P3 and P2 → P4 are parallel, and so are P1 → P2 and P3 → P4.
  record_sides(spans, b.p1, b.p3, b.p2);
  record_sides(spans, b.p1, b.p2, b.p3);
  spans.store(d.platform.memory, d.graphics.scratch_start);
  // Entries first..last on device rows origin_y + first .. origin_y + last, as far as
  // those lie on the screen (within the contract they all do).
  auto [first, last] = rows_between_corners(spans, b);
  first = max(first, -int{s.origin_y});
  last = min(last, kMaxRow - s.origin_y);
  if (first > last) return;
  const int32_t shift = int32_t{s.origin_x} - s.clip_xmin;
  FrameBuffer& fb = d.video;
  colour_setup(fb);
  const auto top = wrap(s.origin_y + first);
  walk_rows(fb, locate_pixel(fb, 0, top).offset, top, wrap(s.origin_y + last), [&](uint16_t row, int16_t y) {
    const SpanRow r = spans.row(y - s.origin_y);
    if (!SpanBuffer::touched(r)) return;
    const int32_t left = max<int32_t>(r.min_x + shift, 0);
    const int32_t right = min<int32_t>(r.max_x + shift, kMaxColumn);
    if (left > right) return;
    write_span(fb, wrap_unsigned(row + (left >> 3)), wrap(left), wrap(right));
  });
}

void round_ends(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t w) {
  const auto r = static_cast<uint16_t>(w >> 1);
  if (r < 2) return;
  round_end(d, x2, y2, r);
  round_end(d, x1, y1, r);
}

void draw_band(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t width, uint8_t mode) {
  const DrawingState& s = d.drawing;
  const int16_t limit = SpanBuffer::row_limit(s);
  const auto w = static_cast<uint16_t>(width | 1);
  const auto h = static_cast<int16_t>(static_cast<int16_t>(w) >> 1);
  const int16_t dx = wrap(x2 - x1);
  const int16_t dy = wrap(y2 - y1);
  const BandCase c = band_case(dx, dy);
  Band band{};
  int16_t ox = 0, oy = 0;
  if (c == BandCase::horizontal) {
    band = {{x1, wrap(y1 + h)}, {x1, wrap(y1 - h)}, {x2, wrap(y1 + h)}, {x2, wrap(y1 - h)}};
  } else if (c == BandCase::vertical) {
    band = {{wrap(x1 - h), y1}, {wrap(x1 + h), y1}, {wrap(x1 - h), y2}, {wrap(x1 + h), y2}};
  } else {
    const Pair<int16_t> offset = slanted_offset(c, dx, dy, w);
    ox = offset.first;
    oy = offset.second;
    band = corners(x1, y1, x2, y2, ox, oy);
    if (!box_meets_window(band, s, limit)) return;
  }
  if (mode == kOutline) {
    draw_outline(d, band);
    return;
  }
  if (c == BandCase::horizontal || c == BandCase::vertical) {
    fill_axis_parallel(d, band);
  } else if (c == BandCase::diagonal) {
    fill_diagonal(d, x1, y1, x2, y2, ox, oy);
  } else {
    if (d.graphics.scratch_start.segment == 0) return;
    fill_general(d, band);
  }
  if (mode == kRoundEnds) round_ends(d, x1, y1, x2, y2, w);
}

}  // namespace

uint16_t band_root(uint32_t n, uint16_t guess) {
  uint32_t g = guess;
  for (int step = 0; step < kBandRootSteps; ++step) {
    if (g == 0) g = 1;
    const uint32_t next = (g + rounded_quotient(n, g)) / 2;
    if (next == g) break;
    g = next;
  }
  return static_cast<uint16_t>(g == 0 ? 1 : g);
}

void thick_line(Driver& d, int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint16_t width, uint8_t mode) {
  const bool in_domain = width <= kLargestWidth && abs(int32_t{x2} - x1) <= kLargestDifference &&
                         abs(int32_t{y2} - y1) <= kLargestDifference;
  if (in_domain) draw_band(d, x1, y1, x2, y2, width, mode);
  d.drawing.cp_x = x2;
  d.drawing.cp_y = y2;
}

void thick_line_rel(Driver& d, int16_t dx, int16_t dy, uint16_t width, uint8_t mode) {
  const int16_t x1 = d.drawing.cp_x;
  const int16_t y1 = d.drawing.cp_y;
  thick_line(d, x1, y1, wrap(x1 + dx), wrap(y1 + dy), width, mode);
}

}  // namespace planar16
