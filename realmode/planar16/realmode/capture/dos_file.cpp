/*
 * Writes memory to a DOS file and finds the PSP and the InDOS flag, through interrupt 21h.
 * write_file holds the critical-error vector while it opens, seeks, writes and closes, and folds
 * the outcomes into one FileWrite; the other services leave that vector alone. write_file must not
 * run while DOS is busy, which its caller checks at the address from dos_busy_flags.
 */
#include "planar16/realmode/capture/dos_file.hpp"

extern "C" void rm_capture_critical_error();

// The critical-error handler: AL = 3, "fail the call", which DOS 3 and later then
// report as an error of the function.
asm(".pushsection .text.rm_capture_critical_error,\"ax\",@progbits\n"
    ".globl rm_capture_critical_error\n"
    "rm_capture_critical_error:\n"
    "\tmovb $3, %al\n"
    "\tiretw\n"
    ".popsection\n");

namespace planar16::realmode {
namespace {

constexpr uint8_t kCriticalErrorVector = 0x24;
constexpr uint16_t kCreate = 0x3C00, kOpenForWriting = 0x3D01, kClose = 0x3E00, kWrite = 0x4000;
constexpr uint16_t kSeekToEnd = 0x4202, kSetVector = 0x2500, kGetVector = 0x3500, kGetPsp = 0x6200;
constexpr uint16_t kGetInDos = 0x3400;

struct DosCall {
  bool failed;
  uint16_t ax;
};

// Interrupt 21h with AX, BX, CX and DS:DX; DOS keeps every other register.
DosCall dos(uint16_t ax, uint16_t bx, uint16_t cx, FarAddress dx = {}) {
  bool failed;
  uint16_t d = dx.offset;
  // DOS reports failure in the carry flag; POP changes no flags, so the carry read after DS is
  // restored is still the one DOS returned.
  asm volatile("pushw %%ds\n\tmovw %w[seg], %%ds\n\tint $0x21\n\tpopw %%ds"
               : "=@ccc"(failed), "+a"(ax), "+b"(bx), "+c"(cx), "+d"(d)
               : [seg] "S"(dx.segment)
               : "memory");
  return {failed, ax};
}

uint16_t code_segment() {
  uint16_t cs;
  asm("movw %%cs, %0" : "=r"(cs));
  return cs;
}

FarAddress get_vector(uint8_t vector) {
  uint16_t ax = kGetVector | vector, bx, es;
  // The handler comes back in ES:BX, and ES must be copied to CX before the POP puts the old value
  // back.
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w[es]\n\tpopw %%es"
               : "+a"(ax), "=b"(bx), [es] "=c"(es)
               :
               : "memory", "cc");
  return {es, bx};
}

void set_vector(uint8_t vector, FarAddress handler) { dos(kSetVector | vector, 0, 0, handler); }

// The critical-error handler is this image's while one lives.
class FailingCriticalErrors {
 public:
  // The old vector is read before the new one is set; otherwise the destructor would put this
  // image's handler back.
  FailingCriticalErrors() : saved_(get_vector(kCriticalErrorVector)) {
    const auto handler = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&rm_capture_critical_error));
    set_vector(kCriticalErrorVector, {code_segment(), handler});
  }
  ~FailingCriticalErrors() { set_vector(kCriticalErrorVector, saved_); }
  FailingCriticalErrors(const FailingCriticalErrors&) = delete;
  FailingCriticalErrors& operator=(const FailingCriticalErrors&) = delete;

 private:
  FarAddress saved_;
};

FarAddress in_data(const char* p) {
  return {data_segment(), static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p))};
}

}  // namespace

uint16_t data_segment() {
  uint16_t ds;
  asm("movw %%ds, %0" : "=r"(ds));
  return ds;
}

FileWrite write_file(const char* path, bool create, FarAddress from, uint16_t count) {
  // Lives until the function returns, so the early return restores the vector too.
  const FailingCriticalErrors failing;
  const DosCall opened = create ? dos(kCreate, 0, 0, in_data(path)) : dos(kOpenForWriting, 0, 0, in_data(path));
  if (opened.failed) return FileWrite::refused;
  const uint16_t handle = opened.ax;
  FileWrite outcome = FileWrite::written;
  if (!create && dos(kSeekToEnd, handle, 0).failed) {
    outcome = FileWrite::refused;
  } else {
    const DosCall wrote = dos(kWrite, handle, count, from);
    // DOS signals a full disk by a short count with carry clear: 4096 bytes asked and 1000 written
    // gives disk_full.
    if (wrote.failed) outcome = FileWrite::refused;
    else if (wrote.ax != count) outcome = FileWrite::disk_full;
  }
  // The handle is closed after a failed seek or write too; a failing close replaces only written,
  // so disk_full is kept.
  if (dos(kClose, handle, 0).failed && outcome == FileWrite::written) outcome = FileWrite::refused;
  return outcome;
}

FarAddress dos_busy_flags() {
  uint16_t ax = kGetInDos, bx, es;
  asm volatile("pushw %%es\n\tint $0x21\n\tmovw %%es, %w[es]\n\tpopw %%es"
               : "+a"(ax), "=b"(bx), [es] "=c"(es)
               :
               : "memory", "cc");
  return {es, bx};
}

uint16_t program_segment() {
  uint16_t ax = kGetPsp, bx = 0;
  asm volatile("int $0x21" : "+a"(ax), "+b"(bx) : : "memory", "cc");
  return bx;
}

}  // namespace planar16::realmode
