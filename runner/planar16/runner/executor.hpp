#pragma once
// Runs parsed script lines against the host harness: one host call per operation line,
// made the way a host program makes it, and the runner's directives.
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "planar16/entry/operation_table.hpp"
#include "planar16/host/call_report.hpp"
#include "planar16/host/host.hpp"
#include "planar16/runner/output_file.hpp"
#include "planar16/runner/script.hpp"

namespace planar16::runner {

// The driver or the harness misbehaved (a call that did not come back, or that removed
// the wrong number of parameter bytes); the message names the call.
class InternalFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The driver cannot be loaded as the command line asks: it refused the handshake
// (result 0), or, its block grown to its resident size, less memory is left than
// --free-paragraphs asks for. Nothing after the handshake runs.
class SetUpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The fields a call prints after its name (the help text lists them).
using host::printed_fields;

class Executor {
 public:
  // `request` is the host_request of the handshake the runner makes itself; `.png`
  // lines write through `files`.
  Executor(host::Host& host, uint16_t request, std::ostream& out, FileWriter& files = disk_files());

  // Runs one line. A bad line throws ScriptError before anything of it has run, or,
  // for a `.png` line whose file cannot be written, instead of it; InternalFault comes
  // from a call that ran, SetUpError from the handshake.
  void execute(const ScriptLine& line);

  // Makes the handshake if no call has made it yet.
  void finish();

  bool handshake_made() const { return handshake_made_; }

 private:
  void run_directive(const ScriptLine& line);
  void run_state(const ScriptLine& line);
  void run_peek(const ScriptLine& line);
  void run_png(const ScriptLine& line);

  void run_driver_entry(const ScriptLine& line);
  void make_handshake(uint16_t request);
  void run_call(const OperationInfo& info, const ScriptLine& line);

  void check_arguments(const OperationInfo& info, const ScriptLine& line) const;
  FarAddress place_far_argument(const ParamInfo& param, const Token& token);
  void check_returned(const host::CallResult& result, std::string_view name, uint8_t bytes) const;
  void print_call(const OperationInfo& info, const host::CallResult& result,
                  const std::vector<FarAddress>& outputs);

  FarAddress scratch_address() const;

  host::Host& host_;
  uint16_t request_;
  std::ostream& out_;
  FileWriter& files_;
  bool handshake_made_ = false;
};

}  // namespace planar16::runner
