#include "planar16/pc/vga.hpp"

#include <algorithm>
#include <new>

namespace planar16::pc {

namespace {

constexpr uint32_t kWindowSize = 0x10000;
constexpr uint32_t kAddressMask = EmulatedAdapter::kPlaneBytes - 1;
constexpr size_t kCacheLine = 64;

// The run loop is plain word arithmetic that the compiler vectorizes; where the
// toolchain can, it is also built for AVX2 and AVX-512 and the widest version the
// processor has is picked at load time. Not with clang (the fuzzing build), whose
// clones of a member template lack their resolver at link time.
#if defined(__x86_64__) && defined(__GLIBC__) && defined(__has_attribute) && !defined(__clang__)
#if __has_attribute(target_clones)
#define PLANAR16_WIDE_VECTORS __attribute__((target_clones("avx512f", "avx2", "default")))
#endif
#endif
#ifndef PLANAR16_WIDE_VECTORS
#define PLANAR16_WIDE_VECTORS
#endif
// Narrowing words to bytes wants the byte and word instructions that come with AVX-512
// on the processors of level x86-64-v4.
#if defined(__x86_64__) && defined(__GLIBC__) && defined(__has_attribute) && !defined(__clang__)
#if __has_attribute(target_clones)
#define PLANAR16_NARROWING_VECTORS __attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif
#endif
#ifndef PLANAR16_NARROWING_VECTORS
#define PLANAR16_NARROWING_VECTORS
#endif

// Each function select as (latch AND keep) XOR flip with inside = source AND mask: the
// data takes the place of the latch inside the mask (replace: keep NOT mask, flip
// inside), clears where it is 0 (AND: keep NOT mask XOR inside, flip nothing), sets
// where it is 1 (OR: keep NOT inside, flip inside) or flips (XOR: keep all, flip inside).
struct FunctionForm {
  bool clears_mask;        // keep starts as NOT mask, else as all bits
  bool keep_takes_inside;  // keep is XORed with inside
  bool flip_takes_inside;  // flip is inside, else nothing
};
constexpr std::array<FunctionForm, 4> FunctionForms = {{
    {true, false, true},   // 0: replace
    {true, true, false},   // 1: AND
    {false, true, true},   // 2: OR
    {false, false, true},  // 3: XOR
}};

// Register fields.
constexpr uint8_t rotate_count_of(uint8_t data_rotate) { return data_rotate & 0x07; }
constexpr uint8_t function_of(uint8_t data_rotate) { return (data_rotate >> 3) & 0x03; }
constexpr uint8_t write_mode_of(uint8_t mode) { return mode & 0x03; }
constexpr uint8_t read_mode_of(uint8_t mode) { return (mode >> 3) & 0x01; }
constexpr uint8_t memory_map_of(uint8_t miscellaneous) { return (miscellaneous & kMemoryMapSelect) >> 2; }

// Bit p of a nibble becomes byte p of a word: FFh where the bit is set, else 00h.
constexpr std::array<uint32_t, 16> NibblePlanes = [] {
  std::array<uint32_t, 16> table{};
  for (uint32_t nibble = 0; nibble < 16; ++nibble) {
    for (uint32_t plane = 0; plane < 4; ++plane) {
      if (nibble & (1u << plane)) table[nibble] |= 0xFFu << (8 * plane);
    }
  }
  return table;
}();

// A byte repeated in all four planes.
constexpr std::array<uint32_t, 256> Replicated = [] {
  std::array<uint32_t, 256> table{};
  for (uint32_t byte = 0; byte < 256; ++byte) table[byte] = byte * 0x01010101u;
  return table;
}();

constexpr uint32_t planes_of(uint8_t nibble) { return NibblePlanes[nibble & 0x0F]; }

}  // namespace

void EmulatedAdapter::AlignedDelete::operator()(uint32_t* words) const {
  ::operator delete[](words, std::align_val_t{kCacheLine});
}

EmulatedAdapter::EmulatedAdapter()
    : words_(static_cast<uint32_t*>(
          ::operator new[](kPlaneBytes * sizeof(uint32_t), std::align_val_t{kCacheLine}))) {
  clear_planes();
  map_mask_ = planes_of(sequencer_[kSequencerMapMask]);
  derive_graphics_state();
}

void EmulatedAdapter::write_port(uint16_t port, uint8_t value) {
  switch (port) {
    case planar16::kSequencerIndexPort: sequencer_index_ = value; break;
    case planar16::kSequencerDataPort: write_sequencer(value); break;
    case planar16::kGraphicsIndexPort: graphics_index_ = value; break;
    case planar16::kGraphicsDataPort: write_graphics(value); break;
    case planar16::kCrtcIndexPort: crtc_index_ = value; break;
    case planar16::kCrtcDataPort:
      if (crtc_index_ < kCrtcRegisterCount) crtc_[crtc_index_] = value;
      break;
    default: break;
  }
}

uint8_t EmulatedAdapter::read_port(uint16_t port) {
  switch (port) {
    case planar16::kSequencerIndexPort: return sequencer_index_;
    case planar16::kSequencerDataPort: return sequencer(sequencer_index_);
    case planar16::kGraphicsIndexPort: return graphics_index_;
    case planar16::kGraphicsDataPort: return graphics(graphics_index_);
    case planar16::kCrtcIndexPort: return crtc_index_;
    case planar16::kCrtcDataPort: return crtc(crtc_index_);
    default: return 0xFF;
  }
}

void EmulatedAdapter::write_sequencer(uint8_t value) {
  if (sequencer_index_ >= kSequencerRegisters) return;
  sequencer_[sequencer_index_] = value & SequencerImplementedBits[sequencer_index_];
  if (sequencer_index_ == kSequencerMapMask) map_mask_ = planes_of(value);
}

void EmulatedAdapter::write_graphics(uint8_t value) {
  if (graphics_index_ >= kGraphicsRegisters) return;
  graphics_[graphics_index_] = value & GraphicsImplementedBits[graphics_index_];
  derive_graphics_state();
}

void EmulatedAdapter::derive_graphics_state() {
  set_reset_ = planes_of(graphics_[kGraphicsSetReset]);
  set_reset_planes_ = planes_of(graphics_[kGraphicsEnableSetReset]);
  set_reset_bits_ = set_reset_ & set_reset_planes_;
  colour_compare_ = planes_of(graphics_[kGraphicsColourCompare]);
  rotate_count_ = rotate_count_of(graphics_[kGraphicsDataRotate]);
  function_ = function_of(graphics_[kGraphicsDataRotate]);
  read_map_ = graphics_[kGraphicsReadMapSelect] & 0x03;
  write_mode_ = write_mode_of(graphics_[kGraphicsMode]);
  read_mode_ = read_mode_of(graphics_[kGraphicsMode]);
  map_windows(memory_map_of(graphics_[kGraphicsMiscellaneous]));
  colour_dont_care_ = planes_of(graphics_[kGraphicsColourDontCare]);
  bit_mask_ = Replicated[graphics_[kGraphicsBitMask]];
}

void EmulatedAdapter::map_windows(uint8_t memory_map) {
  switch (memory_map) {
    case 0:  // A000h, 128 KB: both windows
      window_a_ = {0, kWindowSize, 0};
      window_b_ = {0, kWindowSize, kWindowSize};
      break;
    case 1:  // A000h, 64 KB
      window_a_ = {0, kWindowSize, 0};
      window_b_ = kUnmapped;
      break;
    case 2:  // B000h, 32 KB
      window_a_ = kUnmapped;
      window_b_ = {0, 0x8000, 0};
      break;
    default:  // B800h, 32 KB
      window_a_ = kUnmapped;
      window_b_ = {0x8000, 0x8000, 0};
      break;
  }
}

const EmulatedAdapter::Window& EmulatedAdapter::window_of(uint16_t segment) const {
  if (segment == planar16::kWindowA) return window_a_;
  if (segment == planar16::kWindowB) return window_b_;
  return kUnmapped;
}

uint8_t EmulatedAdapter::rotated(uint8_t data) const {
  return static_cast<uint8_t>((data >> rotate_count_) | (data << ((8 - rotate_count_) & 7)));
}

// The write-mode step: modes 0 and 2 take their source from the data (mode 0 rotated,
// with set/reset in the planes that enable it; mode 2 one colour bit per plane) inside
// the bit mask; mode 3 takes set/reset inside the bit mask ANDed with the rotated data.
// Only the planes of the map mask are written.
EmulatedAdapter::Source EmulatedAdapter::source(uint8_t data) const {
  const uint32_t mask = bit_mask_ & map_mask_;
  switch (write_mode_) {
    case 0: return {(Replicated[rotated(data)] & ~set_reset_planes_) | set_reset_bits_, mask};
    case 2: return {planes_of(data), mask};
    default: return {set_reset_, mask & Replicated[rotated(data)]};
  }
}

constexpr EmulatedAdapter::FunctionSelect EmulatedAdapter::select_of(uint8_t function) {
  const FunctionForm& form = FunctionForms[function];
  return {form.clears_mask, form.keep_takes_inside ? ~0u : 0u, form.flip_takes_inside ? ~0u : 0u};
}

constexpr EmulatedAdapter::WordUpdate EmulatedAdapter::update_for(const FunctionSelect& function, Source s) {
  const uint32_t inside = s.value & s.mask;
  const uint32_t keep = function.clears_mask ? ~s.mask : ~0u;
  return {keep ^ (inside & function.keep_select), inside & function.flip_select};
}

// Write mode 1 writes the latch as it is.
EmulatedAdapter::WordUpdate EmulatedAdapter::update_for(uint8_t data) const {
  if (write_mode_ == 1) return {~0u, 0};
  return update_for(select_of(function_), source(data));
}

// The latch need not be the word written: the planes of the map mask take the update
// of the latch, the others keep their old bytes.
uint32_t EmulatedAdapter::written_word(uint32_t old, uint8_t data) const {
  const WordUpdate u = update_for(data);
  return (old & ~map_mask_) | (((latch_ & u.keep) ^ u.flip) & map_mask_);
}

uint8_t EmulatedAdapter::read_result(uint32_t word) const {
  if (read_mode_ == 0) return static_cast<uint8_t>(word >> (8 * read_map_));
  const uint32_t differing = (word ^ colour_compare_) & colour_dont_care_;
  return static_cast<uint8_t>(~(differing | differing >> 8 | differing >> 16 | differing >> 24));
}

uint8_t EmulatedAdapter::read_memory(uint16_t segment, uint16_t offset) {
  const Window& window = window_of(segment);
  const uint32_t relative = uint32_t{offset} - window.begin;
  if (relative >= window.length) return 0xFF;
  latch_ = words_[window.base + relative];
  return read_result(latch_);
}

void EmulatedAdapter::write_memory(uint16_t segment, uint16_t offset, uint8_t value) {
  const Window& window = window_of(segment);
  const uint32_t relative = uint32_t{offset} - window.begin;
  if (relative >= window.length) return;
  uint32_t& word = words_[window.base + relative];
  word = written_word(word, value);
}

PLANAR16_WIDE_VECTORS
void EmulatedAdapter::update_words(uint32_t address, uint32_t count, WordUpdate update) {
  uint32_t* const words = words_.get() + address;
  latch_ = words[count - 1];
  for (uint32_t i = 0; i < count; ++i) words[i] = (words[i] & update.keep) ^ update.flip;
}

// Calls visit(address, length) for each stretch of plane addresses that the run
// offset .. offset + count − 1 (mod 64 KB) meets in the window's mapped part, in order.
// One pass per trip through the 64 KB of offsets; within a pass every address appears once.
template <class Visit>
void EmulatedAdapter::for_each_mapped(const Window& window, uint16_t offset, uint32_t count,
                                      Visit visit) {
  const uint32_t window_end = window.begin + window.length;
  uint32_t at = offset;
  while (count > 0) {
    const uint32_t pass = std::min(count, kWindowSize - at);
    const uint32_t first = std::max(at, window.begin);
    const uint32_t end = std::min(at + pass, window_end);
    if (first < end) visit(window.base + (first - window.begin), end - first);
    count -= pass;
    at = (at + pass) & (kWindowSize - 1);
  }
}

// The latch ends as the last mapped word before its write.
void EmulatedAdapter::masked_write_run(uint16_t segment, uint16_t offset, uint32_t count,
                                       uint8_t data) {
  const Window& window = window_of(segment);
  if (window.length == 0) return;
  const WordUpdate update = update_for(data);
  for_each_mapped(window, offset, count,
                  [&](uint32_t address, uint32_t length) { update_words(address, length, update); });
}

// Rows wholly in the mapped window go as the edge words and a word loop between them;
// any other row byte by byte, as the run and the single writes would.
void EmulatedAdapter::masked_write_rows(uint16_t segment, uint16_t offset, uint16_t stride, uint32_t rows,
                                        const planar16::SpanBytes& span) {
  const Window& window = window_of(segment);
  if (window.length == 0) return;
  const WordUpdate first = update_for(span.first), whole = update_for(span.whole_byte), last = update_for(span.last);
  const uint32_t bytes = uint32_t{span.has_first} + span.whole + uint32_t{span.has_last};
  for (uint32_t r = 0; r < rows; ++r) {
    const auto at = static_cast<uint16_t>(offset + r * stride);
    uint32_t* words = bytes == 0 ? nullptr : mapped_words(segment, at, bytes);
    if (words == nullptr) {
      VideoAdapter::masked_write_rows(segment, at, stride, 1, span);
      continue;
    }
    if (span.has_first) {
      latch_ = *words;
      *words = (latch_ & first.keep) ^ first.flip;
      ++words;
    }
    if (span.whole > 0) {
      latch_ = words[span.whole - 1];
      for (uint32_t i = 0; i < span.whole; ++i) words[i] = (words[i] & whole.keep) ^ whole.flip;
      words += span.whole;
    }
    if (span.has_last) {
      latch_ = *words;
      *words = (latch_ & last.keep) ^ last.flip;
    }
  }
}

// Writes without reads: the latch stays, so every address receives the same planes.
void EmulatedAdapter::write_run(uint16_t segment, uint16_t offset, uint32_t count, uint8_t data) {
  const Window& window = window_of(segment);
  if (window.length == 0) return;
  const uint32_t keep = ~map_mask_;
  const uint32_t put = written_word(0, data);
  for_each_mapped(window, offset, count, [&](uint32_t address, uint32_t length) {
    uint32_t* const words = words_.get() + address;
    for (uint32_t i = 0; i < length; ++i) words[i] = (words[i] & keep) | put;
  });
}

void EmulatedAdapter::masked_write_column(uint16_t segment, uint16_t offset, uint32_t count,
                                          uint16_t stride, uint8_t data) {
  const Window& window = window_of(segment);
  if (window.length == 0) return;
  const WordUpdate update = update_for(data);
  uint32_t* const words = words_.get() + window.base;
  uint32_t latch = latch_;
  uint16_t at = offset;
  for (uint32_t i = 0; i < count; ++i, at = static_cast<uint16_t>(at + stride)) {
    const uint32_t relative = uint32_t{at} - window.begin;
    if (relative >= window.length) continue;
    latch = words[relative];
    words[relative] = (latch & update.keep) ^ update.flip;
  }
  latch_ = latch;
}

// Each entry: the latch-loading read, then update(data) applied to the latch.
template <class Update>
void EmulatedAdapter::apply_list(const Window& window, planar16::Span<const planar16::MaskedWrite> writes,
                                 Update update) {
  uint32_t* const words = words_.get() + window.base;
  // Locals: a store to a word could otherwise be taken to change the window.
  const uint32_t begin = window.begin;
  const uint32_t length = window.length;
  uint32_t latch = latch_;
  for (const planar16::MaskedWrite& write : writes) {
    const uint32_t relative = uint32_t{write.offset} - begin;
    if (relative >= length) continue;
    latch = words[relative];
    const WordUpdate u = update(write.data);
    words[relative] = (latch & u.keep) ^ u.flip;
  }
  latch_ = latch;
}

void EmulatedAdapter::masked_write_list(uint16_t segment,
                                        planar16::Span<const planar16::MaskedWrite> writes) {
  const Window& window = window_of(segment);
  if (window.length == 0) return;
  if (!plain_data_writes()) {
    apply_list(window, writes, [this](uint8_t data) { return update_for(data); });
    return;
  }
  switch (function_) {
    case 0: apply_plain_list<0>(window, writes); break;
    case 1: apply_plain_list<1>(window, writes); break;
    case 2: apply_plain_list<2>(window, writes); break;
    default: apply_plain_list<3>(window, writes); break;
  }
}

// Write mode 0 with no rotation and no set/reset: the source is the data byte in all
// four planes, all that varies from entry to entry; one loop per function select, so
// that each entry's update folds to a word operation or two.
template <uint8_t kFunction>
void EmulatedAdapter::apply_plain_list(const Window& window, planar16::Span<const planar16::MaskedWrite> writes) {
  static constexpr FunctionSelect kSelect = select_of(kFunction);
  const uint32_t mask = bit_mask_ & map_mask_;
  apply_list(window, writes, [mask](uint8_t data) { return update_for(kSelect, {Replicated[data], mask}); });
}

uint32_t* EmulatedAdapter::mapped_words(uint16_t segment, uint16_t offset, uint32_t count) {
  const Window& window = window_of(segment);
  const uint32_t relative = uint32_t{offset} - window.begin;
  if (relative >= window.length || count > window.length - relative) return nullptr;
  return words_.get() + window.base + relative;
}

// Runs that lie wholly in a mapped window go as word loops; any other run (and any
// register state the loops do not model) takes the byte loop. The loops' pointers are
// restrict-qualified: a byte pointer could otherwise alias the words and keep the
// compiler from vectorizing.
namespace {

// Row-long runs: inlined, as a dispatch to a wider version would cost more than it saves.
void copy_words(uint32_t* __restrict to, const uint32_t* __restrict from, uint32_t n, uint32_t planes) {
  for (uint32_t i = 0; i < n; ++i) to[i] = (to[i] & ~planes) | (from[i] & planes);
}

// Rows of words, `planes` taken from the source and the rest kept.
PLANAR16_WIDE_VECTORS void copy_word_rows(uint32_t* __restrict to, uint16_t to_stride, const uint32_t* __restrict from,
                                          uint16_t from_stride, uint32_t count, uint32_t rows, uint32_t planes) {
  for (uint32_t r = 0; r < rows; ++r, to += to_stride, from += from_stride) {
    if (planes == ~0u) {
      for (uint32_t i = 0; i < count; ++i) to[i] = from[i];
    } else {
      for (uint32_t i = 0; i < count; ++i) to[i] = (to[i] & ~planes) | (from[i] & planes);
    }
  }
}

PLANAR16_NARROWING_VECTORS void or_plane_bytes(const uint32_t* __restrict words, uint8_t* __restrict out, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    uint32_t any = words[i] | words[i] >> 16;
    any |= any >> 8;
    out[i] = static_cast<uint8_t>(any);
  }
}

}  // namespace

// Masked byte rows in write mode 0 without rotation or set/reset: each word takes the
// update of its own data byte, with the function fixed, so the loop vectorizes.
template <uint8_t kFunction>
PLANAR16_WIDE_VECTORS void EmulatedAdapter::write_data_words(uint32_t* __restrict words,
                                                             const uint8_t* __restrict data, size_t n,
                                                             uint32_t mask) {
  static constexpr FunctionSelect kSelect = select_of(kFunction);
  for (size_t i = 0; i < n; ++i) {
    const WordUpdate u = update_for(kSelect, {Replicated[data[i]], mask});
    words[i] = (words[i] & u.keep) ^ u.flip;
  }
}

void EmulatedAdapter::masked_write_bytes(uint16_t segment, uint16_t offset, planar16::Span<const uint8_t> data) {
  uint32_t* const words = data.empty() || !plain_data_writes() ? nullptr : mapped_words(segment, offset, data.size());
  if (words == nullptr) return VideoAdapter::masked_write_bytes(segment, offset, data);
  const uint32_t mask = bit_mask_ & map_mask_;
  const size_t n = data.size();
  latch_ = words[n - 1];
  switch (function_) {
    case 0: write_data_words<0>(words, data.data(), n, mask); break;
    case 1: write_data_words<1>(words, data.data(), n, mask); break;
    case 2: write_data_words<2>(words, data.data(), n, mask); break;
    default: write_data_words<3>(words, data.data(), n, mask); break;
  }
}

// Write mode 1 stores the latch, the word just read, in the enabled planes. Runs that
// overlap go up one address at a time, as the byte loop does.
void EmulatedAdapter::move_run(uint16_t from_segment, uint16_t from_offset, uint16_t to_segment,
                               uint16_t to_offset, uint32_t count) {
  const uint32_t* const from = count == 0 || write_mode_ != 1 ? nullptr : mapped_words(from_segment, from_offset, count);
  uint32_t* const to = from == nullptr ? nullptr : mapped_words(to_segment, to_offset, count);
  if (to == nullptr) return VideoAdapter::move_run(from_segment, from_offset, to_segment, to_offset, count);
  const uint32_t planes = map_mask_;
  const bool apart = to + count <= from || from + count <= to;
  if (apart) {
    copy_words(to, from, count, planes);
  } else {
    for (uint32_t i = 0; i < count; ++i) to[i] = (to[i] & ~planes) | (from[i] & planes);
  }
  latch_ = from[count - 1];
}

// Rows whose source and target blocks lie apart and wholly mapped go as word loops.
void EmulatedAdapter::move_rows(uint16_t from_segment, uint16_t from_offset, uint16_t from_stride,
                                uint16_t to_segment, uint16_t to_offset, uint16_t to_stride, uint32_t count,
                                uint32_t rows) {
  const auto span = [&](uint16_t stride) { return uint64_t{rows - 1} * stride + count; };
  const bool plain = count != 0 && rows != 0 && write_mode_ == 1 && span(from_stride) <= kWindowSize &&
                     span(to_stride) <= kWindowSize;
  const uint32_t* const from =
      plain ? mapped_words(from_segment, from_offset, static_cast<uint32_t>(span(from_stride))) : nullptr;
  uint32_t* const to = from != nullptr ? mapped_words(to_segment, to_offset, static_cast<uint32_t>(span(to_stride))) : nullptr;
  if (to == nullptr || !(to + span(to_stride) <= from || from + span(from_stride) <= to)) {
    return VideoAdapter::move_rows(from_segment, from_offset, from_stride, to_segment, to_offset, to_stride, count,
                                   rows);
  }
  copy_word_rows(to, to_stride, from, from_stride, count, rows, map_mask_);
  latch_ = from[size_t{rows - 1} * from_stride + count - 1];
}

void EmulatedAdapter::read_planes_ored(uint16_t segment, uint16_t offset, planar16::Span<uint8_t> out) {
  const uint32_t* const words = out.empty() || read_mode_ != 0 ? nullptr : mapped_words(segment, offset, out.size());
  if (words == nullptr) return VideoAdapter::read_planes_ored(segment, offset, out);
  or_plane_bytes(words, out.data(), out.size());
  latch_ = words[out.size() - 1];
  write_port(planar16::kGraphicsIndexPort, kGraphicsReadMapSelect);
  write_port(planar16::kGraphicsDataPort, 0);
}

bool EmulatedAdapter::plain_data_writes() const {
  return write_mode_ == 0 && rotate_count_ == 0 && set_reset_planes_ == 0;
}

void EmulatedAdapter::clear_planes() { std::fill_n(words_.get(), kPlaneBytes, 0u); }

uint8_t EmulatedAdapter::plane_byte(int plane, uint32_t address) const {
  return static_cast<uint8_t>(words_[address & kAddressMask] >> (8 * (plane & 3)));
}

void EmulatedAdapter::set_word(uint32_t address, uint32_t word) {
  words_[address & kAddressMask] = word;
}

uint8_t EmulatedAdapter::pixel(int x, int y) const {
  const auto column = static_cast<uint32_t>(x);
  const uint32_t address = (static_cast<uint32_t>(y) * kBytesPerRow + (column >> 3)) & kAddressMask;
  const uint32_t bit = 7 - (column & 7);
  const uint32_t word = words_[address] >> bit;
  uint8_t colour = 0;
  for (int plane = 0; plane < kPlanes; ++plane) {
    colour |= static_cast<uint8_t>(((word >> (8 * plane)) & 1) << plane);
  }
  return colour;
}

uint8_t EmulatedAdapter::sequencer(int index) const {
  return index >= 0 && index < kSequencerRegisters ? sequencer_[index] : 0xFF;
}

uint8_t EmulatedAdapter::graphics(int index) const {
  return index >= 0 && index < kGraphicsRegisters ? graphics_[index] : 0xFF;
}

uint8_t EmulatedAdapter::crtc(int index) const {
  return index >= 0 && index < kCrtcRegisterCount ? crtc_[static_cast<size_t>(index)] : 0xFF;
}

}  // namespace planar16::pc
