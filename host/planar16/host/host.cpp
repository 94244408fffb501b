/*
 * Plays the part of a real-mode program that calls the driver. The constructor takes one 64 KB
 * segment for the host's records and stack, picks a processor and loads the driver image into a
 * block of its own; the handshake then lets that block reach its resident size. For each operation
 * a caller resets the record area, places records, pushes their addresses as words and makes a far
 * call. The built-in driver is reached through gates that come back to run_gate, while an image of
 * real code runs on the supplied processor and its state is read out of emulated memory.
 */
#include "planar16/host/host.hpp"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

namespace planar16::host {
namespace {

constexpr uint16_t kHostParagraphs = 0x1000;  // 64 KB: records below, stack at the top
constexpr uint16_t kHostReturnOffset = 0x0000;  // where the driver returns to; never executed
// The InterfaceBlock has a place of its own between the return point and the records,
// so the handshake finds room whatever the first call's records take.
constexpr uint16_t kInterfaceBlockOffset = 0x0002;
constexpr uint16_t kInterfaceBlockBytes = InterfaceBlock::bytes;
constexpr uint16_t kRecordStart = 0x0010;
// The block has the 14 bytes from 0x0002 up to 0x0010; a larger one would be overwritten by the
// first record.
static_assert(kInterfaceBlockOffset > kHostReturnOffset &&
              kInterfaceBlockOffset + kInterfaceBlockBytes <= kRecordStart);
constexpr uint16_t kStackTop = 0xFFF0;
constexpr uint16_t kReserveOwner = 0x0008;  // owner of the block that hides the memory not offered
constexpr uint8_t kHalt = 0xF4;

}  // namespace

// far_call pushes words front to back and the stack grows down, so pushing the segment first
// leaves the offset at the lower address, as a far pointer lies in memory.
void push_far(Words& words, FarAddress address) {
  words.push_back(address.segment);
  words.push_back(address.offset);
}

DriverImage image_from_file(std::vector<uint8_t> bytes) {
  constexpr size_t kMostBytes = 0xA0000;  // what one DOS block of a 640 KB PC could hold
  if (bytes.size() < kDescriptionOffset) {
    throw HostError("an image holds at least its header and OperationTable (" + std::to_string(kDescriptionOffset) +
                    " bytes); this one has " + std::to_string(bytes.size()));
  }
  if (bytes.size() > kMostBytes) throw HostError("the image does not fit in a 640 KB PC");
  // Rounds up to whole paragraphs: 33 bytes take 3. The size check above keeps the count at 0xA000
  // or less, so the cast loses nothing.
  const auto paragraphs = static_cast<uint16_t>((bytes.size() + 15) / 16);
  // The one relocation is the segment half of a far pointer, two bytes after its offset;
  // load_driver adds the load segment to it.
  return {std::move(bytes), {kDescriptionPointerOffset + 2}, paragraphs};
}

Host::Host(HostOptions options) : driver_(pc_.platform()) {
  pc::DosArena& dos = pc_.dos();
  const DosAllocation host_block = dos.allocate_memory(kHostParagraphs);
  if (!host_block.ok()) throw HostError("the emulated PC has no room for the host");
  host_segment_ = host_block.segment;
  // Blocks allocated from here on belong to the host, as a program's own would. leave_free changes
  // the owner for a moment and must put it back.
  dos.set_current_owner(host_segment_);
  pc_.memory().write8({host_segment_, kHostReturnOffset}, kHalt);
  record_top_ = kRecordStart;
  runs_image_ = options.image != nullptr;
  pc::FarCallCpu::GateHandler gates;
  // The handler holds this object's address, so a Host must stay where it was built. With an image
  // of real code the handler stays empty.
  if (!runs_image_) gates = [this](CpuState& cpu, uint16_t gate) { run_gate(cpu, gate); };
  if (options.processor) {
    processor_ = options.processor(pc_, gates);
    cpu_ = processor_.get();
  } else {
    if (runs_image_) throw HostError("an image of real code needs a processor that runs it");
    pc_.cpu().set_gate_handler(gates);
    cpu_ = &pc_.cpu();
  }
  if (runs_image_) {
    // An image without a state map still loads; the error comes only when its drawing or graphics
    // state is asked for.
    if (const Optional<uint32_t> at = find_state_map(options.image->bytes)) state_map_at_ = *at;
  }
  load_driver(options);
}

void Host::run_gate(CpuState& cpu, uint16_t gate) {
  const bool known = capture_ ? capture_->execute_gate(driver_, cpu, gate) : driver_.execute_gate(cpu, gate);
  // Keeps the first unknown gate of a call; far_call clears it beforehand and turns it into the
  // call's error.
  if (!known && !unknown_gate_) unknown_gate_ = gate;
}

void Host::set_capture(CallCapture* capture) {
  if (runs_image_ && capture != nullptr) throw HostError("calls into an image of real code are not captured");
  // The capture is not owned: it must outlive its use here, or be detached by passing null.
  capture_ = capture;
}

Driver& Host::driver() {
  if (runs_image_) throw HostError("the driver runs as an image of real code: its variables are in its memory");
  return driver_;
}

template <typename State>
State Host::read_linear(uint32_t address) const {
  static_assert(std::is_trivially_copyable_v<State>);
  std::array<uint8_t, sizeof(State)> bytes{};
  // Splits a linear address into a segment and an offset below 16: 0x12345 becomes 1234:0005.
  pc_.memory().copy_out({static_cast<uint16_t>(address >> 4), static_cast<uint16_t>(address & 0xF)}, bytes);
  State state;
  std::memcpy(&state, bytes.data(), sizeof state);
  return state;
}

// Before the image has made its driver object, the variables are what it makes them.
template <typename State>
State Host::image_variable(uint16_t StateMap::*offset) const {
  if (!state_map_at_) throw HostError("the image does not say where it keeps its drawing state");
  // The map's offsets share a base with its own offset, self, so subtracting self from the
  // record's address finds that base. With the record at linear 0x20100, self 0x0100 and a
  // variable's offset 0x0400, the variable is at 0x20400. The layout must match before the bytes
  // are copied into this build's struct.
  const uint32_t record = (uint32_t{code_segment_} << 4) + *state_map_at_;
  const auto map = read_linear<StateMap>(record);
  if (map.self == 0) return State{};
  if (!same_layout(map)) throw HostError("the image lays out its drawing state otherwise than this build");
  return read_linear<State>(record - map.self + map.*offset);
}

DrawingState Host::drawing_state() const {
  return runs_image_ ? image_variable<DrawingState>(&StateMap::drawing) : driver_.drawing;
}

GraphicsModeState Host::graphics_state() const {
  return runs_image_ ? image_variable<GraphicsModeState>(&StateMap::graphics) : driver_.graphics;
}

void Host::load_driver(const HostOptions& options) {
  const DriverImage& image = options.image ? *options.image : driver_image();
  pc::DosArena& dos = pc_.dos();
  // The block may be made larger than the image needs, never smaller.
  const uint16_t paragraphs = std::max(options.driver_block_paragraphs, image.load_paragraphs);
  const DosAllocation block = dos.allocate_memory(paragraphs);
  if (!block.ok()) throw HostError("the emulated PC has no room for the driver image");
  code_segment_ = block.segment;
  pc::Memory& m = pc_.memory();
  // Clears the whole block first, so what lies past the image's bytes starts as zero. The size is
  // computed in 32 bits because 0x1000 paragraphs are already 65536 bytes.
  m.fill({code_segment_, 0}, uint32_t{paragraphs} * 16, 0);
  m.copy_in({code_segment_, 0}, image.bytes);
  // Each listed word holds a segment relative to the image's start: 0x0010 loaded at 0x2000
  // becomes 0x2010. This must follow the copy, which would undo it.
  for (uint16_t at : image.relocations) {
    const FarAddress word{code_segment_, at};
    m.write16(word, static_cast<uint16_t>(m.read16(word) + code_segment_));
  }
  free_paragraphs_ = options.free_paragraphs;
  if (free_paragraphs_) leave_free(*free_paragraphs_, runs_image_ ? " before the driver's block grows to its resident size" : "");
}

// Hides all free memory but one block of `paragraphs` behind a block of its own, so
// that the driver's allocations meet exactly that much. `when` ends the message of a
// request for more than there is.
void Host::leave_free(uint16_t paragraphs, std::string_view when) {
  pc::DosArena& dos = pc_.dos();
  const uint16_t largest = dos.largest_free();
  if (paragraphs > largest) {
    throw HostError("only " + std::to_string(largest) + " paragraphs are free" + std::string(when) + ", " +
                    std::to_string(paragraphs) + " asked for");
  }
  if (paragraphs == largest) return;
  dos.set_current_owner(kReserveOwner);
  // The hidden block takes its own control block's paragraph from the rest.
  const auto hidden = static_cast<uint16_t>(largest - paragraphs - 1);
  const DosAllocation reserve = dos.allocate_memory(hidden);
  // Restored before the result is checked, so that a failure does not leave the wrong owner set.
  dos.set_current_owner(host_segment_);
  if (!reserve.ok()) throw HostError("could not set the free memory aside");
  reserve_segment_ = reserve.segment;
}

// Starts the record area afresh: addresses placed for an earlier call will be overwritten, so read
// its outputs first.
void Host::begin_call() { record_top_ = kRecordStart; }

FarAddress Host::place(std::span<const uint8_t> bytes) {
  // Keeps 0x1000 bytes below the stack top for the stack, so records end by 0xEFF0. Both that
  // limit and record_top_ are even, so rounding an odd size up cannot pass it.
  if (bytes.size() > static_cast<size_t>(kStackTop - 0x1000 - record_top_)) {
    throw HostError("the host's record area is full");
  }
  const FarAddress at{host_segment_, record_top_};
  pc_.memory().copy_in(at, bytes);
  // Records start on even offsets, as a host's word variables would.
  record_top_ = static_cast<uint16_t>(record_top_ + ((bytes.size() + 1) & ~size_t{1}));
  return at;
}

FarAddress Host::place_string(std::string_view text) {
  std::vector<uint8_t> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return place(bytes);
}

FarAddress Host::place_counted_string(std::string_view text) {
  if (text.size() > 255) throw HostError("a counted string holds at most 255 bytes");
  std::vector<uint8_t> bytes;
  bytes.push_back(static_cast<uint8_t>(text.size()));
  bytes.insert(bytes.end(), text.begin(), text.end());
  return place(bytes);
}

FarAddress Host::place_output(uint16_t bytes) {
  // The fill makes a variable the driver never wrote show up as 0xFF or 0xFFFF.
  return place(std::vector<uint8_t>(bytes, 0xFF));
}

FarAddress Host::entry_of(int slot) const {
  // Table entries are two-byte offsets into the driver's segment, read from the loaded image so
  // that either kind of image is called the same way. The slot must be a valid one; it is not
  // checked here.
  const uint16_t offset = pc_.memory().read16(
      {code_segment_, static_cast<uint16_t>(kOperationTableOffset + 2 * slot)});
  return {code_segment_, offset};
}

CallResult Host::far_call(FarAddress target, std::span<const uint16_t> words) {
  CallResult result;
  CpuState& cpu = result.cpu;
  cpu.cs = host_segment_;
  cpu.ip = kHostReturnOffset;
  cpu.ss = host_segment_;
  cpu.ds = host_segment_;
  cpu.es = host_segment_;
  cpu.sp = kStackTop;
  // The first word lands highest and the last one lowest, next to the return address that the far
  // call adds.
  for (uint16_t w : words) {
    cpu.sp = static_cast<uint16_t>(cpu.sp - 2);
    pc_.memory().write16({cpu.ss, cpu.sp}, w);
  }
  const uint16_t pushed_sp = cpu.sp;
  unknown_gate_.reset();
  const pc::CallOutcome outcome = cpu_->far_call(cpu, target);
  // A gate the driver does not know counts as a failed call even if the processor came back
  // normally.
  result.returned = outcome.ok() && !unknown_gate_;
  result.error = unknown_gate_ ? "the driver has no entry gate " + std::to_string(*unknown_gate_) : outcome.error;
  // How much the driver popped beyond the return address. Three words take SP from 0xFFF0 to
  // 0xFFEA; if it comes back as 0xFFF0, 6 bytes were removed.
  result.bytes_removed = static_cast<uint16_t>(cpu.sp - pushed_sp);
  return result;
}

CallResult Host::call(int slot, std::span<const uint16_t> words) {
  return far_call(entry_of(slot), words);
}

CallResult Host::call(std::string_view name, std::initializer_list<uint16_t> words) {
  const int slot = find_operation(name);
  if (slot < 0) throw HostError("no operation is called '" + std::string(name) + "'");
  return call(slot, std::span<const uint16_t>(words.begin(), words.size()));
}

BuffersCall Host::call_with_buffers(std::string_view operation, uint16_t max_scale) {
  const int slot = find_operation(operation);
  if (slot < 0) throw HostError("no operation is called '" + std::string(operation) + "'");
  begin_call();
  const FarAddress segment_out = place_output(2);
  const FarAddress status_out = place_output(1);
  Words words;
  push_far(words, segment_out);
  words.push_back(max_scale);
  push_far(words, status_out);
  BuffersCall r{call(slot, words)};
  // Both variables are read even if the call failed, when they may still hold their fill, so
  // callers should look at call.returned before the status.
  r.scratch_segment = read16(segment_out);
  r.status = read8(status_out);
  return r;
}

Handshake Host::handshake(uint16_t host_request, uint16_t colour_count_before) {
  Handshake h;
  // Fills the three words before the request with 0xFFFF, so that words the driver leaves alone
  // can be told apart.
  const std::array<uint16_t, 5> block{0xFFFF, 0xFFFF, 0xFFFF, host_request, colour_count_before};
  std::array<uint8_t, kInterfaceBlockBytes> bytes{};
  for (size_t i = 0; i < block.size(); ++i) {
    bytes[2 * i] = static_cast<uint8_t>(block[i]);
    bytes[2 * i + 1] = static_cast<uint8_t>(block[i] >> 8);
  }
  h.block_address = {host_segment_, kInterfaceBlockOffset};
  pc_.memory().copy_in(h.block_address, bytes);
  Words words;
  push_far(words, h.block_address);
  // The memory set aside lies right after the driver's block: the driver may grow into
  // it now, and what is left of it is set aside again after.
  // Even when nothing was set aside (all that was free was asked for), the block's
  // growth may leave less than asked, which the check after the call finds.
  const bool first = free_paragraphs_ && !handshake_made_;
  if (first && reserve_segment_) {
    // The member is emptied as its block is freed, so a later handshake cannot free it twice.
    pc_.dos().free_memory(*std::exchange(reserve_segment_, std::nullopt));
  }
  h.call = far_call({code_segment_, 0}, words);
  // Set even when the call fails: the memory set aside is given up and taken again around the
  // first handshake only.
  handshake_made_ = true;
  if (first && h.call.returned) leave_free(*free_paragraphs_, " once the driver's block has its resident size");
  // On return AX holds the handshake's result, taken here as the size of the resident block in
  // paragraphs.
  h.resident_paragraphs = h.call.cpu.ax;
  for (size_t i = 0; i < h.block.size(); ++i) {
    h.block[i] = read16(h.block_address.plus(static_cast<uint16_t>(2 * i)));
  }
  return h;
}

// The handshake runs once the base has loaded the image, so derived hosts can call operations
// straight away.
LoadedHost::LoadedHost(HostOptions options) : Host(options) { handshake(kRequestColourCount); }

GraphicsHost::GraphicsHost(uint16_t max_scale, HostOptions options) : LoadedHost(options) {
  const BuffersCall entered = call_with_buffers("enter_graphics", max_scale);
  // Checked before the status, which means nothing if the call never came back.
  if (!entered.call.returned) throw HostError("enter_graphics did not return: " + entered.call.error);
  if (entered.status != 0) throw HostError("enter_graphics reported status " + std::to_string(entered.status));
  // Opens the clip rectangle to the whole screen, from 0,0 to the last column and row, so drawing
  // starts from a known state.
  const CallResult clip = call("set_clip", {0, 0, kMaxColumn, kMaxRow});
  if (!clip.returned) throw HostError("set_clip did not return: " + clip.error);
}

}  // namespace planar16::host
