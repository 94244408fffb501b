// libFuzzer target: arbitrary bytes as a call script, parsed and run by the runner on a
// freshly loaded driver, exactly as `planar16 run -` runs it, except that the files of
// `.png` lines are encoded and then dropped, so no input writes to the disk.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <streambuf>
#include <string>

#include "planar16/runner/output_file.hpp"
#include "planar16/runner/runner.hpp"

namespace {

// Takes every character: the printing code runs in full, and nothing is kept.
class DiscardingBuffer final : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream script(std::string(reinterpret_cast<const char*>(data), size));
  DiscardingBuffer discarded;
  std::ostream out(&discarded), err(&discarded);
  planar16::runner::RunOptions options;
  options.script_name = "fuzz.calls";
  options.files = &planar16::runner::dropped_files();
  planar16::runner::run_script(script, options, out, err);
  return 0;
}
