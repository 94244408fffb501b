// The driver on Unicorn's x86: the 16-bit host program makes the calls of
// examples/host_program.calls, each removing exactly its parameters from the real
// stack, and leaves the video memory the runner leaves for that script, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "planar16/entry/image.hpp"
#include "planar16/entry/operation_table.hpp"
#include "planar16/runner/runner.hpp"
#include "planar16/runner/screen_files.hpp"
#include "planar16/runner/script.hpp"
#include "unicorn_pc.hpp"

namespace planar16::unicorn {
namespace {

namespace fs = std::filesystem;

constexpr uint16_t kReportOffset = 0x104;
constexpr uint16_t kNoFault = 0xFFFF;
const fs::path kScript = fs::path(PLANAR16_EXAMPLES_DIR) / "host_program.calls";

std::vector<uint8_t> file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<uint8_t> host_program() { return file_bytes(PLANAR16_UNICORN_HOST); }

// What host.asm leaves at 104h.
struct HostReport {
  std::string signature;
  uint16_t calls_checked, stack_faults, first_fault_slot, driver_segment, resident, colour_count;
  uint16_t enter_result, scratch_segment;
  uint8_t enter_status;
  uint16_t max_x, max_y, scale;
  uint8_t colour;
};

HostReport read_report(UnicornPc& machine) {
  const pc::Memory& m = machine.pc().memory();
  auto word = [&](uint16_t at) { return m.read16({machine.program_segment(), static_cast<uint16_t>(kReportOffset + at)}); };
  HostReport r{};
  for (uint16_t i = 0; i < 7; ++i) r.signature += static_cast<char>(word(i) & 0xFF);
  r.calls_checked = word(8);
  r.stack_faults = word(10);
  r.first_fault_slot = word(12);
  r.driver_segment = word(14);
  r.resident = word(16);
  r.colour_count = word(18);
  r.enter_result = word(20);
  r.scratch_segment = word(22);
  r.enter_status = static_cast<uint8_t>(word(24));
  r.max_x = word(26);
  r.max_y = word(28);
  r.scale = word(30);
  r.colour = static_cast<uint8_t>(word(32));
  return r;
}

// A call line as its words and bytes: "line 0 0 1000 0", strings as their bytes.
std::string canonical(const runner::ScriptLine& line) {
  std::string text = line.command;
  char hex[4];
  for (const runner::Token& t : line.arguments) {
    text += ' ';
    switch (t.kind) {
      case runner::TokenKind::integer: text += std::to_string(static_cast<uint16_t>(t.integer)); break;
      case runner::TokenKind::text:
      case runner::TokenKind::bytes: {
        const std::string bytes = t.kind == runner::TokenKind::text ? t.text : std::string(t.bytes.begin(), t.bytes.end());
        text += t.kind == runner::TokenKind::text ? "\"" : "{";
        for (char c : bytes) {
          std::snprintf(hex, sizeof hex, "%02X", static_cast<uint8_t>(c));
          text += hex;
        }
        break;
      }
      case runner::TokenKind::words:
        text += '[';
        for (uint16_t w : t.words) text += std::to_string(w) + ',';
        break;
      default: text += t.spelling; break;
    }
  }
  return text;
}

std::vector<std::string> calls_in(std::istream& script) {
  std::vector<std::string> calls;
  for (std::string line; std::getline(script, line);) {
    const std::optional<runner::ScriptLine> parsed = runner::parse_line(line);
    if (parsed && !parsed->directive) calls.push_back(canonical(*parsed));
  }
  return calls;
}

// The video memory the runner leaves for `script`, as its --planes file holds it.
std::vector<uint8_t> runner_planes(std::istream& script, const std::string& name) {
  const fs::path planes = fs::path(testing::TempDir()) / (name + ".planes");
  runner::RunOptions options;
  options.planes_path = planes.string();
  std::ostringstream out, err;
  EXPECT_EQ(runner::run_script(script, options, out, err), runner::kExitOk) << err.str();
  return file_bytes(planes);
}

std::vector<uint8_t> machine_planes(UnicornPc& machine) {
  const fs::path planes = fs::path(testing::TempDir()) / "unicorn.planes";
  runner::write_planes(machine.pc().adapter(), planes.string());
  return file_bytes(planes);
}

TEST(Unicorn, TheHostProgramMakesTheScriptsCallsAndLeavesItsVideoMemory) {
  UnicornPc machine;
  std::ostringstream captured;
  host::CallCapture capture(captured);
  machine.set_capture(&capture);
  ASSERT_EQ(machine.run_program(host_program()), 0);

  std::ifstream script(kScript);
  const std::vector<std::string> script_calls = calls_in(script);
  const HostReport r = read_report(machine);
  EXPECT_EQ(r.signature, "P16HOST");
  EXPECT_EQ(r.calls_checked, script_calls.size() + 1);  // and the handshake
  EXPECT_EQ(machine.gates_run(), script_calls.size() + 1);
  EXPECT_EQ(r.stack_faults, 0);
  EXPECT_EQ(r.first_fault_slot, kNoFault);

  // The host loaded the image itself, fixing up only the description pointer's segment.
  EXPECT_EQ(driver_image().relocations, std::vector<uint16_t>{kDescriptionPointerOffset + 2});
  EXPECT_EQ(machine.pc().memory().read16({r.driver_segment, kDescriptionPointerOffset + 2}), r.driver_segment);

  // The handshake asked for the notice and a block shrunk to what the driver keeps.
  EXPECT_EQ(r.resident, kResidentParagraphs);
  EXPECT_EQ(r.colour_count, kColourCount);
  const std::string printed = machine.pc().dos().displayed_text();
  EXPECT_EQ(printed, std::string(kNotice.substr(0, kNotice.size() - 1)) + "host: every call made\r\n");
  bool shrunk = false;
  for (const pc::BlockInfo& b : machine.pc().dos().blocks()) shrunk |= b.mcb + 1 == r.driver_segment && b.size == kResidentParagraphs;
  EXPECT_TRUE(shrunk);

  // What the calls gave back, in the host's own variables and registers.
  EXPECT_EQ(r.enter_result, 0);
  EXPECT_EQ(r.enter_status, 0);
  EXPECT_EQ(r.scratch_segment, machine.driver().graphics.scratch_start.segment);
  EXPECT_EQ(r.max_x, 1023);
  EXPECT_EQ(r.max_y, 767);
  EXPECT_EQ(r.scale, 2);
  EXPECT_EQ(r.colour, 15);

  // The calls that reached the driver are the script's, with the same records.
  std::istringstream capture_script(captured.str());
  std::vector<std::string> made = calls_in(capture_script);
  ASSERT_FALSE(made.empty());
  EXPECT_EQ(made.front(), "driver_entry 42331");
  made.erase(made.begin());
  EXPECT_EQ(made, script_calls);

  const std::vector<uint8_t> planes = machine_planes(machine);
  ASSERT_EQ(planes.size(), 4u * 0x20000);
  std::ifstream again(kScript);
  EXPECT_TRUE(runner_planes(again, "script") == planes);
  std::istringstream replay(captured.str());
  EXPECT_TRUE(runner_planes(replay, "capture") == planes);
}

TEST(Unicorn, TheHostSeesACallThatLeavesTheStackWrong) {
  UnicornPc machine;
  bool skewed = false;
  machine.set_gate_observer([&](uint16_t gate, CpuState& cpu) {
    if (gate != find_operation("line") || skewed) return;
    cpu.sp = static_cast<uint16_t>(cpu.sp + 2);  // two bytes more than its parameters
    skewed = true;
  });
  ASSERT_EQ(machine.run_program(host_program()), 0);
  const HostReport r = read_report(machine);
  EXPECT_EQ(r.stack_faults, 1);
  EXPECT_EQ(r.first_fault_slot, find_operation("line"));
}

TEST(Unicorn, AnInvalidOpcodeThatIsNoGateStopsTheProcessor) {
  // 0F FF 1C 00 names gate 28, but only at gate 28's offset of the image is it one.
  const std::vector<uint8_t> program = {0x0F, 0xFF, 0x1C, 0x00};
  UnicornPc machine;
  try {
    machine.run_program(program);
    ADD_FAILURE() << "the program ran";
  } catch (const UnicornError& e) {
    char at[16];
    std::snprintf(at, sizeof at, "%04X:0100", machine.program_segment());
    EXPECT_EQ(std::string(e.what()), std::string("invalid instruction at ") + at);
  }
  EXPECT_EQ(machine.gates_run(), 0u);
}

}  // namespace
}  // namespace planar16::unicorn
