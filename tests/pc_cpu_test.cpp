/*
 * Runs short hand-assembled byte sequences through an emulated far call and checks where control,
 * the stack pointer and the error text end up. A test writes code into segment 2000h, builds the
 * caller's registers and makes the call; jumps then lead to a far return, a gate or a failure. A
 * gate passes the registers to a handler, which has to perform the far return itself. Code and
 * stack lie in the one memory the CPU was built on.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "planar16/pc/cpu.hpp"
#include "planar16/pc/memory.hpp"

namespace planar16::pc {
namespace {

constexpr FarAddress kReturnPoint{0x4000, 0x0010};
constexpr uint16_t kStackSegment = 0x3000;
constexpr uint16_t kStackTop = 0x1000;
constexpr uint16_t kCode = 0x2000;

class PcCpu : public ::testing::Test {
 protected:
  // The offset is 16 bits wide, so bytes written past FFFFh continue at 0000h of the same segment.
  void code(uint16_t offset, const std::vector<uint8_t>& bytes) {
    for (uint8_t byte : bytes) memory.write8({kCode, offset++}, byte);
  }
  // The caller's registers after pushing two parameter words.
  CpuState caller() {
    CpuState regs;
    regs.ss = kStackSegment;
    // 0FFCh. The far call then pushes CS and IP, which takes SP to 0FF8h.
    regs.sp = kStackTop - 4;
    regs.cs = kReturnPoint.segment;
    regs.ip = kReturnPoint.offset;
    return regs;
  }
  // What a gate's operation ends with: the far return removing `parameter_bytes`.
  void far_return(CpuState& regs, uint16_t parameter_bytes) {
    regs.ip = memory.read16({regs.ss, regs.sp});
    regs.cs = memory.read16({regs.ss, static_cast<uint16_t>(regs.sp + 2)});
    // The 4 covers the popped IP and CS: from 0FF8h, with 4 parameter bytes removed as well, SP
    // returns to 1000h.
    regs.sp = static_cast<uint16_t>(regs.sp + 4 + parameter_bytes);
  }

  Memory memory;
  FarCallCpu cpu{memory};
};

TEST_F(PcCpu, JumpsReachAGateWhoseHandlerReturnsToTheCaller) {
  // Displacements count from the next instruction: 0102h + 3 = 0105h, and from there 0108h + F8h =
  // 0200h.
  code(0x0100, {0xEB, 0x03, 0x90, 0x90, 0x90});  // short jump over three bytes
  code(0x0105, {0xE9, 0xF8, 0x00});              // near jump to 0200h
  code(0x0200, {0x0F, 0xFF, 0x34, 0x12});        // gate 1234h
  std::vector<uint16_t> gates;
  cpu.set_gate_handler([&](CpuState& regs, uint16_t gate) {
    gates.push_back(gate);
    EXPECT_EQ(regs.sp, kStackTop - 8);
    EXPECT_EQ(memory.read16({regs.ss, regs.sp}), kReturnPoint.offset);
    EXPECT_EQ(memory.read16({regs.ss, static_cast<uint16_t>(regs.sp + 2)}),
              kReturnPoint.segment);
    // The handler gets the registers by reference, so the caller sees this value after the call.
    regs.ax = 0xBEEF;
    far_return(regs, 4);
  });

  CpuState regs = caller();
  const CallOutcome outcome = cpu.far_call(regs, {kCode, 0x0100});
  ASSERT_TRUE(outcome.ok()) << outcome.error;
  EXPECT_EQ(gates, std::vector<uint16_t>{0x1234});
  EXPECT_EQ(regs.ax, 0xBEEF);
  EXPECT_EQ(regs.sp, kStackTop);
  EXPECT_EQ(regs.cs, kReturnPoint.segment);
  EXPECT_EQ(regs.ip, kReturnPoint.offset);
}

TEST_F(PcCpu, FarReturnsPopTheReturnPointAndRemoveParameters) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint16_t sp_after;
  };
  // SP is 0FF8h when the code starts. A plain return gives 0FFCh, with the two parameter words
  // still on the stack; removing 4 more bytes gives 1000h.
  const Case cases[] = {
      {"retf", {0xCB}, kStackTop - 4},
      {"retf 4", {0xCA, 0x04, 0x00}, kStackTop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    code(0x0300, c.bytes);
    CpuState regs = caller();
    ASSERT_TRUE(cpu.far_call(regs, {kCode, 0x0300}).ok());
    EXPECT_EQ(regs.sp, c.sp_after);
    EXPECT_EQ(regs.ip, kReturnPoint.offset);
  }
}

TEST_F(PcCpu, JumpsWrapWithinTheCodeSegment) {
  // FFF3h + 10h = 10003h is cut to 0003h; the second jump goes from 0005h back 80h, which wraps to
  // FF85h.
  code(0xFFF0, {0xE9, 0x10, 0x00});  // to 0003h
  code(0x0003, {0xEB, 0x80});        // back 128 bytes to FF85h
  code(0xFF85, {0xCB});
  CpuState regs = caller();
  EXPECT_TRUE(cpu.far_call(regs, {kCode, 0xFFF0}).ok());
}

TEST_F(PcCpu, AByteThatIsNotDriverCodeEndsTheCallWithItsAddress) {
  // The error names the first byte of the instruction, also for 0Fh 0Bh, where only the second
  // byte tells it from a gate.
  const std::vector<uint8_t> programs[] = {{0x90}, {0x0F, 0x0B}, {0xC3}};
  for (const std::vector<uint8_t>& bytes : programs) {
    code(0x0400, bytes);
    CpuState regs = caller();
    EXPECT_EQ(cpu.far_call(regs, {kCode, 0x0400}).error,
              "far call reached a byte that is not driver code at 2000:0400");
  }
  // The jump of zero bytes is executed and the call fails at the byte after it, so the address
  // reported is the failing one and not the call's target.
  code(0x0500, {0xEB, 0x00, 0x90});
  CpuState regs = caller();
  EXPECT_EQ(cpu.far_call(regs, {kCode, 0x0500}).error,
            "far call reached a byte that is not driver code at 2000:0502");
}

TEST_F(PcCpu, ACallThatNeverReturnsEndsAtTheStepLimit) {
  // 0602h − 2 = 0600h: the jump targets itself, so only the step limit can end the call.
  code(0x0600, {0xEB, 0xFE});
  CpuState regs = caller();
  EXPECT_EQ(cpu.far_call(regs, {kCode, 0x0600}).error, "far call did not return");
}

TEST_F(PcCpu, AGateWithoutAHandlerEndsTheCall) {
  code(0x0700, {0x0F, 0xFF, 0x01, 0x00});
  CpuState regs = caller();
  EXPECT_EQ(cpu.far_call(regs, {kCode, 0x0700}).error,
            "far call reached a gate with no handler at 2000:0700");
}

}  // namespace
}  // namespace planar16::pc
