#pragma once
// The host harness: an emulated PC with the driver loaded into it, driven exactly as a
// host program drives it. It loads the image into a DOS block whose first paragraph is
// the code segment, makes the load-time handshake, pushes parameters on the emulated
// stack in source order, far-calls the entries it reads from the OperationTable in
// emulated memory, and checks what each call removed.
//
// Memory of the host: one DOS block holding its return point and InterfaceBlock (at the
// bottom), its stack (at the top) and between them an area for the records it passes
// (strings, point lists, bitmaps, result variables), which `begin_call` empties before
// each call.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "planar16/driver.hpp"
#include "planar16/entry/image.hpp"
#include "planar16/entry/operation_table.hpp"
#include "planar16/entry/state_map.hpp"
#include "planar16/host/call_capture.hpp"
#include "planar16/pc/emulated_pc.hpp"

namespace planar16::host {

// Makes the processor that runs the host's far calls once the PC is there; `gates`
// runs the native image's gates (empty for an image of real code).
using ProcessorMaker = std::function<std::unique_ptr<pc::FarCallProcessor>(pc::EmulatedPc& pc,
                                                                         pc::FarCallCpu::GateHandler gates)>;

struct HostOptions {
  // Size of the block the image is loaded into (the handshake may shrink it); at least
  // the image's own paragraphs.
  uint16_t driver_block_paragraphs = kResidentParagraphs;
  // Largest free DOS block left for the driver's own allocations once host and driver
  // are loaded and the driver's block has its resident size; none = all there is. The
  // rest is set aside behind a block of the host's. An image of real code grows its
  // block at the first handshake, so the handshake gets that memory back and sets it
  // aside again after, with the block as the driver left it.
  std::optional<uint16_t> free_paragraphs;
  // The image to load; none: the native driver's, whose gates run the Driver this host
  // holds. Any other is an image of real x86 code and needs a `processor` that runs it.
  std::shared_ptr<const DriverImage> image = nullptr;
  // None: the emulated PC's own far-call processor, which runs the native image only.
  ProcessorMaker processor = nullptr;
};

// An image file as a host loads it: its bytes are the code segment, and the segment
// word of the description pointer is fixed up. Throws HostError for a file too short
// to hold the header and OperationTable, or too large for one DOS block.
DriverImage image_from_file(std::vector<uint8_t> bytes);

// A bad set-up request (more free memory asked for than the machine has).
class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct CallResult {
  CpuState cpu;               // registers after the return (AX, DX hold the result)
  bool returned = false;      // the far call came back to the host
  std::string error;          // why it did not
  uint16_t bytes_removed = 0; // parameter bytes the callee took off the stack

  uint16_t word() const { return cpu.ax; }
  uint8_t byte() const { return static_cast<uint8_t>(cpu.ax); }
  FarAddress far_address() const { return {cpu.dx, cpu.ax}; }
};

// What enter_graphics or acquire_buffers returned and wrote.
struct BuffersCall {
  CallResult call;
  uint16_t scratch_segment = 0;  // the word at scratch_segment_out (FFFFh if not written)
  uint8_t status = 0;            // the byte at status_out
};

struct Handshake {
  CallResult call;
  uint16_t resident_paragraphs = 0;
  std::array<uint16_t, 5> block{};  // the InterfaceBlock after the call
  FarAddress block_address;
};

// One argument word pushed for a parameter; far addresses are two (segment first).
using Words = std::vector<uint16_t>;
void push_far(Words& words, FarAddress address);

class Host {
 public:
  explicit Host(HostOptions options = {});
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  pc::EmulatedPc& pc() { return pc_; }
  const pc::EmulatedPc& pc() const { return pc_; }
  // The native driver; throws HostError when the host loaded an image of real code,
  // whose variables are in its own memory.
  Driver& driver();
  bool runs_image() const { return runs_image_; }
  // The drawing state and the graphics mode's variables as they stand, wherever the
  // driver keeps them. Throws HostError for an image that does not say where.
  DrawingState drawing_state() const;
  GraphicsModeState graphics_state() const;
  uint16_t host_segment() const { return host_segment_; }
  uint16_t code_segment() const { return code_segment_; }

  // The load-time call, with the InterfaceBlock's words as the host sets them. Throws
  // HostError when, after the first, less memory is left than free_paragraphs asks for.
  Handshake handshake(uint16_t host_request, uint16_t colour_count_before = 0xFFFF);

  // The far address in the OperationTable for `slot`, as read from emulated memory.
  FarAddress entry_of(int slot) const;

  // Pushes `words` (source order) and far-calls `slot`'s table entry.
  CallResult call(int slot, std::span<const uint16_t> words);
  CallResult call(int slot, std::initializer_list<uint16_t> words) {
    return call(slot, std::span<const uint16_t>(words.begin(), words.size()));
  }
  // The same by name; throws HostError for a name that is not an operation.
  CallResult call(std::string_view name, std::initializer_list<uint16_t> words);
  // enter_graphics or acquire_buffers (`operation`) with fresh result variables.
  BuffersCall call_with_buffers(std::string_view operation, uint16_t max_scale);
  // Pushes `words` and far-calls `target`.
  CallResult far_call(FarAddress target, std::span<const uint16_t> words);

  // Records in the host's memory, valid until the next begin_call.
  void begin_call();
  FarAddress place(std::span<const uint8_t> bytes);
  FarAddress place_string(std::string_view text);          // bytes and a NUL
  FarAddress place_counted_string(std::string_view text);  // count byte and bytes (≤ 255)
  FarAddress place_output(uint16_t bytes);                 // filled with FFh

  // From now on every call that reaches the driver is also written to `capture`
  // (not owned; nullptr stops capturing).
  // The capture sits at the native driver's gates: throws HostError for an image of
  // real code, which has none.
  void set_capture(CallCapture* capture);

  uint8_t read8(FarAddress at) const { return pc_.memory().read8(at); }
  uint16_t read16(FarAddress at) const { return pc_.memory().read16(at); }

 private:
  void load_driver(const HostOptions& options);
  void leave_free(uint16_t paragraphs, std::string_view when);
  void run_gate(CpuState& cpu, uint16_t gate);
  template <typename State>
  State read_linear(uint32_t address) const;
  template <typename State>
  State image_variable(uint16_t StateMap::*offset) const;

  pc::EmulatedPc pc_;
  Driver driver_;
  bool runs_image_ = false;
  std::optional<uint32_t> state_map_at_;  // where an image of real code says where its variables are
  std::unique_ptr<pc::FarCallProcessor> processor_;  // none: the PC's own
  pc::FarCallProcessor* cpu_ = nullptr;
  uint16_t host_segment_ = 0;
  uint16_t code_segment_ = 0;
  uint16_t record_top_ = 0;
  std::optional<uint16_t> free_paragraphs_;
  std::optional<uint16_t> reserve_segment_;  // the block that hides the memory not offered
  bool handshake_made_ = false;
  std::optional<uint16_t> unknown_gate_;  // a gate the driver did not know, met in this call
  CallCapture* capture_ = nullptr;
};

// Where most tests and benchmarks start: a host that has made the handshake asking for
// the colour count (no resize, no notice).
class LoadedHost : public Host {
 public:
  explicit LoadedHost(HostOptions options = {});
};

// A loaded host that has entered graphics mode with `max_scale` and made the whole
// screen the clip window; the rest of the drawing state is as enter_graphics leaves it
// (origin 0, 0, scale divisor 1, normal drawing). Throws HostError when a call fails.
class GraphicsHost : public LoadedHost {
 public:
  explicit GraphicsHost(uint16_t max_scale = 1, HostOptions options = {});
};

}  // namespace planar16::host
