#pragma once
// Host calls as bytes: the input of the host-call fuzz target, and what the seed maker
// writes for each call line of a script. The bytes are read as a sequence of calls;
// whatever runs out reads as 0, so every input is some sequence.
//
//   call         := op parameter...
//   op           := byte; op mod 53 is the slot 0..51, or 52 for the load-time entry,
//                   whose one parameter is the InterfaceBlock's far address
//   parameter    := word (2 bytes, little-endian) for a word or byte-in-a-word parameter
//                 | far_input for a string, counted string, point list or bitmap
//                 | far_output for a variable the call writes
//   far_input    := byte mode, then by mode mod 4:
//                   0 literal: segment word, offset word
//                   1 record: length word (mod 4096), then that many bytes, placed in the
//                     host's record area
//                   2 the ScratchBuffer's far address as the driver holds it
//                   3 landmark: byte (a segment from kLandmarks), offset word
//   far_output   := byte mode; mod 2: 0 a fresh variable in the record area (FFh bytes),
//                   1 literal: segment word, offset word
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "planar16/entry/operation_table.hpp"
#include "planar16/platform/far_address.hpp"

namespace planar16::host {
class Host;
}

namespace planar16::fuzz {

inline constexpr uint8_t kEntryOp = kOperationCount;
inline constexpr int kOps = kOperationCount + 1;

enum FarInputMode : uint8_t { kLiteral, kRecord, kScratch, kLandmark };
inline constexpr int kFarInputModes = 4;
enum FarOutputMode : uint8_t { kFreshVariable, kLiteralVariable };
inline constexpr int kFarOutputModes = 2;
inline constexpr uint16_t kLongestRecord = 4096;

// Segments worth aiming at: the host's own, the driver's code, the two video windows,
// the top and bottom of memory. Index 6 and on wrap round.
enum Landmark : uint8_t { kHostSegment, kCodeSegment, kWindowA, kWindowB, kTopSegment, kBottomSegment };
inline constexpr int kLandmarks = 6;

// Reads the bytes front to back; past the end every read is 0.
class ByteReader {
 public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  bool at_end() const { return next_ >= bytes_.size(); }
  uint8_t byte() { return at_end() ? 0 : bytes_[next_++]; }
  uint16_t word() {
    const uint8_t low = byte();
    return static_cast<uint16_t>(low | (byte() << 8));
  }
  // Up to `n` bytes, fewer when the input ends first.
  std::span<const uint8_t> bytes(size_t n) {
    const size_t start = next_ < bytes_.size() ? next_ : bytes_.size();
    const size_t count = n < bytes_.size() - start ? n : bytes_.size() - start;
    next_ = start + count;
    return bytes_.subspan(start, count);
  }

 private:
  std::span<const uint8_t> bytes_;
  size_t next_ = 0;
};

// What one decoded call was, for whoever watches the calls.
struct DecodedCall {
  int op;                    // slot, or kEntryOp
  bool returned;             // the far call came back
  double seconds;            // how long it took
  std::span<const uint16_t> words;  // the parameter words pushed, source order
};

class CallObserver {
 public:
  virtual ~CallObserver() = default;
  virtual void after_call(const DecodedCall& call) = 0;
};

// Makes the calls the bytes describe through `host`, each with its records placed
// anew; returns how many calls were made. A call whose records do not fit the host's
// record area is left out.
size_t run_host_calls(host::Host& host, std::span<const uint8_t> bytes, CallObserver* observer = nullptr);

}  // namespace planar16::fuzz
