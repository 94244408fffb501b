// The line rasterizers on device points: the bytes they write and the pixels they set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <span>
#include <vector>

#include "planar16/driver.hpp"
#include "planar16/lines/lines.hpp"
#include "lines_support.hpp"
#include "planar16/pc/emulated_pc.hpp"
#include "planar16/video/frame_buffer.hpp"

namespace planar16 {
namespace {

using test::lit_pixels;
using test::model_line;
using test::Pixel;
using test::Pixels;

// One masked byte write as the adapter saw it: a latch-loading read, then the write.
struct Access {
  uint16_t segment, offset;
  uint8_t data;
  friend bool operator==(const Access&, const Access&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Access& a) {
    return os << std::hex << a.segment << ":" << a.offset << "=" << int{a.data} << std::dec;
  }
};

// The emulated adapter, with every memory access written down. A read followed by a
// write at the same address is one masked write; a write without its read is kept as
// an access with segment 0, which no test expects.
class RecordingAdapter final : public VideoAdapter {
 public:
  explicit RecordingAdapter(pc::EmulatedAdapter& a) : a_(a) {}
  void write_port(uint16_t port, uint8_t value) override { a_.write_port(port, value); }
  uint8_t read_port(uint16_t port) override { return a_.read_port(port); }
  uint8_t read_memory(uint16_t segment, uint16_t offset) override {
    last_read_ = {segment, offset, 0};
    read_pending_ = true;
    return a_.read_memory(segment, offset);
  }
  void write_memory(uint16_t segment, uint16_t offset, uint8_t value) override {
    const bool paired = read_pending_ && last_read_.segment == segment && last_read_.offset == offset;
    writes.push_back({paired ? segment : uint16_t{0}, offset, value});
    read_pending_ = false;
    a_.write_memory(segment, offset, value);
  }
  std::vector<Access> writes;

 private:
  pc::EmulatedAdapter& a_;
  Access last_read_{};
  bool read_pending_ = false;
};

// A driver in the 1024 × 768 mode with the 128 KB memory map, over the recorder, whose
// byte loops are the adapter interface's own read-then-write loops.
struct Rasterizer : ::testing::Test {
  Rasterizer() {
    pc.bios().set_video_mode(0x5F);
    map_both_windows(d.video);
    d.video.plane_mask = 0x0F;
  }
  std::vector<Access> solid(int xa, int ya, int xb, int yb) {
    recorder.writes.clear();
    rasterize_solid_line(d.video, w(xa), w(ya), w(xb), w(yb));
    flush_video_writes(d.video);
    return recorder.writes;
  }
  Pixels draw(int xa, int ya, int xb, int yb, bool dashed) {
    if (dashed) {
      rasterize_dashed_line(d.video, w(xa), w(ya), w(xb), w(yb));
    } else {
      rasterize_solid_line(d.video, w(xa), w(ya), w(xb), w(yb));
    }
    flush_video_writes(d.video);
    return lit_pixels(pc.adapter());
  }
  static int16_t w(int v) { return static_cast<int16_t>(v); }

  pc::EmulatedPc pc;
  RecordingAdapter recorder{pc.adapter()};
  Driver d{{pc.memory(), pc.dos(), pc.bios(), recorder}};
};

std::vector<Access> row_bytes(uint16_t segment, uint16_t first, std::initializer_list<uint8_t> data) {
  std::vector<Access> out;
  for (uint8_t b : data) out.push_back({segment, static_cast<uint16_t>(first + out.size()), b});
  return out;
}

TEST_F(Rasterizer, SpansWriteTheirMasksOncePerByte) {
  constexpr uint16_t kRow = 10 * 128;
  struct Case {
    int xa, xb;
    std::vector<Access> bytes;
  };
  const Case cases[] = {
      {3, 6, row_bytes(kWindowA, kRow, {0x1E})},
      {3, 8, row_bytes(kWindowA, kRow, {0x1F, 0x80})},
      {8, 23, row_bytes(kWindowA, kRow + 1, {0xFF, 0xFF})},
      {5, 5, row_bytes(kWindowA, kRow, {0x04})},
      {0, 0, row_bytes(kWindowA, kRow, {0x80})},
      {1, 70, row_bytes(kWindowA, kRow, {0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xa << ".." << c.xb);
    EXPECT_EQ(solid(c.xa, 10, c.xb, 10), c.bytes);
  }
  std::vector<Access> long_span = row_bytes(kWindowA, kRow, {0x1F});
  for (int i = 1; i <= 24; ++i) long_span.push_back({kWindowA, static_cast<uint16_t>(kRow + i), 0xFF});
  long_span.push_back({kWindowA, kRow + 25, 0x80});
  EXPECT_EQ(solid(3, 10, 200, 10), long_span);
  const std::vector<Access> whole_row = solid(0, 600, 1023, 600);
  ASSERT_EQ(whole_row.size(), 128u);
  for (size_t i = 0; i < whole_row.size(); ++i) {
    EXPECT_EQ(whole_row[i], (Access{kWindowB, static_cast<uint16_t>(88 * 128 + i), 0xFF}));
  }
}

// Rows below 512 in window A000h, rows from 512 on in window B000h at offset
// (y − 512) × 128: runs that cross, end exactly on row 512, start on it, or stay above.
TEST_F(Rasterizer, AVerticalRunChangesWindowOnceAtRow512) {
  struct Case {
    int x, ya, yb;
  };
  for (const Case& c : {Case{5, 500, 520}, Case{10, 500, 512}, Case{10, 511, 512}, Case{17, 512, 515},
                        Case{17, 505, 511}}) {
    SCOPED_TRACE(testing::Message() << c.x << ": " << c.ya << ".." << c.yb);
    std::vector<Access> expected;
    const auto mask = static_cast<uint8_t>(0x80 >> (c.x % 8));
    for (int y = c.ya; y <= c.yb; ++y) {
      const uint16_t window = y < 512 ? kWindowA : kWindowB;
      expected.push_back({window, static_cast<uint16_t>((y % 512) * 128 + c.x / 8), mask});
    }
    EXPECT_EQ(solid(c.x, c.ya, c.x, c.yb), expected);
  }
}

TEST_F(Rasterizer, ADiagonalCrossingRow512KeepsItsColumn) {
  // Both cross a byte boundary on the step from row 511 to row 512.
  const Pixels right = draw(1, 505, 15, 519, false);
  EXPECT_EQ(right, model_line(1, 505, 15, 519));
  pc.adapter().clear_planes();
  const Pixels left = draw(0, 519, 14, 505, false);
  EXPECT_EQ(left, model_line(0, 519, 14, 505));
  const std::vector<Access> bytes = solid(1, 510, 3, 512);
  EXPECT_EQ(bytes, (std::vector<Access>{{kWindowA, 510 * 128, 0x40}, {kWindowA, 511 * 128, 0x20},
                                        {kWindowB, 0, 0x10}}));
}

TEST_F(Rasterizer, PixelSetsOfTheStepCases) {
  struct Case {
    int xa, ya, xb, yb;
    bool dashed;
    Pixels pixels;
  };
  const Case cases[] = {
      {0, 0, 4, 2, false, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {4, 2, 0, 0, false, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {0, 2, 4, 0, false, {{4, 0}, {2, 1}, {3, 1}, {0, 2}, {1, 2}}},
      {0, 0, 2, 4, false, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
      {3, 0, 0, 3, false, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
      {0, 7, 9, 7, true, {{0, 7}, {1, 7}, {4, 7}, {5, 7}, {8, 7}, {9, 7}}},
      {9, 7, 0, 7, true, {{0, 7}, {1, 7}, {4, 7}, {5, 7}, {8, 7}, {9, 7}}},
      {6, 0, 6, 9, true, {{6, 0}, {6, 1}, {6, 4}, {6, 5}, {6, 8}, {6, 9}}},
      {6, 9, 6, 0, true, {{6, 0}, {6, 1}, {6, 4}, {6, 5}, {6, 8}, {6, 9}}},
      {5, 5, 0, 0, true, {{0, 0}, {1, 1}, {4, 4}, {5, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.xa << "," << c.ya << " " << c.xb << "," << c.yb
                                    << (c.dashed ? " dashed" : ""));
    pc.adapter().clear_planes();
    EXPECT_EQ(draw(c.xa, c.ya, c.xb, c.yb, c.dashed), c.pixels);
  }
}

TEST_F(Rasterizer, GoingUpAcrossRow512ReturnsToWindowA) {
  EXPECT_EQ(draw(0, 530, 100, 490, false), model_line(0, 530, 100, 490));
  pc.adapter().clear_planes();
  EXPECT_EQ(draw(0, 530, 100, 490, true), model_line(0, 530, 100, 490, true));
}

// Lines of every kind anywhere on the screen, drawn with XOR onto a blank screen: a
// pixel written twice would come out unset, so equal sets also mean each pixel was
// written once; drawing again restores the blank screen.
TEST_F(Rasterizer, RandomLinesMatchTheModelAndXorTwiceRestores) {
  d.video.raster_function = kFunctionXor;
  std::mt19937 rng(1234);
  std::uniform_int_distribution<int> x_at(0, 1023), y_at(0, 767), near(-40, 40), kind(0, 5);
  for (int i = 0; i < 3000; ++i) {
    int xa = x_at(rng), ya = y_at(rng), xb = x_at(rng), yb = y_at(rng);
    switch (kind(rng)) {
      case 0: yb = ya; break;                         // horizontal
      case 1: xb = xa; break;                         // vertical
      case 2: xb = std::clamp(xa + near(rng), 0, 1023); yb = std::clamp(ya + near(rng), 0, 767); break;
      case 3: {                                       // diagonal
        const int n = std::min({xa, 1023 - xa, ya, 767 - ya, std::abs(near(rng))});
        xb = xa + (i % 2 ? n : -n);
        yb = ya + (i % 4 < 2 ? n : -n);
        break;
      }
      default: break;
    }
    const bool dashed = i % 3 == 0;
    if (!dashed && ya == yb && xa > xb) std::swap(xa, xb);
    if (!dashed && xa == xb && ya > yb) std::swap(ya, yb);
    SCOPED_TRACE(testing::Message() << xa << "," << ya << " " << xb << "," << yb << (dashed ? " dashed" : ""));
    ASSERT_EQ(draw(xa, ya, xb, yb, dashed), model_line(xa, ya, xb, yb, dashed));
    ASSERT_TRUE(draw(xa, ya, xb, yb, dashed).empty());
  }
}

// The bytes a line on the screen writes, in the order written, as the walk rules give
// them: the model's pixels in walk order (x-major left to right, y-major, diagonals and
// vertical runs top down), each a masked write in its row's window; solid x-major runs
// and spans join the pixels of one byte on one row into one write; a dashed line writes
// the gaps too, with mask 0.
std::vector<Access> walk_bytes(int xa, int ya, int xb, int yb, bool dashed) {
  const int adx = std::abs(xb - xa), ady = std::abs(yb - ya);
  const bool by_x = dashed ? adx >= ady : (ya == yb || adx > ady);
  Pixels walk = model_line(xa, ya, xb, yb);
  std::stable_sort(walk.begin(), walk.end(), [&](Pixel p, Pixel q) { return by_x ? p.x < q.x : p.y < q.y; });
  std::vector<Access> bytes;
  for (size_t i = 0; i < walk.size(); ++i) {
    const Pixel p = walk[i];
    const uint16_t segment = p.y < 512 ? kWindowA : kWindowB;
    const auto offset = static_cast<uint16_t>((p.y % 512) * 128 + p.x / 8);
    auto bit = static_cast<uint8_t>(0x80 >> (p.x % 8));
    if (dashed && i % 4 >= 2) bit = 0;
    if (!dashed && by_x && !bytes.empty() && bytes.back().segment == segment && bytes.back().offset == offset) {
      bytes.back().data |= bit;
    } else {
      bytes.push_back({segment, offset, bit});
    }
  }
  return bytes;
}

TEST_F(Rasterizer, RandomLinesWriteTheirBytesInWalkOrder) {
  std::mt19937 rng(4321);
  std::uniform_int_distribution<int> x_at(0, 1023), y_at(0, 767), near(-60, 60), kind(0, 4);
  for (int i = 0; i < 3000; ++i) {
    int xa = x_at(rng), ya = y_at(rng), xb = x_at(rng), yb = y_at(rng);
    switch (kind(rng)) {
      case 0: yb = ya; break;
      case 1: xb = xa; break;
      case 2: xb = std::clamp(xa + near(rng), 0, 1023); yb = std::clamp(ya + near(rng), 0, 767); break;
      case 3: ya = 500 + near(rng) / 4, yb = 520 + near(rng) / 4; break;  // across row 512
      default: break;
    }
    const bool dashed = i % 3 == 0;
    if (!dashed && ya == yb && xa > xb) std::swap(xa, xb);
    if (!dashed && xa == xb && ya > yb) std::swap(ya, yb);
    SCOPED_TRACE(testing::Message() << xa << "," << ya << " " << xb << "," << yb << (dashed ? " dashed" : ""));
    recorder.writes.clear();
    if (dashed) {
      rasterize_dashed_line(d.video, w(xa), w(ya), w(xb), w(yb));
    } else {
      rasterize_solid_line(d.video, w(xa), w(ya), w(xb), w(yb));
    }
    flush_video_writes(d.video);
    ASSERT_EQ(recorder.writes, walk_bytes(xa, ya, xb, yb, dashed));
  }
}

TEST_F(Rasterizer, EveryByteIsReadBeforeItIsWritten) {
  for (const auto& [xa, ya, xb, yb] : std::vector<std::array<int, 4>>{
           {0, 100, 1023, 100}, {9, 0, 9, 767}, {0, 0, 767, 767}, {0, 767, 1023, 0}, {500, 0, 520, 767}}) {
    for (const Access& a : solid(xa, ya, xb, yb)) ASSERT_NE(a.segment, 0) << a;
  }
  recorder.writes.clear();
  rasterize_dashed_line(d.video, 0, 0, 1023, 700);
  flush_video_writes(d.video);
  ASSERT_EQ(recorder.writes.size(), 1024u);  // the gaps too
  for (const Access& a : recorder.writes) ASSERT_NE(a.segment, 0) << a;
}

TEST_F(Rasterizer, ThePlaneMaskAndFunctionDecideWhatAPixelBecomes) {
  pc.adapter().set_word(0, 0x0000FF00);  // pixels 0..15 of row 0 in colour 2 (plane 1)
  pc.adapter().set_word(1, 0x0000FF00);
  d.video.plane_mask = 0x05;
  rasterize_solid_line(d.video, 2, 0, 12, 0);
  flush_video_writes(d.video);
  EXPECT_EQ(pc.adapter().pixel(1, 0), 2);
  EXPECT_EQ(pc.adapter().pixel(2, 0), 7);
  EXPECT_EQ(pc.adapter().pixel(12, 0), 7);
  EXPECT_EQ(pc.adapter().pixel(13, 0), 2);
  EXPECT_EQ(pc.adapter().graphics(kGraphicsDataRotate), kFunctionOr);
  EXPECT_EQ(pc.adapter().sequencer(kSequencerMapMask) & 0x0F, 0x05);
}

// Outside the contract: end points off the screen, and spans or runs in the wrong
// order. Only the walk's pixels on the screen are written, and nothing off it.
TEST_F(Rasterizer, PointsOffTheScreenKeepOnlyThePixelsOnIt) {
  struct Case {
    int xa, ya, xb, yb;
  };
  const Case cases[] = {{-100, -50, 2000, 900}, {-300, 400, 1500, 380}, {500, -10, 520, 900},
                        {-5, 700, 90, 795},     {-20, 100, 3000, 100},  {40, -900, 40, 2000},
                        {2000, 5, 3000, 9},     {-32768, -32768, 32767, 32767}};
  for (const Case& c : cases) {
    for (bool dashed : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.xa << "," << c.ya << " " << c.xb << "," << c.yb);
      pc.adapter().clear_planes();
      const Pixels expected = test::on_screen_only(model_line(c.xa, c.ya, c.xb, c.yb, dashed));
      EXPECT_EQ(draw(c.xa, c.ya, c.xb, c.yb, dashed), expected);
      EXPECT_TRUE(test::offscreen_untouched(pc.adapter()));
    }
  }
  pc.adapter().clear_planes();
  EXPECT_TRUE(draw(30, 10, 20, 10, false).empty());
  EXPECT_TRUE(draw(30, 20, 30, 10, false).empty());
}

// A difference of −32768 has no positive word: its magnitude stays 8000h, and the
// stepping compares it signed, as its 16-bit decision value needs. So (100, 10) to
// (−32668, 12) is stepped y-major along a minor axis that never moves: the pixels of
// column 100. Taken as 32768 it would be an x-major walk across the whole screen.
TEST_F(Rasterizer, AnXDifferenceOfMinus32768IsSteppedYMajor) {
  EXPECT_EQ(draw(100, 10, -32668, 12, false), (Pixels{{100, 10}, {100, 11}, {100, 12}}));
  pc.adapter().clear_planes();
  EXPECT_EQ(draw(100, 10, -32668, 12, true), (Pixels{{100, 10}, {100, 11}}));
}

// The walk of a line with an end point off the screen, step by step through all its
// length: the 16-bit stepping walk (major axis, direction, length and minor coordinate
// in 16 bits) with its decision value in full width, keeping the pixels on the screen.
Pixels model_off_screen_walk(int16_t xa, int16_t ya, int16_t xb, int16_t yb, bool dashed) {
  const auto mag = [](int v) { return static_cast<int16_t>(v < 0 ? -v : v); };
  const int16_t dx = mag(static_cast<int16_t>(xb - xa)), dy = mag(static_cast<int16_t>(yb - ya));
  const bool x_major = dx >= dy;
  int16_t a = x_major ? xa : ya, a_end = x_major ? xb : yb, b = x_major ? ya : xa, b_end = x_major ? yb : xb;
  if (a > a_end) {
    std::swap(a, a_end);
    std::swap(b, b_end);
  }
  const int step = b <= b_end ? 1 : -1;
  const int64_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
  int64_t decision = 2 * minor - major;
  Pixels p;
  for (int i = 0;; ++i) {
    const Pixel q = x_major ? Pixel{a, b} : Pixel{b, a};
    if ((!dashed || i % 4 < 2) && q.x >= 0 && q.x <= 1023 && q.y >= 0 && q.y <= 767) p.push_back(q);
    if (a == a_end) break;
    ++a;
    if (minor != INT16_MIN && decision > 0) {
      b = static_cast<int16_t>(b + step);
      decision += 2 * minor - 2 * major;
    } else {
      decision += 2 * minor;
    }
  }
  return test::sorted(p);
}

// Seeded random lines with an end off the screen, near it or anywhere in 16 bits (up
// to 65,535 steps, most of them off the screen, which the walk passes in one move):
// drawn with XOR on a blank screen they set the model's pixels, once each. Near the
// screen the model is the plain line.
TEST_F(Rasterizer, OffScreenLinesAreTheStepsOfTheWalkOnTheScreen) {
  d.video.raster_function = kFunctionXor;
  std::mt19937 rng(4321);
  std::uniform_int_distribution<int> near_x(-1500, 2500), near_y(-1200, 2000), any(-32768, 32767), kind(0, 3);
  std::uniform_int_distribution<int> just_before(-12, -1), short_way(0, 24);
  int drawn = 0;
  for (int i = 0; i < 1200; ++i) {
    const int k = kind(rng);
    const bool far = k == 0;
    int xa = far ? any(rng) : near_x(rng), ya = far ? any(rng) : near_y(rng);
    int xb = far ? any(rng) : near_x(rng), yb = far ? any(rng) : near_y(rng);
    if (k == 1) {  // short lines from just left of or above the screen, where ties are common
      xa = just_before(rng);
      ya = short_way(rng);
      xb = short_way(rng);
      yb = short_way(rng);
      if (i % 2 == 0) {
        std::swap(xa, ya);
        std::swap(xb, yb);
      }
    }
    if (i % 7 == 0) yb = ya;
    if (i % 7 == 1) xb = xa;
    if (test::on_screen_only({{xa, ya}, {xb, yb}}).size() == 2) continue;
    const bool dashed = i % 2 == 0;
    if (!dashed && ya == yb && xa > xb) std::swap(xa, xb);
    if (!dashed && xa == xb && ya > yb) std::swap(ya, yb);
    SCOPED_TRACE(testing::Message() << xa << "," << ya << " " << xb << "," << yb << (dashed ? " dashed" : ""));
    const Pixels expected = model_off_screen_walk(w(xa), w(ya), w(xb), w(yb), dashed);
    if (!far) {
      ASSERT_EQ(expected, test::on_screen_only(model_line(xa, ya, xb, yb, dashed)));
    }
    ASSERT_EQ(draw(xa, ya, xb, yb, dashed), expected);
    ASSERT_TRUE(draw(xa, ya, xb, yb, dashed).empty());
    ASSERT_TRUE(test::offscreen_untouched(pc.adapter()));
    drawn += expected.empty() ? 0 : 1;
  }
  EXPECT_GT(drawn, 100);
}

// What a slanted segment draws is its runs of diagonal steps on the screen, also when
// its ends lie anywhere in 16 bits and its walk wraps: the thick line's diagonal fill
// counts on it to merge thousands of such segments. An exact diagonal is one run; a
// walk near 45° has a few; steeper and flatter ones are given up past the limit, with
// nothing appended. Level and upright segments, single pixels and a magnitude of 8000h
// (whose coordinate stays) have none.
TEST_F(Rasterizer, SlantedSegmentsDrawTheirDiagonalRuns) {
  std::mt19937 rng(2718);
  std::uniform_int_distribution<int> near_x(-1500, 2500), near_y(-1200, 2000), any(-32768, 32767), kind(0, 3);
  std::uniform_int_distribution<int> screen_x(0, 1023), screen_y(0, 767), small(1, 1500), large(1, 32767), sign(0, 1);
  std::uniform_int_distribution<int> slant(0, 2), off(-3, 3);
  int drawn = 0, given_up = 0;
  for (int i = 0; i < 3000; ++i) {
    const int k = kind(rng);
    int xa = k == 0 ? any(rng) : near_x(rng), ya = k == 0 ? any(rng) : near_y(rng);
    if (k == 3) xa = screen_x(rng), ya = screen_y(rng);
    const int m = k >= 2 ? small(rng) : large(rng);
    const int shape = slant(rng);  // 0: exact, 1: a unit or three off, 2: any slope
    const int n = shape == 0 ? m : (shape == 1 ? std::max(1, m + off(rng)) : (k >= 2 ? small(rng) : large(rng)));
    const int xb = w(xa + (sign(rng) ? m : -m)), yb = w(ya + (sign(rng) ? n : -n));
    if (xb == xa || yb == ya) continue;
    SCOPED_TRACE(testing::Message() << xa << "," << ya << " " << xb << "," << yb);
    DiagonalRuns stretches;
    stretches.push_back({1, 5, 7, 6});
    const bool made = screen_diagonals({{w(xa), w(ya)}, {w(xb), w(yb)}}, 64, stretches);
    if (shape == 0) {
      ASSERT_TRUE(made);
    }
    if (!made) {
      ASSERT_EQ(stretches.size(), 1u);
      ++given_up;
      continue;
    }
    Pixels expected;
    for (size_t j = 1; j < stretches.size(); ++j) {
      const DiagonalStretch& run = stretches[j];
      ASSERT_FALSE(run.empty());
      for (int x = run.x_first; x <= run.x_last; ++x) expected.push_back({x, run.c + run.y_step * x});
    }
    pc.adapter().clear_planes();
    ASSERT_EQ(draw(xa, ya, xb, yb, false), test::sorted(expected));
    drawn += expected.empty() ? 0 : 1;
  }
  EXPECT_GT(drawn, 600);
  EXPECT_GT(given_up, 100);
  for (const DeviceSegment s : {DeviceSegment{{10, 10}, {10, 20}}, DeviceSegment{{10, 10}, {20, 10}},
                                DeviceSegment{{10, 10}, {10, 10}}, DeviceSegment{{100, 10}, {-32668, 12}}}) {
    DiagonalRuns none;
    EXPECT_FALSE(screen_diagonals(s, 64, none)) << s.a.x << "," << s.a.y << " " << s.b.x << "," << s.b.y;
    EXPECT_TRUE(none.empty());
  }
}

}  // namespace
}  // namespace planar16
