/*
 * Turns a string of bytes into a sequence of calls on a host. run_host_calls takes one byte to
 * choose an operation, and read_parameters then draws that operation's parameters from the same
 * reader, using far_input and far_output for addresses. Since all choices come from one stream
 * read in order, adding, dropping or reordering a read changes what the bytes after it mean.
 */
#include "host_calls.hpp"

#include <chrono>
#include <vector>

#include "planar16/host/host.hpp"

namespace planar16::fuzz {
namespace {

constexpr uint16_t kWindowASegment = 0xA000;
constexpr uint16_t kWindowBSegment = 0xB000;
constexpr uint16_t kMemoryTopSegment = 0xFFFF;

// The modulo makes any byte a valid choice; kBottomSegment leaves the switch and yields segment 0.
uint16_t landmark_segment(host::Host& host, uint8_t which) {
  switch (static_cast<Landmark>(which % kLandmarks)) {
    case kHostSegment: return host.host_segment();
    case kCodeSegment: return host.code_segment();
    case kWindowA: return kWindowASegment;
    case kWindowB: return kWindowBSegment;
    case kTopSegment: return kMemoryTopSegment;
    case kBottomSegment: break;
  }
  return 0;
}

FarAddress literal(ByteReader& in) {
  const uint16_t segment = in.word();
  return {segment, in.word()};
}

FarAddress far_input(host::Host& host, ByteReader& in) {
  switch (static_cast<FarInputMode>(in.byte() % kFarInputModes)) {
    case kLiteral: return literal(in);
    case kRecord: {
      // The modulo keeps the length below kLongestRecord, and a length of 0 gives an empty record.
      const std::span<const uint8_t> record = in.bytes(in.word() % kLongestRecord);
      return host.place(record);
    }
    case kScratch: return host.graphics_state().scratch_start;
    case kLandmark: break;
  }
  const uint16_t segment = landmark_segment(host, in.byte());
  return {segment, in.word()};
}

FarAddress far_output(host::Host& host, ByteReader& in, Param kind) {
  if (in.byte() % kFarOutputModes == kLiteralVariable) return literal(in);
  // Any kind other than word_out and byte_out gets 6 bytes.
  const uint16_t bytes = kind == Param::word_out ? 2 : kind == Param::byte_out ? 1 : 6;
  return host.place_output(bytes);
}

// The parameter words of `op` as the bytes give them; false when a record does not fit.
bool read_parameters(host::Host& host, ByteReader& in, int op, host::Words& words) {
  try {
    // The entry call takes one far address and is handled before OperationTable is indexed.
    if (op == kEntryOp) {
      host::push_far(words, far_input(host, in));
      return true;
    }
    const OperationInfo& info = OperationTable[op];
    for (int i = 0; i < info.param_count; ++i) {
      const Param kind = info.params[i].kind;
      if (is_output(kind)) {
        host::push_far(words, far_output(host, in, kind));
      } else if (is_far(kind)) {
        host::push_far(words, far_input(host, in));
      } else {
        words.push_back(in.word());
      }
    }
  } catch (const host::HostError&) {
    return false;
  }
  return true;
}

}  // namespace

size_t run_host_calls(host::Host& host, std::span<const uint8_t> bytes, CallObserver* observer) {
  ByteReader in(bytes);
  size_t calls = 0;
  host::Words words;
  while (!in.at_end()) {
    const int op = in.byte() % kOps;
    // begin_call must precede read_parameters, which already places records and outputs for this
    // call.
    host.begin_call();
    words.clear();
    // A skipped call is neither counted nor observed, but its bytes are used up, so the loop still
    // advances.
    if (!read_parameters(host, in, op, words)) continue;
    const auto start = std::chrono::steady_clock::now();
    const host::CallResult result =
        op == kEntryOp ? host.far_call({host.code_segment(), 0}, words) : host.call(op, words);
    // The clock stops before the observer runs, so its work is not timed.
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ++calls;
    if (observer != nullptr) observer->after_call({op, result.returned, took.count(), words});
  }
  return calls;
}

}  // namespace planar16::fuzz
