#pragma once
// `planar16 capture`: CAPTURE.BIN, the calls the capturing image planar16c.drv recorded
// under DOS (entry/capture_format.hpp), as a call script in the capture format of the
// native hosts: a line a call, what the call gave back under DOS in its "# ->" comment,
// so that `planar16 run` replays the session and its printed lines can be set beside
// the comments.
#include <cstdint>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string_view>

namespace planar16::runner {

// A file that is not a capture, or a record that makes no sense; the message says what.
class CaptureFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Whether `bytes` start as a capture file does.
bool is_capture_file(std::span<const uint8_t> bytes);

// Writes the script of the capture `bytes` to `script` and returns the calls written.
// A capture whose last record is cut short (capturing stopped, or the program ended
// before the buffer was written out) ends with a comment that says so. Throws
// CaptureFileError for a file that is not a capture or a record that makes no sense.
int write_capture_script(std::span<const uint8_t> bytes, std::ostream& script);

// The command line after `capture`: `FILE [-o SCRIPT]` (standard output without -o).
int capture_command_line(std::span<const std::string_view> args, std::ostream& out, std::ostream& err);

}  // namespace planar16::runner
