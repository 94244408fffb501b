// What the compiler calls for in the freestanding image: block fills and copies as
// string instructions, and 64-bit division. There is no heap: nothing defines operator
// new, so a core that asked for one would not link.
#include "planar16/base/types.hpp"
#include "planar16/realmode/runtime.hpp"

namespace planar16::realmode {

void stop(Stop why) {
  asm volatile("1:\n\tud2\n\tjmp 1b" : : "a"(static_cast<uint16_t>(why)));
  __builtin_unreachable();
}

}  // namespace planar16::realmode

// The platform's interfaces have virtual destructors (the native builds delete through
// them), so their vtables name the deallocation function; the image's platform objects
// are static and nothing deletes them.
void operator delete(void*) noexcept { planar16::realmode::stop(planar16::realmode::Stop::deallocation); }

// The compiler's calls for block fills and copies, as string instructions
// (DS = ES = the data segment, so DI and SI are the pointers' offsets).
extern "C" {

void* memset(void* to, int value, size_t bytes) {
  void* d = to;
  asm volatile("rep stosb" : "+D"(d), "+c"(bytes) : "a"(value) : "memory");
  return to;
}

void* memcpy(void* to, const void* from, size_t bytes) {
  void* d = to;
  asm volatile("rep movsb" : "+D"(d), "+S"(from), "+c"(bytes) : : "memory");
  return to;
}

}  // extern "C"

// 64-bit signed division, which the walks' exact skips use. compiler-rt's helper is
// 32-bit code, so it is here for 16-bit mode: shift and subtract, with constant shifts
// only (a variable 64-bit shift would call a helper of its own).
namespace {

uint64_t unsigned_quotient(uint64_t n, uint64_t d) {
  uint64_t q = 0, r = 0;
  for (int i = 0; i < 64; ++i) {
    r = (r << 1) | (n >> 63);
    n <<= 1;
    q <<= 1;
    if (r >= d) {
      r -= d;
      q |= 1;
    }
  }
  return q;
}

uint64_t magnitude64(int64_t v) { return v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }

}  // namespace

extern "C" int64_t __divdi3(int64_t a, int64_t b) {
  const uint64_t q = unsigned_quotient(magnitude64(a), magnitude64(b));
  return (a < 0) != (b < 0) ? static_cast<int64_t>(0 - q) : static_cast<int64_t>(q);
}
