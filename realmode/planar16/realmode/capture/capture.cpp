#include "planar16/realmode/capture/capture.hpp"

#include "planar16/base/array.hpp"
#include "planar16/base/span.hpp"
#include "planar16/base/string_view.hpp"
#include "planar16/entry/capture_format.hpp"
#include "planar16/entry/frame.hpp"
#include "planar16/entry/image_layout.hpp"
#include "planar16/entry/operation_table.hpp"
#include "planar16/entry/record_extent.hpp"
#include "planar16/realmode/capture/dos_file.hpp"

// The buffer's paragraphs (given to the link), and the stack's top, the end of the data
// segment, right above which the buffer lies.
extern "C" char __capture_paragraphs[], __stack_top[];

namespace planar16::realmode {
namespace {

constexpr uint16_t kLeaveGraphics = 1;
constexpr StringView kPathVariable = "PLANAR16_CAPTURE=";
constexpr StringView kDefaultPath = "CAPTURE.BIN";
constexpr uint16_t kPathBytes = 128;          // a DOS path with its NUL
constexpr uint16_t kEnvironmentBytes = 0x8000;  // the most an environment holds
constexpr uint16_t kEnvironmentOffset = 0x2C;   // in the PSP
constexpr uint16_t kChunkBytes = 64;            // copied at a time through the driver's stack

constexpr char kDiskFull[] = "planar16: capturing stopped: the disk is full\r\n$";
constexpr char kRefused[] = "planar16: capturing stopped: DOS cannot write the capture file\r\n$";
constexpr char kPathTooLong[] = "planar16: capturing stopped: the path in PLANAR16_CAPTURE is too long\r\n$";
constexpr char kDosBusy[] = "planar16: capturing stopped: the buffer filled while DOS was busy\r\n$";

struct CaptureState {
  bool started;         // the path is known and the magic is in the buffer
  bool file_made;       // later writes append
  bool write_failed;    // DOS could not write the file: nothing more goes to it
  const char* stopped;  // why recording stopped, or null while it goes on
  bool told;            // the line that says so has been printed
  uint16_t used;        // bytes in the buffer
  FarAddress in_dos;    // DOS's InDOS flag
  char path[kPathBytes];
};
constinit CaptureState capture{};  // .bss, cleared by the first handshake

uint16_t linker_value(const char* symbol) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(symbol)); }
uint16_t buffer_segment() { return static_cast<uint16_t>(data_segment() + linker_value(__stack_top) / 16); }
uint16_t buffer_bytes() { return static_cast<uint16_t>(linker_value(__capture_paragraphs) * 16); }

// DOS runs a function of its own (the driver called from an interrupt handler while the
// program was in DOS) or handles a critical error: no file function may be called now.
bool dos_busy(const RealModeMemory& m) {
  return m.read8(capture.in_dos) != 0 || m.read8(capture.in_dos.plus(0xFFFF)) != 0;
}

void stop_recording(const char* why) {
  if (capture.stopped == nullptr) capture.stopped = why;
}

// The buffer to the file; only while DOS is not busy.
void flush() {
  const uint16_t count = capture.used;
  capture.used = 0;
  if (count == 0 || capture.write_failed) return;
  const FileWrite outcome = write_file(capture.path, !capture.file_made, {buffer_segment(), 0}, count);
  capture.file_made = true;
  capture.write_failed = outcome != FileWrite::written;
  if (outcome == FileWrite::disk_full) stop_recording(kDiskFull);
  if (outcome == FileWrite::refused) stop_recording(kRefused);
}

// Bytes of the driver's data into the buffer, written out whenever it fills; when DOS is
// busy then, recording stops and the buffer waits for DOS.
void put(RealModeMemory& m, Span<const uint8_t> bytes) {
  while (!bytes.empty() && capture.stopped == nullptr) {
    const uint16_t room = static_cast<uint16_t>(buffer_bytes() - capture.used);
    const size_t n = bytes.size() < room ? bytes.size() : room;
    m.write_block({buffer_segment(), capture.used}, bytes.first(n));
    capture.used = static_cast<uint16_t>(capture.used + n);
    bytes = bytes.subspan(n);
    if (capture.used < buffer_bytes()) continue;
    if (dos_busy(m)) stop_recording(kDosBusy);
    else flush();
  }
}

void put_byte(RealModeMemory& m, uint8_t b) { put(m, Span<const uint8_t>(&b, 1)); }

void put_word(RealModeMemory& m, uint16_t w) {
  const Array<uint8_t, 2> bytes{static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)};
  put(m, bytes);
}

// `count` bytes of host memory from `from` on, as a far pointer walks them.
void put_far(RealModeMemory& m, FarAddress from, uint16_t count) {
  Array<uint8_t, kChunkBytes> chunk;
  while (count > 0) {
    const uint16_t n = count < kChunkBytes ? count : kChunkBytes;
    m.read_block(from, Span<uint8_t>(chunk).first(n));
    put(m, Span<const uint8_t>(chunk.data(), n));
    from = from.plus(n);
    count = static_cast<uint16_t>(count - n);
  }
}

void put_record(RealModeMemory& m, FarAddress at, uint16_t count) {
  put_word(m, at.offset);
  put_word(m, at.segment);
  put_word(m, count);
  put_far(m, at, count);
}

// Where the value of PLANAR16_CAPTURE begins in the environment, or 0 when it has none
// (an environment is strings "NAME=value", ended by an empty one).
uint16_t variable_value(const RealModeMemory& m, uint16_t environment) {
  uint16_t at = 0;
  while (at < kEnvironmentBytes && m.read8({environment, at}) != 0) {
    uint16_t i = 0;
    while (i < kPathVariable.size() && m.read8({environment, static_cast<uint16_t>(at + i)}) == kPathVariable[i]) ++i;
    if (i == kPathVariable.size()) return static_cast<uint16_t>(at + i);
    while (at < kEnvironmentBytes && m.read8({environment, at}) != 0) ++at;
    ++at;
  }
  return 0;
}

// The path PLANAR16_CAPTURE gives, else CAPTURE.BIN; false when the given one does not
// fit.
bool find_path(const RealModeMemory& m) {
  const uint16_t environment = m.read16({program_segment(), kEnvironmentOffset});
  const uint16_t value = environment == 0 ? 0 : variable_value(m, environment);
  if (value == 0 || m.read8({environment, value}) == 0) {
    for (size_t i = 0; i < kDefaultPath.size(); ++i) capture.path[i] = kDefaultPath[i];
    return true;
  }
  for (uint16_t n = 0; n < kPathBytes; ++n) {
    capture.path[n] = static_cast<char>(m.read8({environment, static_cast<uint16_t>(value + n)}));
    if (capture.path[n] == 0) return true;
  }
  return false;
}

void start(RealModeMemory& m) {
  capture.started = true;
  capture.in_dos = dos_busy_flags();
  if (!find_path(m)) {
    stop_recording(kPathTooLong);
    return;
  }
  put(m, kCaptureMagic);
}

// Once the driver's mode is off, so that the line cannot draw over the screen (and DOS
// is not busy).
void tell_once(Driver& d) {
  if (capture.stopped == nullptr || capture.told || d.graphics.graphics_active != 0) return;
  capture.told = true;
  d.platform.dos.display_string({data_segment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(capture.stopped))});
}

// Where a call's output parameters point, read after it.
struct Outputs {
  struct Output {
    FarAddress at;
    uint16_t bytes;
  };
  Array<Output, kMaxParams> list;
  uint8_t count = 0;
  void add(FarAddress at, uint16_t bytes) { list[count++] = {at, bytes}; }
};

// The handshake's one input, the InterfaceBlock, which is also its one output.
Outputs record_handshake_block(RealModeMemory& m, const Frame& f) {
  const FarAddress block = f.far_address(0);
  put_byte(m, 1);
  put_record(m, block, kCaptureBlockBytes);
  Outputs outputs;
  outputs.add(block, kCaptureBlockBytes);
  return outputs;
}

// The records that the far input parameters of `op` address, as much of each as the
// driver reads; none of one in the ScratchBuffer.
Outputs record_inputs(RealModeMemory& m, const RecordLayout& op, const Frame& f, FarAddress scratch) {
  uint8_t inputs = 0;
  for (int i = 0; i < op.param_count; ++i) inputs += is_far(op.kinds[i]) && !is_output(op.kinds[i]);
  put_byte(m, inputs);
  Outputs outputs;
  for (int i = 0; i < op.param_count; ++i) {
    const Param kind = op.kinds[i];
    if (!is_far(kind)) continue;
    const FarAddress at = f.far_address(op.first_word(i));
    if (is_output(kind)) {
      outputs.add(at, output_bytes(kind));
    } else {
      const bool in_scratch = at == scratch && scratch != FarAddress{};
      put_record(m, at, in_scratch ? 0 : static_cast<uint16_t>(record_extent(op, f, i, m)));
    }
  }
  return outputs;
}

void record_outcome(RealModeMemory& m, const CpuState& cpu, const Outputs& outputs) {
  put_word(m, cpu.ax);
  put_word(m, cpu.dx);
  put_byte(m, outputs.count);
  for (uint8_t i = 0; i < outputs.count; ++i) put_record(m, outputs.list[i].at, outputs.list[i].bytes);
}

// The call's record, with the call run between what it is given and what it gives back.
void record_call(Driver& d, CpuState& cpu, uint16_t gate) {
  RealModeMemory& m = d.platform.memory;
  const bool handshake = gate == kDriverEntryGate;
  const RecordLayout& op = record_layout(handshake ? 0 : gate);
  const uint8_t pushed = handshake ? 4 : op.bytes;
  CpuState before = cpu;
  const Frame f(m, before, pushed);
  const FarAddress scratch = d.graphics.scratch_start;
  const Array<uint16_t, 6> head{gate, cpu.ss, cpu.sp, scratch.offset, scratch.segment, pushed};
  for (uint16_t w : head) put_word(m, w);
  put_far(m, {cpu.ss, static_cast<uint16_t>(cpu.sp + 4)}, pushed);
  const Outputs outputs = handshake ? record_handshake_block(m, f) : record_inputs(m, op, f, scratch);
  d.execute_gate(cpu, gate);
  record_outcome(m, cpu, outputs);
}

}  // namespace

// The buffer is written at leave_graphics, and after any call that leaves it half full
// or more, so that it seldom fills while DOS is busy; once recording has stopped, what
// it still holds goes out at the next call.
void capture_gate(Driver& d, CpuState& cpu, uint16_t gate) {
  RealModeMemory& m = d.platform.memory;
  if (!capture.started) start(m);
  if (capture.stopped == nullptr) {
    record_call(d, cpu, gate);
  } else {
    d.execute_gate(cpu, gate);
  }
  if (dos_busy(m)) return;
  if (gate == kLeaveGraphics || capture.used >= buffer_bytes() / 2 || capture.stopped != nullptr) flush();
  tell_once(d);
}

}  // namespace planar16::realmode
