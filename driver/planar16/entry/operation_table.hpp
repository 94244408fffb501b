#pragma once
// The 52 operations of the OperationTable: slot numbers, parameters in source order,
// the bytes each removes and the kind of result. This table is the host interface; the
// image, the calling frame and the host harness are all built from it.
#include "planar16/base/array.hpp"
#include "planar16/base/string_view.hpp"
#include "planar16/base/types.hpp"

namespace planar16 {

struct Driver;
class Frame;

enum class Param : uint8_t {
  word,            // signed or unsigned 16-bit
  byte_in_word,    // a word whose low byte is used
  string,          // far address of a NUL-terminated string
  counted_string,  // far address of a CountedString
  point_list,      // far address of a PointList
  bitmap,          // far address of a monochrome bitmap
  word_out,        // far address of a word the operation writes
  byte_out,        // far address of a byte the operation writes
  band_out,        // far address of a BandDescriptor the operation fills
};

constexpr bool is_far(Param p) { return p >= Param::string; }
constexpr bool is_output(Param p) { return p >= Param::word_out; }
constexpr uint8_t stack_bytes(Param p) { return is_far(p) ? 4 : 2; }

enum class Result : uint8_t { none, word, byte, far_address };

using OperationHandler = void (*)(Driver&, Frame&);

inline constexpr int kMaxParams = 8;

struct ParamInfo {
  Param kind;
  StringView name;
};

// Which parameters give the length of the record a far parameter addresses, where the
// record does not tell it itself: a point list's count of entries (4 bytes each); a
// bitmap's rows and bytes per row (orientation 0), or its source's last column and
// last row (the other orientations). Parameter indices in source order.
struct RecordLength {
  uint8_t count = 0;
  uint8_t rows = 0;
  uint8_t bytes_per_row = 0;
  uint8_t last_col = 0;
  uint8_t last_row = 0;
  uint8_t orientation = 0;
};

struct OperationInfo {
  uint8_t slot;
  StringView name;
  uint8_t param_count;
  Array<ParamInfo, kMaxParams> params;
  uint8_t bytes;  // parameter bytes the operation removes
  Result result;
  RecordLength record_length;
  // Reads the parameters from the frame, performs the operation and sets the result
  // registers; made from the operation's function (entry/operation_handler.hpp).
  OperationHandler handler;

  constexpr uint8_t counted_bytes() const {
    uint8_t n = 0;
    for (int i = 0; i < param_count; ++i) n = static_cast<uint8_t>(n + stack_bytes(params[i].kind));
    return n;
  }
  // The source-order word of the frame at which parameter `index` starts.
  constexpr int first_word(int index) const {
    int w = 0;
    for (int i = 0; i < index; ++i) w += stack_bytes(params[i].kind) / 2;
    return w;
  }
};

inline constexpr int kOperationCount = 52;
inline constexpr uint16_t kOperationTableOffset = 0x73;

extern const Array<OperationInfo, kOperationCount> OperationTable;

// The slot of the operation called `name`, or −1.
int find_operation(StringView name);

// What finding a call's records takes of its slot's row: the parameter bytes, the
// parameters' kinds and which give a record's length. The capturing image keeps only
// this of the table.
struct RecordLayout {
  uint8_t bytes;
  uint8_t param_count;
  Array<Param, kMaxParams> kinds;
  RecordLength record_length;

  // The source-order word of the frame at which parameter `index` starts.
  constexpr int first_word(int index) const {
    int w = 0;
    for (int i = 0; i < index; ++i) w += stack_bytes(kinds[i]) / 2;
    return w;
  }
};
const RecordLayout& record_layout(int slot);

}  // namespace planar16
