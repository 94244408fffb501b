// Unicorn's x86 as the host harness's processor, on hand-made images of a few
// instructions: what the image reaches (ports, windows, int 10h, int 21h) is the
// emulated PC's, and what a real-mode processor would not allow, or a program should
// not do, ends the call with a message that says what and where.
#include <gtest/gtest.h>

#include <cstdio>

#include "image_support.hpp"

namespace planar16::image_test {
namespace {

using Code = std::vector<uint8_t>;
constexpr uint16_t kCodeAt = 0x100;
constexpr uint8_t kRetf = 0xCB;

// A host whose driver image is `code` at 100h, on Unicorn, stopping a call after
// `limit` instructions.
struct HandMade {
  explicit HandMade(Code code, uint64_t limit = unicorn::ImageCpu::kInstructionLimit) : host(options(code, limit)) {}

  static host::HostOptions options(const Code& code, uint64_t limit) {
    auto image = std::make_shared<DriverImage>();
    image->bytes.assign(kCodeAt, 0);
    image->bytes.insert(image->bytes.end(), code.begin(), code.end());
    image->load_paragraphs = static_cast<uint16_t>((image->bytes.size() + 15) / 16);
    host::HostOptions o;
    o.image = image;
    o.processor = unicorn::image_processor(nullptr, limit);
    return o;
  }

  host::CallResult call() { return host.far_call({host.code_segment(), kCodeAt}, std::span<const uint16_t>{}); }

  std::string at(uint16_t offset) const {
    char text[16];
    std::snprintf(text, sizeof text, "%04X:%04X", host.code_segment(), offset);
    return text;
  }

  host::Host host;
};

// A real BIOS need not keep BP nor the upper halves of the registers, nor does the
// PC's: code that does not keep them itself gives the host back what the BIOS left.
TEST(ImageCpu, PortsWindowsAndTheBiosAreThePcs) {
  HandMade m({
      0x06,                          // push es
      0xB8, 0x5F, 0x00,              // mov ax, 005Fh
      0xCD, 0x10,                    // int 10h: mode 5Fh, the windows at A000h
      0xBA, 0xCE, 0x03,              // mov dx, 3CEh
      0xB8, 0x08, 0x0F,              // mov ax, 0F08h
      0xEF,                          // out dx, ax: bit mask 0Fh
      0xB8, 0x00, 0xA0,              // mov ax, A000h
      0x8E, 0xC0,                    // mov es, ax
      0x26, 0xC6, 0x06, 0x34, 0x12, 0xFF,  // mov byte [es:1234h], FFh
      0xB4, 0x0F,                    // mov ah, 0Fh
      0xCD, 0x10,                    // int 10h: AL = mode
      0x07,                          // pop es
      kRetf,
  });
  const host::CallResult r = m.call();
  EXPECT_EQ(r.error, "the call did not keep the upper half of EAX (ABCD0000h on entry, B1050000h on return)");
  const pc::EmulatedAdapter& adapter = m.host.pc().adapter();
  EXPECT_EQ(adapter.graphics(8), 0x0F);
  for (int plane = 0; plane < 4; ++plane) EXPECT_EQ(adapter.plane_byte(plane, 0x1234), 0x0F) << plane;
  EXPECT_EQ(m.host.pc().bios().mode(), 0x5F);
  EXPECT_EQ(r.cpu.ax & 0xFF, 0x5F);
  EXPECT_EQ(r.cpu.bp, 0xB1B1) << "the BIOS keeps no BP";
}

// Past 1 MB addresses wrap to the bottom, as on a PC with the A20 line off: a read
// at FFFF:0010 reads address 0, and a write at FFFF:(host × 16 + 30h) lands 20h bytes
// into the host's block, which DOS has given out.
TEST(ImageCpu, AddressesPastOneMegabyteWrapToTheBottom) {
  constexpr uint16_t kStoreOperand = kCodeAt + 10;
  HandMade m({
      0x1E,              // push ds
      0xB8, 0xFF, 0xFF,  // mov ax, FFFFh
      0x8E, 0xD8,        // mov ds, ax
      0xA0, 0x10, 0x00,  // mov al, [0010h]
      0xA2, 0x00, 0x00,  // mov [host × 16 + 30h], al (set below)
      0x1F,              // pop ds
      kRetf,
  });
  pc::Memory& memory = m.host.pc().memory();
  const uint16_t host = m.host.host_segment();
  memory.write16({m.host.code_segment(), kStoreOperand}, static_cast<uint16_t>((host << 4) + 0x30));
  memory.data()[0] = 0x5A;
  const host::CallResult r = m.call();
  ASSERT_TRUE(r.returned) << r.error;
  EXPECT_EQ(r.cpu.ax & 0xFF, 0x5A);
  EXPECT_EQ(memory.read8({host, 0x20}), 0x5A);
}

TEST(ImageCpu, DosMemoryComesFromThePcsArena) {
  HandMade m({
      0x53,              // push bx
      0xB4, 0x48,        // mov ah, 48h
      0xBB, 0x10, 0x00,  // mov bx, 10h
      0xCD, 0x21,        // int 21h
      0x5B,              // pop bx
      kRetf,
  });
  const host::CallResult r = m.call();
  ASSERT_TRUE(r.returned) << r.error;
  bool found = false;
  for (const pc::BlockInfo& b : m.host.pc().dos().blocks()) found |= b.mcb + 1 == r.cpu.ax && b.size == 0x10;
  EXPECT_TRUE(found) << "no block of 10h paragraphs at " << r.cpu.ax;
}

// Its variables are in its own memory and its calls pass no gates: what reaches into
// the native driver says so rather than show the native driver's.
TEST(ImageCpu, AnImageHasNoNativeDriverToShowOrCapture) {
  HandMade m({kRetf});
  EXPECT_THROW(m.host.driver(), host::HostError);
  std::ostringstream script;
  host::CallCapture capture(script);
  EXPECT_THROW(m.host.set_capture(&capture), host::HostError);
  EXPECT_THROW(m.host.drawing_state(), host::HostError) << "a hand-made image says nothing of its state";
}

struct Fault {
  const char* what;
  Code code;
  std::string message;  // the start of the error, which ends with where the processor stood
  uint16_t at;
};

class Faults : public testing::TestWithParam<Fault> {};

TEST_P(Faults, EndTheCallWithWhatAndWhere) {
  const Fault& f = GetParam();
  HandMade m(f.code, 1000);
  const host::CallResult r = m.call();
  EXPECT_FALSE(r.returned);
  EXPECT_TRUE(r.error.starts_with(f.message)) << r.error;
  EXPECT_TRUE(r.error.ends_with(" at " + m.at(f.at))) << r.error;
}

INSTANTIATE_TEST_SUITE_P(
    Calls, Faults,
    testing::Values(
        // mov esi, 45678h; mov al, [esi]: far past DS, which real mode refuses
        Fault{"read_past_64_kb", {0x66, 0xBE, 0x78, 0x56, 0x04, 0x00, 0x67, 0x8A, 0x06, kRetf},
              "the image read 1 bytes at ", kCodeAt + 6},
        // mov esi, 0FFFFh; mov [esi], ax: a word whose second byte is past DS
        Fault{"word_across_the_end",
              {0x66, 0xBE, 0xFF, 0xFF, 0x00, 0x00, 0x67, 0x89, 0x06, kRetf},
              "the image wrote 2 bytes at ", kCodeAt + 6},
        // xor ax, ax; mov es, ax; mov byte [es:400h], 1: inside ES, but in the BIOS's data
        Fault{"write_outside_dos_memory", {0x31, 0xC0, 0x8E, 0xC0, 0x26, 0xC6, 0x06, 0x00, 0x04, 0x01, kRetf},
              "the image wrote 1 bytes at 00400h, outside the host's block, the driver's blocks and the video windows", kCodeAt + 4},
        Fault{"ud2_with_a_code", {0xB8, 0x07, 0x00, 0x0F, 0x0B}, "the image stopped itself (ud2, AX=0007)",
              kCodeAt + 3},
        Fault{"unknown_interrupt", {0xCD, 0x33, kRetf}, "interrupt 33h (int 33h or an exception),",
              kCodeAt + 2},
        Fault{"unserved_dos_function", {0xB4, 0x3D, 0xCD, 0x21, kRetf}, "int 21h function 3Dh is not served,",
              kCodeAt + 4},
        Fault{"endless_loop", {0xEB, 0xFE}, "the call ran more than 1000 instructions,", kCodeAt},
        Fault{"invalid_instruction", {0x0F, 0xFF, 0x00, 0x00}, "invalid instruction", kCodeAt}),
    [](const testing::TestParamInfo<Fault>& i) { return std::string(i.param.what); });

// The host keeps values in every register the call takes no parameter from, in both
// halves; a call that returns with one changed has broken the calling convention.
struct Broken {
  const char* what;
  Code code;
  std::string error;
};

class KeptRegisters : public testing::TestWithParam<Broken> {};

TEST_P(KeptRegisters, AChangedOneEndsTheCall) {
  const Broken& b = GetParam();
  HandMade m(b.code);
  EXPECT_EQ(m.call().error, b.error);
}

INSTANTIATE_TEST_SUITE_P(
    Calls, KeptRegisters,
    testing::Values(
        Broken{"si", {0xBE, 0x01, 0x00, kRetf}, "the call did not keep ESI (3333D0D0h on entry, 33330001h on return)"},
        // xor edx, edx: DX carries a result, its upper half does not
        Broken{"upper_half_of_edx", {0x66, 0x31, 0xD2, kRetf},
               "the call did not keep the upper half of EDX (12340000h on entry, 00000000h on return)"},
        // xor ebp, ebp
        Broken{"ebp", {0x66, 0x31, 0xED, kRetf}, "the call did not keep EBP (5555F0F0h on entry, 00000000h on return)"},
        // xor ax, ax; mov fs, ax
        Broken{"fs", {0x31, 0xC0, 0x8E, 0xE0, kRetf}, "the call did not keep FS (1234h on entry, 0000h on return)"},
        Broken{"direction_flag", {0xFC, kRetf},
               "the call did not keep the direction flag (00000400h on entry, 00000000h on return)"}),
    [](const testing::TestParamInfo<Broken>& i) { return std::string(i.param.what); });

}  // namespace
}  // namespace planar16::image_test
