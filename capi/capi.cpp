// The C interface: the driver over an emulator's callbacks. Each platform interface is
// a thin class that forwards to the callbacks; the run operations fall back to the
// interface's own byte loops where the emulator offers none.
#include "planar16/planar16.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <span>

#include "planar16/driver.hpp"
#include "planar16/entry/image.hpp"
#include "planar16/entry/operation_table.hpp"
#include "planar16/host/call_capture.hpp"
#include "planar16/host/gate_trap.hpp"

namespace {

using planar16::FarAddress;

// Guest memory as one flat array, used when the platform supplies `memory`. The array stays the
// emulator's and is not freed here. There is no bounds check, so it must cover each address
// linear() can give, 1 MB by the header.
class PointerMemory final : public planar16::RealModeMemory {
 public:
  explicit PointerMemory(uint8_t* bytes) : bytes_(bytes) {}
  uint8_t read8(FarAddress at) const override { return bytes_[at.linear()]; }
  void write8(FarAddress at, uint8_t value) override { bytes_[at.linear()] = value; }

 private:
  uint8_t* bytes_;
};

// Holds a reference to the platform, as the three classes below do, so the struct it is built from
// must outlive it. planar16_driver therefore passes its own copy and not the caller's struct.
class CallbackMemory final : public planar16::RealModeMemory {
 public:
  explicit CallbackMemory(const planar16_platform& p) : p_(p) {}
  uint8_t read8(FarAddress at) const override { return p_.read_memory(p_.context, at.linear()); }
  void write8(FarAddress at, uint8_t value) override { p_.write_memory(p_.context, at.linear(), value); }

 private:
  const planar16_platform& p_;
};

class CallbackDos final : public planar16::DosServices {
 public:
  explicit CallbackDos(const planar16_platform& p) : p_(p) {}

  planar16::DosAllocation allocate_memory(uint16_t paragraphs) override {
    planar16::DosAllocation a;
    // The callback fills the segment and the largest block directly in the result, and its return
    // value becomes the error. A field the callback leaves alone keeps what it had on
    // construction.
    a.error = static_cast<planar16::DosError>(p_.dos_allocate(p_.context, paragraphs, &a.segment, &a.largest));
    return a;
  }
  planar16::DosError free_memory(uint16_t segment) override {
    return static_cast<planar16::DosError>(p_.dos_free(p_.context, segment));
  }
  planar16::DosResize resize_memory(uint16_t segment, uint16_t paragraphs) override {
    planar16::DosResize r;
    r.error = static_cast<planar16::DosError>(p_.dos_resize(p_.context, segment, paragraphs, &r.largest));
    return r;
  }
  // Passed as segment and offset, not as a linear address, because that is the form DOS function
  // 09h takes.
  void display_string(FarAddress text) override { p_.dos_display_string(p_.context, text.segment, text.offset); }

 private:
  const planar16_platform& p_;
};

class CallbackBios final : public planar16::VideoBios {
 public:
  explicit CallbackBios(const planar16_platform& p) : p_(p) {}

  planar16::VideoModeInfo get_video_mode() override {
    planar16::VideoModeInfo info;
    p_.bios_get_video_mode(p_.context, &info.mode, &info.columns, &info.page);
    return info;
  }
  void set_video_mode(uint8_t mode) override { p_.bios_set_video_mode(p_.context, mode); }
  void select_display_page(uint8_t page) override { p_.bios_select_display_page(p_.context, page); }
  void set_cursor_position(uint8_t page, uint8_t row, uint8_t column) override {
    p_.bios_set_cursor_position(p_.context, page, row, column);
  }

 private:
  const planar16_platform& p_;
};

// The four byte accesses go straight to callbacks that complete() has required. Each run operation
// tests its own optional callback on every call, so an emulator may supply some and leave out
// others.
class CallbackAdapter final : public planar16::VideoAdapter {
 public:
  explicit CallbackAdapter(const planar16_platform& p) : p_(p) {}

  void write_port(uint16_t port, uint8_t value) override { p_.adapter_write_port(p_.context, port, value); }
  uint8_t read_port(uint16_t port) override { return p_.adapter_read_port(p_.context, port); }
  uint8_t read_memory(uint16_t segment, uint16_t offset) override {
    return p_.adapter_read_window(p_.context, segment, offset);
  }
  void write_memory(uint16_t segment, uint16_t offset, uint8_t value) override {
    p_.adapter_write_window(p_.context, segment, offset, value);
  }

  void masked_write_run(uint16_t segment, uint16_t offset, uint32_t count, uint8_t data) override {
    // The qualified name calls the base version directly; an unqualified call would come back to
    // this override and recurse without end.
    if (!p_.adapter_masked_write_run) return VideoAdapter::masked_write_run(segment, offset, count, data);
    p_.adapter_masked_write_run(p_.context, segment, offset, count, data);
  }
  void write_run(uint16_t segment, uint16_t offset, uint32_t count, uint8_t data) override {
    if (!p_.adapter_write_run) return VideoAdapter::write_run(segment, offset, count, data);
    p_.adapter_write_run(p_.context, segment, offset, count, data);
  }
  void masked_write_column(uint16_t segment, uint16_t offset, uint32_t count, uint16_t stride,
                           uint8_t data) override {
    if (!p_.adapter_masked_write_column) {
      return VideoAdapter::masked_write_column(segment, offset, count, stride, data);
    }
    p_.adapter_masked_write_column(p_.context, segment, offset, count, stride, data);
  }
  void masked_write_bytes(uint16_t segment, uint16_t offset, planar16::Span<const uint8_t> data) override {
    if (!p_.adapter_masked_write_bytes) return VideoAdapter::masked_write_bytes(segment, offset, data);
    p_.adapter_masked_write_bytes(p_.context, segment, offset, data.data(), data.size());
  }
  void move_rows(uint16_t from_segment, uint16_t from_offset, uint16_t from_stride, uint16_t to_segment,
                 uint16_t to_offset, uint16_t to_stride, uint32_t count, uint32_t rows) override {
    if (!p_.adapter_move_rows) {
      return VideoAdapter::move_rows(from_segment, from_offset, from_stride, to_segment, to_offset, to_stride, count,
                                     rows);
    }
    p_.adapter_move_rows(p_.context, from_segment, from_offset, from_stride, to_segment, to_offset, to_stride, count,
                         rows);
  }
  void read_planes_ored(uint16_t segment, uint16_t offset, planar16::Span<uint8_t> out) override {
    if (!p_.adapter_read_planes_ored) return VideoAdapter::read_planes_ored(segment, offset, out);
    p_.adapter_read_planes_ored(p_.context, segment, offset, out.data(), out.size());
  }
  // The driver hands over at most one buffer of pending writes at a time; copied into
  // the C layout in pieces of that size.
  void masked_write_list(uint16_t segment, planar16::Span<const planar16::MaskedWrite> writes) override {
    if (!p_.adapter_masked_write_list) return VideoAdapter::masked_write_list(segment, writes);
    // Each pass sends a prefix and drops it from the span, so entries arrive in their original
    // order. With three entries more than list_ holds, the callback runs twice: once with a full
    // buffer, once with 3. An empty list makes no call.
    while (!writes.empty()) {
      const size_t n = std::min(writes.size(), list_.size());
      for (size_t i = 0; i < n; ++i) list_[i] = {writes[i].offset, writes[i].data};
      p_.adapter_masked_write_list(p_.context, segment, list_.data(), n);
      writes = writes.subspan(n);
    }
  }

 private:
  const planar16_platform& p_;
  // Scratch space for masked_write_list, kept as a member so that no call allocates. Each piece
  // overwrites the last, so the pointer given to the callback is good only until that callback
  // returns.
  std::array<planar16_masked_write, planar16::PendingWrites::kCapacity> list_{};
};

// Tests only what has no fallback: the optional run callbacks may be null, and so may `context`,
// which is merely passed along. Memory needs either the array or both callbacks; one callback
// alone is not enough.
bool complete(const planar16_platform& p) {
  const bool memory = p.memory || (p.read_memory && p.write_memory);
  const bool dos = p.dos_allocate && p.dos_free && p.dos_resize && p.dos_display_string;
  const bool bios = p.bios_get_video_mode && p.bios_set_video_mode && p.bios_select_display_page &&
                    p.bios_set_cursor_position;
  const bool adapter = p.adapter_write_port && p.adapter_read_port && p.adapter_read_window && p.adapter_write_window;
  return memory && dos && bios && adapter;
}

// The array wins when the platform gives both it and the callbacks. `p` must outlive the result,
// since CallbackMemory refers to it.
std::unique_ptr<planar16::RealModeMemory> memory_of(const planar16_platform& p) {
  if (p.memory) return std::make_unique<PointerMemory>(p.memory);
  return std::make_unique<CallbackMemory>(p);
}

// The values are matched by position, so this list must follow the order of CpuState's members.
// Two registers swapped here would still compile. registers_of has the same constraint towards
// planar16_registers.
planar16::CpuState cpu_of(const planar16_registers& r) {
  return {r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.bp, r.sp, r.cs, r.ip, r.ds, r.es, r.ss};
}

planar16_registers registers_of(const planar16::CpuState& c) {
  return {c.ax, c.bx, c.cx, c.dx, c.si, c.di, c.bp, c.sp, c.cs, c.ip, c.ds, c.es, c.ss};
}

// Runs `body`, turning what it throws into a status.
template <class Body>
planar16_status guarded(Body body) {
  // Keeps exceptions from crossing into C callers. The bad_alloc handler has to come before the
  // catch-all, and whatever the body changed before throwing stays changed.
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return PLANAR16_OUT_OF_MEMORY;
  } catch (...) {
    return PLANAR16_INTERNAL_ERROR;
  }
}

}  // namespace

// Members are initialised in the order declared: first the platform copy, then the adapters that
// refer to it, then the driver built over them. Reordering them would hand out references to
// objects not yet constructed. Since those references point into this object, it must stay at one
// address.
struct planar16_driver {
  explicit planar16_driver(const planar16_platform& p)
      : platform(p),
        memory(memory_of(platform)),
        dos(platform),
        bios(platform),
        adapter(platform),
        driver({*memory, dos, bios, adapter}) {}

  planar16_platform platform;
  std::unique_ptr<planar16::RealModeMemory> memory;
  CallbackDos dos;
  CallbackBios bios;
  CallbackAdapter adapter;
  planar16::Driver driver;
  std::ofstream capture_file;
  // Engaged only while a capture runs. It is built over capture_file and declared after it, so it
  // is also destroyed first.
  std::optional<planar16::host::CallCapture> capture;
};

extern "C" {

planar16_status planar16_create(const planar16_platform* platform, planar16_driver** driver) {
  if (!platform || !driver || !complete(*platform)) return PLANAR16_INVALID_ARGUMENT;
  // The caller's pointer is assigned only once construction has succeeded; on any failure it keeps
  // its old value.
  return guarded([&] {
    *driver = new planar16_driver(*platform);
    return PLANAR16_OK;
  });
}

void planar16_destroy(planar16_driver* driver) {
  if (!driver) return;
  // The status is dropped here, so a caller who needs to know whether the capture was fully
  // written must stop it before destroying the driver.
  planar16_capture_stop(driver);
  delete driver;
}

const uint8_t* planar16_image_bytes(size_t* size) {
  // Has its own try block because failure is reported as a null pointer, not as a status. In that
  // case `*size` is left as it was.
  try {
    const std::vector<uint8_t>& bytes = planar16::driver_image().bytes;
    if (size) *size = bytes.size();
    return bytes.data();
  } catch (...) {
    return nullptr;
  }
}

uint16_t planar16_image_paragraphs(void) { return planar16::kResidentParagraphs; }

planar16_status planar16_load_image(planar16_driver* driver, uint16_t segment) {
  if (!driver) return PLANAR16_INVALID_ARGUMENT;
  return guarded([&] {
    const planar16::DriverImage& image = planar16::driver_image();
    planar16::RealModeMemory& m = *driver->memory;
    // Counted in 32 bits: a block of 4096 paragraphs is already 65536 bytes, more than a 16-bit
    // offset can count.
    const uint32_t block_bytes = uint32_t{image.load_paragraphs} * 16;
    // Byte by byte through linear addresses, as the block runs past any one segment's offsets.
    for (uint32_t i = 0; i < block_bytes; ++i) {
      // The paragraph part of `i` goes into the segment and the low four bits into the offset. For
      // i = 0x12345 that is segment + 0x1234, offset 5.
      const FarAddress at{static_cast<uint16_t>(segment + (i >> 4)), static_cast<uint16_t>(i & 0xF)};
      m.write8(at, i < image.bytes.size() ? image.bytes[i] : 0);
    }
    // Must follow the copy, because it adds the segment to the words just written. A word of
    // 0x0010 loaded at segment 0x2000 becomes 0x2010. Loading again is harmless to these words, as
    // the copy first restores their unadjusted values.
    for (uint16_t word : image.relocations) {
      const FarAddress at{segment, word};
      m.write16(at, static_cast<uint16_t>(m.read16(at) + segment));
    }
    return PLANAR16_OK;
  });
}

planar16_status planar16_run_gate(planar16_driver* driver, planar16_registers* registers) {
  if (!driver || !registers) return PLANAR16_INVALID_ARGUMENT;
  return guarded([&] {
    const std::optional<uint16_t> gate = planar16::host::gate_at(*driver->memory, {registers->cs, registers->ip});
    if (!gate) return PLANAR16_NOT_A_GATE;
    // The gate works on a copy that is written back only at the end, so if it throws the caller's
    // registers are unchanged, though memory and adapter may not be.
    planar16::CpuState cpu = cpu_of(*registers);
    // The capture is given the driver and runs the gate itself, so exactly one branch may execute;
    // doing both would perform the operation twice.
    if (driver->capture) {
      driver->capture->execute_gate(driver->driver, cpu, *gate);
    } else {
      driver->driver.execute_gate(cpu, *gate);
    }
    *registers = registers_of(cpu);
    return PLANAR16_OK;
  });
}

const char* planar16_operation_name(int slot) {
  // The sign is tested before the cast, since -1 as a size_t would be a huge index.
  if (slot < 0 || slot >= planar16::kOperationCount) return nullptr;
  // The names are string literals, so their views end in a NUL.
  return planar16::OperationTable[static_cast<size_t>(slot)].name.data();
}

int planar16_operation_bytes(int slot) {
  // The answer is -1 and not 0, because 0 would read as an operation without parameters.
  if (slot < 0 || slot >= planar16::kOperationCount) return -1;
  return planar16::OperationTable[static_cast<size_t>(slot)].bytes;
}

planar16_status planar16_capture_start(planar16_driver* driver, const char* path) {
  if (!driver || !path) return PLANAR16_INVALID_ARGUMENT;
  // Comes before the open, so the old capture ends even if the new file cannot be opened; gates
  // then run uncaptured.
  planar16_capture_stop(driver);
  return guarded([&] {
    driver->capture_file.open(path, std::ios::out | std::ios::trunc);
    if (!driver->capture_file) return PLANAR16_FILE_ERROR;
    driver->capture.emplace(driver->capture_file);
    // Tested a second time so that a write failing while the capture was being built is reported
    // too.
    return driver->capture_file ? PLANAR16_OK : PLANAR16_FILE_ERROR;
  });
}

planar16_status planar16_capture_stop(planar16_driver* driver) {
  if (!driver) return PLANAR16_INVALID_ARGUMENT;
  return guarded([&] {
    // Having nothing to stop counts as success, which lets planar16_capture_start and
    // planar16_destroy call this unconditionally.
    if (!driver->capture_file.is_open()) return PLANAR16_OK;
    // The capture goes before the file closes, so that it never outlives the open stream it was
    // built over.
    driver->capture.reset();
    driver->capture_file.close();
    // Read after close(), which flushes the buffer and may be the first step to fail. Earlier
    // write errors still show, as stream error flags persist until clear() below resets them for
    // the next capture.
    const bool written = static_cast<bool>(driver->capture_file);
    driver->capture_file.clear();
    return written ? PLANAR16_OK : PLANAR16_FILE_ERROR;
  });
}

const char* planar16_status_text(planar16_status status) {
  // Without a default case, compilers can warn when a new status has no text. A number outside the
  // enum, which C callers can pass, falls through to the last return.
  switch (status) {
    case PLANAR16_OK: return "ok";
    case PLANAR16_INVALID_ARGUMENT: return "invalid argument";
    case PLANAR16_NOT_A_GATE: return "not a gate of the driver's image";
    case PLANAR16_OUT_OF_MEMORY: return "out of memory";
    case PLANAR16_FILE_ERROR: return "capture file not written";
    case PLANAR16_INTERNAL_ERROR: return "internal error";
  }
  return "unknown status";
}

}  // extern "C"
