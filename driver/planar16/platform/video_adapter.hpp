#pragma once
// The adapter as the driver sees it: the VGA-compatible sequencer and graphics
// controller behind their index/data port pairs, and byte reads and writes in the two
// 64 KB memory windows at segments A000h and B000h, with standard latch semantics.
//
// The byte operations are all an adapter must provide. The run operations are the same
// byte accesses in a fixed order, offered as one call so that an adapter can do a
// whole run in a tight loop; their default bodies are the plain byte loops (the walks
// hand theirs to masked_write_list in batches), and an adapter that overrides them must
// keep exactly that behaviour.
#include "planar16/base/array.hpp"
#include "planar16/base/span.hpp"
#include "planar16/base/types.hpp"
#include "planar16/platform/adapter_registers.hpp"

namespace planar16 {

inline constexpr uint16_t kWindowA = 0xA000;
inline constexpr uint16_t kWindowB = 0xB000;

// One latch-loading read followed by a write of `data`, at `offset` of a window.
struct MaskedWrite {
  uint16_t offset;
  uint8_t data;
};

// The bytes of one row of a span, left to right: a masked first byte (when has_first),
// `whole` bytes of `whole_byte`, a masked last byte (when has_last).
struct SpanBytes {
  uint16_t whole = 0;
  uint8_t first = 0;
  uint8_t whole_byte = 0;
  uint8_t last = 0;
  bool has_first = false;
  bool has_last = false;
};

// A line walk on the screen, one pixel a step along its major axis from the pixel at
// hand: its byte and bit, the steps left, the decision value and its increments (on the
// screen all within 16 bits), and the offset's move a row (+128 or −128). A step taken
// with the value positive moves the minor coordinate and adds `diagonal`; any other
// adds `straight`. A row of a walk on the screen has at most 128 bytes.
struct ScreenWalk {
  uint16_t offset;
  uint16_t steps;
  int16_t decision;
  int16_t straight;
  int16_t diagonal;
  int16_t row_step;
  uint8_t mask;
  int8_t aside;    // a steep walk's move aside: +1 right, −1 left
  uint16_t moves;  // a flat walk's row steps among its steps left

  bool minor_moves() {
    const bool moving = decision > 0;
    decision = static_cast<int16_t>(decision + (moving ? diagonal : straight));
    return moving;
  }
  void step_right() {
    mask = static_cast<uint8_t>(mask >> 1);
    if (mask == 0) {
      mask = 0x80;
      offset = static_cast<uint16_t>(offset + 1);
    }
  }
  void step_left() {
    mask = static_cast<uint8_t>(mask << 1);
    if (mask == 0) {
      mask = 0x01;
      offset = static_cast<uint16_t>(offset - 1);
    }
  }
};

class VideoAdapter {
 public:
  static constexpr uint32_t kWalkBatch = 256;

  virtual ~VideoAdapter() = default;

  virtual void write_port(uint16_t port, uint8_t value) = 0;
  virtual uint8_t read_port(uint16_t port) = 0;

  // `segment` is a window's segment (A000h or B000h); any other segment and any window
  // the memory map leaves unmapped read FFh and ignore writes.
  virtual uint8_t read_memory(uint16_t segment, uint16_t offset) = 0;
  virtual void write_memory(uint16_t segment, uint16_t offset, uint8_t value) = 0;

  // For i = 0 .. count − 1: read, then write `data`, at offset + i (mod 65536).
  virtual void masked_write_run(uint16_t segment, uint16_t offset, uint32_t count, uint8_t data) {
    for (uint32_t i = 0; i < count; ++i) {
      const auto at = static_cast<uint16_t>(offset + i);
      read_memory(segment, at);
      write_memory(segment, at, data);
    }
  }
  // For r = 0 .. rows − 1, the row at offset + r × stride (mod 65536): each byte of
  // `span` in turn, read, then written, at the row's offset + i (mod 65536).
  virtual void masked_write_rows(uint16_t segment, uint16_t offset, uint16_t stride, uint32_t rows,
                                 const SpanBytes& span) {
    for (uint32_t r = 0; r < rows; ++r) {
      auto at = static_cast<uint16_t>(offset + r * stride);
      if (span.has_first) {
        read_memory(segment, at);
        write_memory(segment, at++, span.first);
      }
      masked_write_run(segment, at, span.whole, span.whole_byte);
      if (span.has_last) {
        at = static_cast<uint16_t>(at + span.whole);
        read_memory(segment, at);
        write_memory(segment, at, span.last);
      }
    }
  }
  // The walks write each pixel, or each byte of a flat walk's row with the joint bits
  // of its pixels there, as a read, then a write, at its offset. Each goes on until it
  // has taken `rows` row steps, when it returns true with the pixel at hand not yet
  // written, or has no steps left, when it writes that last pixel and returns false
  // (the first when both).
  //
  // A steep walk: one pixel a row, every step a row step, the minor coordinate moving
  // aside.
  // The walk goes in a local: a write to the batch could otherwise be taken to change it.
  virtual bool masked_write_steep_walk(uint16_t segment, ScreenWalk& at, uint16_t rows) {
    ScreenWalk walk = at;
    const bool stopped = rows <= walk.steps;
    uint32_t steps = stopped ? rows : walk.steps;
    walk.steps = static_cast<uint16_t>(walk.steps - steps);
    Array<MaskedWrite, kWalkBatch> batch;
    for (;;) {
      const uint32_t n = steps < kWalkBatch ? steps : kWalkBatch;
      for (uint32_t i = 0; i < n; ++i) {
        batch[i] = {walk.offset, walk.mask};
        const bool moves = walk.minor_moves();
        walk.offset = static_cast<uint16_t>(walk.offset + walk.row_step);
        if (moves) {
          if (walk.aside > 0) {
            walk.step_right();
          } else {
            walk.step_left();
          }
        }
      }
      steps -= n;
      if (steps == 0 && !stopped && n < kWalkBatch) {
        batch[n] = {walk.offset, walk.mask};  // the last pixel
        masked_write_list(segment, {batch.data(), n + 1});
        at = walk;
        return false;
      }
      masked_write_list(segment, {batch.data(), n});
      if (steps == 0 && stopped) {
        at = walk;
        return true;
      }
    }
  }
  // A flat walk, left to right, the row moving with the minor coordinate. It goes a row
  // at a time: every row but the last ends with a row step, so within a row only the
  // rule decides where it ends, and the batch's room is looked at once a row. The walk's
  // values go in locals of full registers: a write to the batch could otherwise be taken
  // to change them, and byte registers would cost moves between them.
  virtual bool masked_write_flat_walk(uint16_t segment, ScreenWalk& walk, uint16_t rows) {
    constexpr unsigned kMostRowWrites = 128;
    static_assert(kWalkBatch >= kMostRowWrites);
    Array<MaskedWrite, kWalkBatch> batch;
    MaskedWrite* next = batch.data();
    const auto room = [&](unsigned writes) {
      if (static_cast<unsigned>(batch.data() + kWalkBatch - next) >= writes) return;
      masked_write_list(segment, {batch.data(), static_cast<size_t>(next - batch.data())});
      next = batch.data();
    };
    unsigned offset = walk.offset, mask = walk.mask, joint = 0;
    int decision = walk.decision;
    const int straight = walk.straight, diagonal = walk.diagonal, row_step = walk.row_step;
    const auto column = [&] { return (offset & 127) * 8 + static_cast<unsigned>(__builtin_clz(mask)) - 24; };
    // The next pixel of the row; the byte's write when it leaves the byte.
    const auto step_along_row = [&] {
      if (mask == 0x01) {
        *next++ = {static_cast<uint16_t>(offset), static_cast<uint8_t>(joint)};
        joint = 0;
        mask = 0x80;
        offset = static_cast<uint16_t>(offset + 1);
      } else {
        mask >>= 1;
      }
    };
    const unsigned first_column = column();
    const bool stopped = rows <= walk.moves;
    const unsigned row_steps = stopped ? rows : walk.moves;
    for (unsigned r = 0; r < row_steps; ++r) {
      room(kMostRowWrites);
      for (;;) {  // the row's pixels up to the one where the value is positive
        joint |= mask;
        if (decision > 0) break;
        decision += straight;
        step_along_row();
      }
      decision += diagonal;
      *next++ = {static_cast<uint16_t>(offset), static_cast<uint8_t>(joint)};
      joint = 0;
      mask >>= 1;
      if (mask == 0) {
        mask = 0x80;
        offset = static_cast<uint16_t>(offset + 1);
      }
      offset = static_cast<uint16_t>(offset + row_step);
    }
    walk.steps = static_cast<uint16_t>(walk.steps - (column() - first_column));
    walk.moves = static_cast<uint16_t>(walk.moves - row_steps);
    if (!stopped) {
      // The last row, from the pixel at hand to the walk's end.
      room(kMostRowWrites);
      for (unsigned n = walk.steps; n > 0; --n) {
        joint |= mask;
        decision += straight;
        step_along_row();
      }
      *next++ = {static_cast<uint16_t>(offset), static_cast<uint8_t>(joint | mask)};
      walk.steps = 0;
    }
    masked_write_list(segment, {batch.data(), static_cast<size_t>(next - batch.data())});
    walk.offset = static_cast<uint16_t>(offset);
    walk.mask = static_cast<uint8_t>(mask);
    walk.decision = static_cast<int16_t>(decision);
    return stopped;
  }
  // For i = 0 .. count − 1: write `data` at offset + i (mod 65536), without reading.
  virtual void write_run(uint16_t segment, uint16_t offset, uint32_t count, uint8_t data) {
    for (uint32_t i = 0; i < count; ++i) write_memory(segment, static_cast<uint16_t>(offset + i), data);
  }
  // For i = 0 .. count − 1: read, then write `data`, at offset + i × stride (mod 65536).
  virtual void masked_write_column(uint16_t segment, uint16_t offset, uint32_t count,
                                   uint16_t stride, uint8_t data) {
    for (uint32_t i = 0; i < count; ++i) {
      const auto at = static_cast<uint16_t>(offset + i * stride);
      read_memory(segment, at);
      write_memory(segment, at, data);
    }
  }
  // For i = 0 .. size − 1: read, then write data[i], at offset + i (mod 65536).
  virtual void masked_write_bytes(uint16_t segment, uint16_t offset, Span<const uint8_t> data) {
    for (size_t i = 0; i < data.size(); ++i) {
      const auto at = static_cast<uint16_t>(offset + i);
      read_memory(segment, at);
      write_memory(segment, at, data[i]);
    }
  }
  // A string move: for i = 0 .. count − 1, read at from_offset + i of from_segment and
  // write what was read at to_offset + i of to_segment (offsets mod 65536). In write
  // mode 1 this is the latch copy: every enabled plane receives the byte read.
  virtual void move_run(uint16_t from_segment, uint16_t from_offset, uint16_t to_segment,
                        uint16_t to_offset, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t value = read_memory(from_segment, static_cast<uint16_t>(from_offset + i));
      write_memory(to_segment, static_cast<uint16_t>(to_offset + i), value);
    }
  }
  // move_run for each of `rows` rows: row r from from_offset + r × from_stride to
  // to_offset + r × to_stride (offsets mod 65536).
  virtual void move_rows(uint16_t from_segment, uint16_t from_offset, uint16_t from_stride, uint16_t to_segment,
                         uint16_t to_offset, uint16_t to_stride, uint32_t count, uint32_t rows) {
    for (uint32_t r = 0; r < rows; ++r) {
      move_run(from_segment, static_cast<uint16_t>(from_offset + r * from_stride), to_segment,
               static_cast<uint16_t>(to_offset + r * to_stride), count);
    }
  }
  // For i = 0 .. size − 1: with read map select (graphics register 4) set to 3, 2, 1
  // and 0 in turn, read at offset + i (mod 65536) each time; out[i] is the OR of the
  // four values. Read map select is left at 0.
  virtual void read_planes_ored(uint16_t segment, uint16_t offset, Span<uint8_t> out) {
    constexpr uint8_t kReadMapSelect = 4;
    for (size_t i = 0; i < out.size(); ++i) {
      uint8_t any = 0;
      for (int map = 3; map >= 0; --map) {
        write_port(kGraphicsIndexPort, kReadMapSelect);
        write_port(kGraphicsDataPort, static_cast<uint8_t>(map));
        any = static_cast<uint8_t>(any | read_memory(segment, static_cast<uint16_t>(offset + i)));
      }
      out[i] = any;
    }
  }
  // Each entry in order: read, then write its data, at its offset.
  virtual void masked_write_list(uint16_t segment, Span<const MaskedWrite> writes) {
    for (const MaskedWrite& w : writes) {
      read_memory(segment, w.offset);
      write_memory(segment, w.offset, w.data);
    }
  }
};

}  // namespace planar16
