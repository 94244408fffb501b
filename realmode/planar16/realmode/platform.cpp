#include "planar16/realmode/platform.hpp"

namespace planar16::realmode {
namespace {

using FsByte = volatile uint8_t __attribute__((address_space(257)));
using GsByte = volatile uint8_t __attribute__((address_space(256)));

void load_fs(uint16_t segment) { asm volatile("movw %0, %%fs" : : "r"(segment) : "memory"); }
void load_gs(uint16_t segment) { asm volatile("movw %0, %%gs" : : "r"(segment) : "memory"); }

// Offsets are 16 bits, so no access reaches past its segment's 64 KB.
FsByte* fs_byte(uint16_t offset) { return reinterpret_cast<FsByte*>(uintptr_t{offset}); }
GsByte* gs_byte(uint16_t offset) { return reinterpret_cast<GsByte*>(uintptr_t{offset}); }

// A string instruction's count is CX, and its offsets SI and DI wrap within their
// segments as a far pointer's do; longer runs go as several.
constexpr uint32_t kMostPerString = 0xFFFF;

// piece(n) for each of the pieces of at most kMostPerString bytes that make up `count`.
template <class Piece>
void in_pieces(uint32_t count, Piece piece) {
  while (count > 0) {
    const auto n = static_cast<uint16_t>(count < kMostPerString ? count : kMostPerString);
    piece(n);
    count -= n;
  }
}

uint16_t low_word(uintptr_t p) { return static_cast<uint16_t>(p); }

// A latch-loading read, then the write.
void write_memory_after_read(uint16_t segment, uint16_t offset, uint8_t data) {
  load_gs(segment);
  *gs_byte(offset);
  *gs_byte(offset) = data;
}

}  // namespace

uint8_t SegmentMemory::read8(FarAddress at) const {
  load_fs(at.segment);
  return *fs_byte(at.offset);
}

void SegmentMemory::write8(FarAddress at, uint8_t value) {
  load_fs(at.segment);
  *fs_byte(at.offset) = value;
}

void SegmentMemory::read_block(FarAddress at, Span<uint8_t> bytes) const {
  uint16_t si = at.offset, di = low_word(reinterpret_cast<uintptr_t>(bytes.data()));
  uint16_t cx = static_cast<uint16_t>(bytes.size());
  asm volatile("pushw %%ds\n\tmovw %w[seg], %%ds\n\trep movsb\n\tpopw %%ds"
               : "+S"(si), "+D"(di), "+c"(cx)
               : [seg] "r"(at.segment)
               : "memory");
}

void SegmentMemory::write_block(FarAddress at, Span<const uint8_t> bytes) {
  uint16_t si = low_word(reinterpret_cast<uintptr_t>(bytes.data())), di = at.offset;
  uint16_t cx = static_cast<uint16_t>(bytes.size());
  asm volatile("pushw %%es\n\tmovw %w[seg], %%es\n\trep movsb\n\tpopw %%es"
               : "+S"(si), "+D"(di), "+c"(cx)
               : [seg] "r"(at.segment)
               : "memory");
}

DosAllocation Int21Dos::allocate_memory(uint16_t paragraphs) {
  uint16_t ax = dos_ax(DosFunction::allocate_memory), bx = paragraphs;
  bool failed;
  asm volatile("int $0x21" : "=@ccc"(failed), "+a"(ax), "+b"(bx) : : "memory");
  if (failed) return {static_cast<DosError>(ax), 0, bx};
  return {DosError::none, ax, 0};
}

DosError Int21Dos::free_memory(uint16_t segment) {
  uint16_t ax = dos_ax(DosFunction::free_memory);
  bool failed;
  asm volatile("pushw %%es\n\tmovw %w[seg], %%es\n\tint $0x21\n\tpopw %%es"
               : "=@ccc"(failed), "+a"(ax)
               : [seg] "r"(segment)
               : "memory");
  return failed ? static_cast<DosError>(ax) : DosError::none;
}

DosResize Int21Dos::resize_memory(uint16_t segment, uint16_t paragraphs) {
  uint16_t ax = dos_ax(DosFunction::resize_memory), bx = paragraphs;
  bool failed;
  asm volatile("pushw %%es\n\tmovw %w[seg], %%es\n\tint $0x21\n\tpopw %%es"
               : "=@ccc"(failed), "+a"(ax), "+b"(bx)
               : [seg] "r"(segment)
               : "memory");
  if (failed) return {static_cast<DosError>(ax), bx};
  return {};
}

void Int21Dos::display_string(FarAddress text) {
  uint16_t ax = dos_ax(DosFunction::display_string);
  asm volatile("pushw %%ds\n\tmovw %w[seg], %%ds\n\tint $0x21\n\tpopw %%ds"
               : "+a"(ax)
               : [seg] "r"(text.segment), "d"(text.offset)
               : "memory", "cc");
}

// A video BIOS may change BP and the upper halves of registers: BP is kept here, and
// the rest is given up.
namespace {
uint16_t video_bios(uint16_t ax, uint16_t& bx, uint16_t dx) {
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(ax), "+b"(bx), "+d"(dx)
               :
               : "ecx", "esi", "edi", "memory", "cc");
  return ax;
}
}  // namespace

VideoModeInfo Int10Bios::get_video_mode() {
  uint16_t bx = 0;
  const uint16_t ax = video_bios(0x0F00, bx, 0);
  return {static_cast<uint8_t>(ax), static_cast<uint8_t>(ax >> 8), static_cast<uint8_t>(bx >> 8)};
}

void Int10Bios::set_video_mode(uint8_t mode) {
  uint16_t bx = 0;
  video_bios(mode, bx, 0);
}

void Int10Bios::select_display_page(uint8_t page) {
  uint16_t bx = 0;
  video_bios(static_cast<uint16_t>(0x0500 | page), bx, 0);
}

void Int10Bios::set_cursor_position(uint8_t page, uint8_t row, uint8_t column) {
  uint16_t bx = static_cast<uint16_t>(page << 8);
  video_bios(0x0200, bx, static_cast<uint16_t>((row << 8) | column));
}

void PortAdapter::write_port(uint16_t port, uint8_t value) {
  asm volatile("outb %b0, %w1" : : "a"(value), "d"(port) : "memory");
}

uint8_t PortAdapter::read_port(uint16_t port) {
  uint8_t value;
  asm volatile("inb %w1, %b0" : "=a"(value) : "d"(port) : "memory");
  return value;
}

uint8_t PortAdapter::read_memory(uint16_t segment, uint16_t offset) {
  load_gs(segment);
  return *gs_byte(offset);
}

void PortAdapter::write_memory(uint16_t segment, uint16_t offset, uint8_t value) {
  load_gs(segment);
  *gs_byte(offset) = value;
}

// Whole bytes of 00h or FFh: a read-modify-write instruction reads the byte (which
// loads the latches) and writes the CPU's byte ANDed with 00h or ORed with FFh, that
// is the data itself, with the window in ES. Eight to a step: CX bytes from DI with
// the data in AL (DX is spoiled), ten instructions for eight bytes and three for each
// of the rest.
#define PLANAR16_WHOLE_BYTES(op)                                                         \
  "\tmovw %%cx, %%dx\n\tshrw $3, %%cx\n\tjz 12f\n"                                     \
  "11:\n\t" op " %%al, %%es:(%%di)\n\t" op " %%al, %%es:1(%%di)\n\t" op                 \
  " %%al, %%es:2(%%di)\n\t" op " %%al, %%es:3(%%di)\n\t" op " %%al, %%es:4(%%di)\n\t" op \
  " %%al, %%es:5(%%di)\n\t" op " %%al, %%es:6(%%di)\n\t" op " %%al, %%es:7(%%di)\n"       \
  "\taddw $8, %%di\n\tloop 11b\n"                                                      \
  "12:\n\tmovw %%dx, %%cx\n\tandw $7, %%cx\n\tjz 14f\n"                                 \
  "13:\n\t" op " %%al, %%es:(%%di)\n\tincw %%di\n\tloop 13b\n"                          \
  "14:\n"

namespace {

// Bytes of 00h (AND) or FFh (OR) from `offset`, for masked_write_run.
template <bool kOnes>
void masked_whole_bytes(uint16_t segment, uint16_t offset, uint16_t count, uint8_t data) {
  uint16_t di = offset, cx = count;
  if constexpr (kOnes) {
    asm volatile("pushw %%es\n\tmovw %w[seg], %%es\n" PLANAR16_WHOLE_BYTES("orb") "\tpopw %%es"
                 : "+D"(di), "+c"(cx)
                 : [seg] "r"(segment), "a"(data)
                 : "edx", "memory", "cc");
  } else {
    asm volatile("pushw %%es\n\tmovw %w[seg], %%es\n" PLANAR16_WHOLE_BYTES("andb") "\tpopw %%es"
                 : "+D"(di), "+c"(cx)
                 : [seg] "r"(segment), "a"(data)
                 : "edx", "memory", "cc");
  }
}

}  // namespace

// Each byte: a read that loads the latches (into AH, unused), then STOSB; bytes of
// 00h and FFh as PLANAR16_WHOLE_BYTES.
void PortAdapter::masked_write_run(uint16_t segment, uint16_t offset, uint32_t count, uint8_t data) {
  in_pieces(count, [&](uint16_t n) {
    if (data == 0xFF) {
      masked_whole_bytes<true>(segment, offset, n, data);
    } else if (data == 0x00) {
      masked_whole_bytes<false>(segment, offset, n, data);
    } else {
      uint16_t di = offset, cx = n, ax = data;
      asm volatile(
          "pushw %%es\n\tmovw %w[seg], %%es\n"
          "1:\n\tmovb %%es:(%%di), %%ah\n\tstosb\n\tloop 1b\n"
          "\tpopw %%es"
          : "+D"(di), "+c"(cx), "+a"(ax)
          : [seg] "r"(segment)
          : "memory");
    }
    offset = static_cast<uint16_t>(offset + n);
  });
}

// The rows in one loop with the window in ES, the row's values in a block that SI
// points to: about 25 instructions a row besides its whole bytes. Whole bytes other
// than 00h and FFh (which no span has) go as the plain loops.
namespace {
struct RowLoop {
  uint16_t whole;
  uint16_t stride;
  uint16_t rows;
  uint8_t first, whole_byte, last, has_first, has_last;
};
static_assert(__builtin_offsetof(RowLoop, stride) == 2 && __builtin_offsetof(RowLoop, rows) == 4 &&
              __builtin_offsetof(RowLoop, first) == 6 && __builtin_offsetof(RowLoop, whole_byte) == 7 &&
              __builtin_offsetof(RowLoop, last) == 8 && __builtin_offsetof(RowLoop, has_first) == 9 &&
              __builtin_offsetof(RowLoop, has_last) == 10);

#define PLANAR16_ROWS(op)                                                                      \
  "pushw %%es\n\tmovw %%dx, %%es\n"                                                        \
  "1:\n\tmovw %%bx, %%di\n\ttestb $1, 9(%%si)\n\tjz 2f\n"                                     \
  "\tmovb 6(%%si), %%al\n\tmovb %%es:(%%di), %%ah\n\tstosb\n"                                \
  "2:\n\tmovw (%%si), %%cx\n\tmovb 7(%%si), %%al\n" PLANAR16_WHOLE_BYTES(op)                 \
  "\ttestb $1, 10(%%si)\n\tjz 3f\n"                                                           \
  "\tmovb 8(%%si), %%al\n\tmovb %%es:(%%di), %%ah\n\tstosb\n"                                \
  "3:\n\taddw 2(%%si), %%bx\n\tdecw 4(%%si)\n\tjnz 1b\n"                                    \
  "\tpopw %%es"

template <bool kOnes>
void masked_rows(uint16_t segment, uint16_t offset, RowLoop& loop) {
  uint16_t bx = offset, dx = segment;  // the segment in DX, which the loop then spoils
  if constexpr (kOnes) {
    asm volatile(PLANAR16_ROWS("orb") : "+b"(bx), "+d"(dx) : "S"(&loop) : "eax", "ecx", "edi", "memory", "cc");
  } else {
    asm volatile(PLANAR16_ROWS("andb") : "+b"(bx), "+d"(dx) : "S"(&loop) : "eax", "ecx", "edi", "memory", "cc");
  }
}
}  // namespace

void PortAdapter::masked_write_rows(uint16_t segment, uint16_t offset, uint16_t stride, uint32_t rows,
                                    const SpanBytes& span) {
  if (rows == 0) return;
  if ((span.whole_byte != 0x00 && span.whole_byte != 0xFF) || rows > 0xFFFF) {
    VideoAdapter::masked_write_rows(segment, offset, stride, rows, span);
    return;
  }
  RowLoop loop{span.whole, stride, static_cast<uint16_t>(rows), span.first, span.whole_byte, span.last,
               span.has_first, span.has_last};
  if (span.whole_byte == 0xFF) {
    masked_rows<true>(segment, offset, loop);
  } else {
    masked_rows<false>(segment, offset, loop);
  }
}

void PortAdapter::write_run(uint16_t segment, uint16_t offset, uint32_t count, uint8_t data) {
  in_pieces(count, [&](uint16_t n) {
    uint16_t di = offset, cx = n;
    asm volatile("pushw %%es\n\tmovw %w[seg], %%es\n\trep stosb\n\tpopw %%es"
                 : "+D"(di), "+c"(cx)
                 : [seg] "r"(segment), "a"(data)
                 : "memory");
    offset = di;
  });
}

// Each byte: the latch read, then the write, DI stepping by the stride (and wrapping
// within the window, as the offset does). At the screen's stride of 128 bytes the bytes
// after the first count % 8 go eight to a step at displacements from DI, which wrap as
// well: 2.25 instructions a byte instead of four.
#define PLANAR16_COLUMN_BYTE(k) "\tmovb %%gs:" #k "*128(%%di), %%al\n\tmovb %[data], %%gs:" #k "*128(%%di)\n"
namespace {
constexpr uint16_t kScreenStride = 128;
}  // namespace

void PortAdapter::masked_write_column(uint16_t segment, uint16_t offset, uint32_t count, uint16_t stride,
                                      uint8_t data) {
  load_gs(segment);
  in_pieces(count, [&](uint16_t n) {
    const bool eights = stride == kScreenStride;
    uint16_t di = offset, cx = eights ? n % 8 : n;
    if (cx > 0) {
      asm volatile(
          "1:\n\tmovb %%gs:(%%di), %%al\n\tmovb %[data], %%gs:(%%di)\n\taddw %[stride], %%di\n\tloop 1b"
          : "+D"(di), "+c"(cx)
          : [data] "q"(data), [stride] "r"(stride)
          : "eax", "memory");
    }
    cx = eights ? n / 8 : 0;
    if (cx > 0) {
      asm volatile("1:\n" PLANAR16_COLUMN_BYTE(0) PLANAR16_COLUMN_BYTE(1) PLANAR16_COLUMN_BYTE(2)
                       PLANAR16_COLUMN_BYTE(3) PLANAR16_COLUMN_BYTE(4) PLANAR16_COLUMN_BYTE(5)
                           PLANAR16_COLUMN_BYTE(6) PLANAR16_COLUMN_BYTE(7) "\taddw $8*128, %%di\n\tloop 1b"
                   : "+D"(di), "+c"(cx)
                   : [data] "q"(data)
                   : "eax", "memory");
    }
    offset = di;
  });
}

// Each byte: the latch read, then MOVSB from the driver's data.
void PortAdapter::masked_write_bytes(uint16_t segment, uint16_t offset, Span<const uint8_t> data) {
  if (data.empty()) return;
  uint16_t si = low_word(reinterpret_cast<uintptr_t>(data.data())), di = offset;
  auto cx = static_cast<uint16_t>(data.size());
  asm volatile(
      "pushw %%es\n\tmovw %w[seg], %%es\n"
      "1:\n\tmovb %%es:(%%di), %%al\n\tmovsb\n\tloop 1b\n"
      "\tpopw %%es"
      : "+S"(si), "+D"(di), "+c"(cx)
      : [seg] "r"(segment)
      : "eax", "memory");
}

void PortAdapter::move_run(uint16_t from_segment, uint16_t from_offset, uint16_t to_segment, uint16_t to_offset,
                           uint32_t count) {
  in_pieces(count, [&](uint16_t n) {
    uint16_t si = from_offset, di = to_offset, cx = n;
    asm volatile(
        "pushw %%ds\n\tpushw %%es\n\tmovw %w[to], %%es\n\tmovw %w[from], %%ds\n"
        "\trep movsb\n\tpopw %%es\n\tpopw %%ds"
        : "+S"(si), "+D"(di), "+c"(cx)
        : [from] "a"(from_segment), [to] "b"(to_segment)
        : "memory");
    from_offset = si;
    to_offset = di;
  });
}

// The walks with the window in ES, the walk's values in its block that SI points to,
// the offset in DI, the mask in AL, the decision value in DX and the steps to take in
// CX. A latch-loading read is a CMP with the byte (which changes no register) or a
// MOV into AH.
static_assert(__builtin_offsetof(ScreenWalk, offset) == 0 && __builtin_offsetof(ScreenWalk, steps) == 2 &&
              __builtin_offsetof(ScreenWalk, decision) == 4 && __builtin_offsetof(ScreenWalk, straight) == 6 &&
              __builtin_offsetof(ScreenWalk, diagonal) == 8 && __builtin_offsetof(ScreenWalk, row_step) == 10 &&
              __builtin_offsetof(ScreenWalk, mask) == 12 && __builtin_offsetof(ScreenWalk, aside) == 13 &&
              __builtin_offsetof(ScreenWalk, moves) == 14);

// Six instructions a pixel, eight where it moves aside: ROR/ROL carries the bit out
// into the offset. The row step (in BX) is an LEA, which keeps the flags of the last
// addition to the decision value for the next JG.
#define PLANAR16_STEEP_WALK(turn, carry)                                                       \
  "\ttestw %%dx, %%dx\n"                                                                       \
  "1:\n\tmovb %%es:(%%di), %%ah\n\tmovb %%al, %%es:(%%di)\n\tleaw (%%bx,%%di), %%di\n"       \
  "\tjg 2f\n\taddw 6(%%si), %%dx\n\tloop 1b\n\tjmp 3f\n"                                      \
  "2:\n\t" turn " $1, %%al\n\t" carry " $0, %%di\n\taddw 8(%%si), %%dx\n\tloop 1b\n"       \
  "3:\n"

bool PortAdapter::masked_write_steep_walk(uint16_t segment, ScreenWalk& walk, uint16_t rows) {
  const bool stopped = rows <= walk.steps;
  uint16_t cx = stopped ? rows : walk.steps;
  walk.steps = static_cast<uint16_t>(walk.steps - cx);
  uint16_t di = walk.offset, dx = static_cast<uint16_t>(walk.decision), ax = walk.mask;
  if (cx > 0) {
    // No register is left for the segment: ES is kept in memory, without a push, so
    // that the stack offsets of the memory operands hold.
    uint16_t saved_es;
    if (walk.aside > 0) {
      asm volatile("movw %%es, %[saved]\n\tmovw %[seg], %%es\n" PLANAR16_STEEP_WALK("rorb", "adcw")
                   "\tmovw %[saved], %%es"
                   : "+D"(di), "+c"(cx), "+d"(dx), "+a"(ax), [saved] "=m"(saved_es)
                   : [seg] "m"(segment), "S"(&walk), "b"(walk.row_step)
                   : "memory", "cc");
    } else {
      asm volatile("movw %%es, %[saved]\n\tmovw %[seg], %%es\n" PLANAR16_STEEP_WALK("rolb", "sbbw")
                   "\tmovw %[saved], %%es"
                   : "+D"(di), "+c"(cx), "+d"(dx), "+a"(ax), [saved] "=m"(saved_es)
                   : [seg] "m"(segment), "S"(&walk), "b"(walk.row_step)
                   : "memory", "cc");
    }
  }
  walk.offset = di;
  walk.decision = static_cast<int16_t>(dx);
  walk.mask = static_cast<uint8_t>(ax);
  if (stopped) return true;
  write_memory_after_read(segment, walk.offset, walk.mask);
  return false;
}

// A flat walk a row at a time, CX rows, with the decision value less one in DX, so that
// "the value is positive" is its sign clear, which ROR leaves as it is; the row step in
// BX, AH the joint bits. Five instructions a pixel within a row and byte, nine for the
// row's write and step; a row of one pixel takes nine in all.
#define PLANAR16_FLAT_ROWS                                                                     \
  "\ttestw %%dx, %%dx\n"                                                                       \
  "1:\n\tmovb %%al, %%ah\n\tjns 3f\n"                                                          \
  "2:\n\trorb $1, %%al\n\tjc 4f\n\torb %%al, %%ah\n\taddw 6(%%si), %%dx\n\tjs 2b\n"           \
  "3:\n\tcmpb %%ah, %%es:(%%di)\n\tmovb %%ah, %%es:(%%di)\n\trorb $1, %%al\n\tadcw $0, %%di\n"  \
  "\tleaw (%%bx,%%di), %%di\n\taddw 8(%%si), %%dx\n\tloop 1b\n\tjmp 5f\n"                       \
  "4:\n\tcmpb %%ah, %%es:(%%di)\n\tmovb %%ah, %%es:(%%di)\n\tincw %%di\n\tmovb %%al, %%ah\n"    \
  "\taddw 6(%%si), %%dx\n\tjs 2b\n\tjmp 3b\n"                                                  \
  "5:\n"

namespace {

// The column of a pixel from its byte's offset and bit.
unsigned column_of(uint16_t offset, uint8_t mask) {
  return (offset & 127u) * 8 + static_cast<unsigned>(__builtin_clz(mask)) - 24;
}

// The pixels of a row from the one with bit `mask` to the n-th after it, as a span's
// bytes: the joint bits of a flat walk's last row in each of its bytes.
SpanBytes row_from(uint8_t mask, unsigned n) {
  SpanBytes span;
  span.whole_byte = 0xFF;
  const unsigned k = static_cast<unsigned>(__builtin_clz(mask)) - 24, last = k + n;
  if (last <= 7) {
    span.has_first = true;
    span.first = static_cast<uint8_t>((0xFFu >> k) & (0xFFu << (7 - last)));
    return span;
  }
  unsigned from = 0;
  if (k != 0) {
    span.has_first = true;
    span.first = static_cast<uint8_t>(0xFFu >> k);
    from = 8;
  }
  const unsigned rest = last - from + 1;
  span.whole = static_cast<uint16_t>(rest / 8);
  span.has_last = rest % 8 != 0;
  span.last = static_cast<uint8_t>(0xFFu << (8 - rest % 8));
  return span;
}

}  // namespace

// Rows of one or two pixels (short_rows), a state of the loop for each bit of the pixel
// at hand: each state's writes are immediate bytes, its two rows (one pixel when the
// value is positive, else two) go on to the states of the next row's first pixel, and
// the way out of each sets AL to that pixel's bit. Six instructions a row, seven where
// the row ends its byte and nine where it crosses into the next; the states are laid
// out so that every LOOP reaches its next one. The value's increments from SI: the
// diagonal step's, then a two-pixel row's (a straight and a diagonal step).
#define PLANAR16_ONE_PIXEL_ROW(p, next, carry)                                                   \
  ".Lone" #p "_%=:\n\tcmpb $" PLANAR16_BIT_##p ", %%es:(%%di)\n"                                  \
  "\tmovb $" PLANAR16_BIT_##p ", %%es:(%%di)\n\tleaw " carry "(%%bx,%%di), %%di\n"                 \
  "\taddw (%%si), %%dx\n\tloop .Ltwo" #next "_%=\n\tmovb $" PLANAR16_BIT_##next ", %%al\n\tjmp 9f\n"
#define PLANAR16_TWO_PIXEL_ROW(p, pair, next, carry)                                             \
  ".Lenter" #p "_%=:\n\ttestw %%dx, %%dx\n"                                                       \
  ".Ltwo" #p "_%=:\n\tjg .Lone" #p "_%=\n\tcmpb $" pair ", %%es:(%%di)\n"                         \
  "\tmovb $" pair ", %%es:(%%di)\n\tleaw " carry "(%%bx,%%di), %%di\n"                             \
  "\taddw 2(%%si), %%dx\n\tloop .Ltwo" #next "_%=\n\tmovb $" PLANAR16_BIT_##next ", %%al\n\tjmp 9f\n"
#define PLANAR16_BIT_0 "0x80"
#define PLANAR16_BIT_1 "0x40"
#define PLANAR16_BIT_2 "0x20"
#define PLANAR16_BIT_3 "0x10"
#define PLANAR16_BIT_4 "0x08"
#define PLANAR16_BIT_5 "0x04"
#define PLANAR16_BIT_6 "0x02"
#define PLANAR16_BIT_7 "0x01"
// The entry by the bit in AL, to the state's test of the value.
#define PLANAR16_SHORT_ROWS_ENTRY                                                                \
  "\tcmpb $0x10, %%al\n\tje .Lenter3_%=\n\tjb 3f\n"                                               \
  "\tcmpb $0x40, %%al\n\tje .Lenter1_%=\n\tjb .Lenter2_%=\n\tjmp .Lenter0_%=\n"                   \
  "3:\n\tcmpb $0x04, %%al\n\tje .Lenter5_%=\n\tja .Lenter4_%=\n"                                  \
  "\tcmpb $0x02, %%al\n\tje .Lenter6_%=\n\tjmp .Lenter7_%=\n"
// The pair at the last bit writes its two bytes, the second at DI + 1.
#define PLANAR16_TWO_PIXEL_ROW_ACROSS                                                            \
  ".Lenter7_%=:\n\ttestw %%dx, %%dx\n"                                                            \
  ".Ltwo7_%=:\n\tjg .Lone7_%=\n\tcmpb $0x01, %%es:(%%di)\n\tmovb $0x01, %%es:(%%di)\n"             \
  "\tcmpb $0x80, %%es:1(%%di)\n\tmovb $0x80, %%es:1(%%di)\n\tleaw 1(%%bx,%%di), %%di\n"            \
  "\taddw 2(%%si), %%dx\n\tloop .Ltwo1_%=\n\tmovb $0x40, %%al\n\tjmp 9f\n"
// Each state's one-pixel row just before the state it goes on to, and the states of
// even and odd bits each in the order 0 2 6 4 (1 3 7 5), so that a LOOP passes over at
// most one state on its way.
#define PLANAR16_SHORT_ROWS                                                                      \
  PLANAR16_SHORT_ROWS_ENTRY                                                                      \
  PLANAR16_ONE_PIXEL_ROW(7, 0, "1") PLANAR16_TWO_PIXEL_ROW(0, "0xC0", 2, "")                     \
  PLANAR16_ONE_PIXEL_ROW(1, 2, "") PLANAR16_TWO_PIXEL_ROW(2, "0x30", 4, "")                      \
  PLANAR16_ONE_PIXEL_ROW(5, 6, "") PLANAR16_TWO_PIXEL_ROW(6, "0x03", 0, "1")                     \
  PLANAR16_ONE_PIXEL_ROW(3, 4, "") PLANAR16_TWO_PIXEL_ROW(4, "0x0C", 6, "")                      \
  PLANAR16_ONE_PIXEL_ROW(0, 1, "") PLANAR16_TWO_PIXEL_ROW(1, "0x60", 3, "")                      \
  PLANAR16_ONE_PIXEL_ROW(2, 3, "") PLANAR16_TWO_PIXEL_ROW(3, "0x18", 5, "")                      \
  PLANAR16_ONE_PIXEL_ROW(6, 7, "") PLANAR16_TWO_PIXEL_ROW_ACROSS                                 \
  PLANAR16_ONE_PIXEL_ROW(4, 5, "") PLANAR16_TWO_PIXEL_ROW(5, "0x06", 7, "")                      \
  "9:\n"

namespace {
struct ShortRowSteps {
  int16_t diagonal;
  int16_t pair;
};
static_assert(__builtin_offsetof(ShortRowSteps, pair) == 2);

// Every row of the walk from the pixel at hand has one or two pixels: a row starts with
// the value positive, or one straight step makes it so. A row after the first starts
// with at least 1 + diagonal, as it follows a positive value.
bool short_rows(const ScreenWalk& walk) {
  const int first = walk.decision, next = 1 + walk.diagonal;
  return (first > 0 || first + walk.straight > 0) && next + walk.straight > 0;
}
}  // namespace

bool PortAdapter::masked_write_flat_walk(uint16_t segment, ScreenWalk& walk, uint16_t rows) {
  const bool stopped = rows <= walk.moves;
  uint16_t cx = stopped ? rows : walk.moves;
  const unsigned first_column = column_of(walk.offset, walk.mask);
  walk.moves = static_cast<uint16_t>(walk.moves - cx);
  uint16_t di = walk.offset, ax = walk.mask;
  // No register is left for the segment: ES is kept in memory, without a push, so that
  // the stack offsets of the memory operands hold.
  if (cx > 0 && short_rows(walk)) {
    const ShortRowSteps steps{walk.diagonal, static_cast<int16_t>(walk.straight + walk.diagonal)};
    uint16_t dx = static_cast<uint16_t>(walk.decision), saved_es;
    asm volatile("movw %%es, %[saved]\n\tmovw %[seg], %%es\n" PLANAR16_SHORT_ROWS "\tmovw %[saved], %%es"
                 : "+D"(di), "+c"(cx), "+d"(dx), "+a"(ax), [saved] "=m"(saved_es)
                 : [seg] "m"(segment), "S"(&steps), "b"(walk.row_step)
                 : "memory", "cc");
    walk.decision = static_cast<int16_t>(dx);
  } else if (cx > 0) {
    uint16_t dx = static_cast<uint16_t>(walk.decision - 1), saved_es;
    asm volatile("movw %%es, %[saved]\n\tmovw %[seg], %%es\n" PLANAR16_FLAT_ROWS "\tmovw %[saved], %%es"
                 : "+D"(di), "+c"(cx), "+d"(dx), "+a"(ax), [saved] "=m"(saved_es)
                 : [seg] "m"(segment), "S"(&walk), "b"(walk.row_step)
                 : "memory", "cc");
    walk.decision = static_cast<int16_t>(dx + 1);
  }
  walk.offset = di;
  walk.mask = static_cast<uint8_t>(ax);
  walk.steps = static_cast<uint16_t>(walk.steps - (column_of(walk.offset, walk.mask) - first_column));
  if (stopped) return true;
  // The last row, from the pixel at hand to the walk's end; its value steps as the
  // walk's would.
  masked_write_rows(segment, walk.offset, 0, 1, row_from(walk.mask, walk.steps));
  walk.decision = static_cast<int16_t>(walk.decision + walk.steps * walk.straight);
  walk.steps = 0;
  return false;
}

// The batch of a line walk, one entry a pixel row: a loop of six instructions an entry
// (its offset and data from DS:SI, the latch read and the write through GS).
static_assert(sizeof(MaskedWrite) == 4 && __builtin_offsetof(MaskedWrite, data) == 2);
void PortAdapter::masked_write_list(uint16_t segment, Span<const MaskedWrite> writes) {
  if (writes.empty()) return;
  load_gs(segment);
  uint16_t si = low_word(reinterpret_cast<uintptr_t>(writes.data()));
  auto cx = static_cast<uint16_t>(writes.size());  // a batch lies in the 64 KB data segment
  asm volatile(
      "1:\n\tmovw (%%si), %%di\n\tmovb 2(%%si), %%al\n\tmovb %%gs:(%%di), %%ah\n"
      "\tmovb %%al, %%gs:(%%di)\n\taddw $4, %%si\n\tloop 1b"
      : "+S"(si), "+c"(cx)
      :
      : "eax", "edi", "memory");
}

void PortAdapter::read_planes_ored(uint16_t segment, uint16_t offset, Span<uint8_t> out) {
  if (out.empty()) return;
  for (int map = 3; map >= 0; --map) {
    write_port(kGraphicsIndexPort, kGraphicsReadMapSelect);
    write_port(kGraphicsDataPort, static_cast<uint8_t>(map));
    load_gs(segment);
    for (size_t i = 0; i < out.size(); ++i) {
      const uint8_t value = *gs_byte(static_cast<uint16_t>(offset + i));
      out[i] = map == 3 ? value : static_cast<uint8_t>(out[i] | value);
    }
  }
}

}  // namespace planar16::realmode
