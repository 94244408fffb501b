// The heap is first fit over [__heap_start, __heap_end): each block starts with a
// 4-byte header holding its size in bytes (header included, a multiple of 4) with bit 0
// set while it is in use; a header of 0 ends the chain. Runs of free blocks merge as an
// allocation walks over them, so a vector that grows in a loop reuses what it gave up.
#include <new>

#include "planar16/realmode/runtime.hpp"

extern "C" {
extern char __heap_start[], __heap_end[];
extern uint16_t rm_heap_peak;  // the most of the heap in use at once, in bytes from its start
}

namespace planar16::realmode {
namespace {

constexpr uint32_t kInUse = 1;
constexpr uint32_t kHeaderBytes = 4;

uint32_t& header_at(char* p) { return *reinterpret_cast<uint32_t*>(p); }

char* heap_begin() { return __heap_start; }
char* heap_limit() { return __heap_end - kHeaderBytes; }  // room for the end header

void* allocate(std::size_t bytes) {
  if (bytes > 0xFFF0) stop(Stop::heap_exhausted);
  const uint32_t need = (static_cast<uint32_t>(bytes) + kHeaderBytes + 3) & ~uint32_t{3};
  char* p = heap_begin();
  while (uint32_t h = header_at(p)) {
    if ((h & kInUse) == 0) {
      char* next = p + h;
      while (header_at(next) != 0 && (header_at(next) & kInUse) == 0) next += header_at(next);
      h = static_cast<uint32_t>(next - p);
      if (header_at(next) == 0) {
        header_at(p) = 0;  // the free run reaches the end: it is the end
        break;
      }
      header_at(p) = h;
      if (h >= need) {
        if (h - need >= 2 * kHeaderBytes) {
          header_at(p + need) = h - need;
          h = need;
        }
        header_at(p) = h | kInUse;
        return p + kHeaderBytes;
      }
    }
    p += h & ~kInUse;
  }
  if (p + need > heap_limit()) stop(Stop::heap_exhausted);
  header_at(p) = need | kInUse;
  header_at(p + need) = 0;
  const auto extent = static_cast<uint16_t>(p + need + kHeaderBytes - heap_begin());
  if (extent > rm_heap_peak) rm_heap_peak = extent;
  return p + kHeaderBytes;
}

void release(void* payload) {
  if (payload == nullptr) return;
  header_at(static_cast<char*>(payload) - kHeaderBytes) &= ~kInUse;
}

}  // namespace

void reset_heap() { header_at(heap_begin()) = 0; }

void stop(Stop why) {
  asm volatile("1:\n\tud2\n\tjmp 1b" : : "a"(static_cast<uint16_t>(why)));
  __builtin_unreachable();
}

}  // namespace planar16::realmode

using planar16::realmode::Stop;

void* operator new(std::size_t bytes) { return planar16::realmode::allocate(bytes); }
void* operator new[](std::size_t bytes) { return planar16::realmode::allocate(bytes); }
void operator delete(void* p) noexcept { planar16::realmode::release(p); }
void operator delete[](void* p) noexcept { planar16::realmode::release(p); }
void operator delete(void* p, std::size_t) noexcept { planar16::realmode::release(p); }
void operator delete[](void* p, std::size_t) noexcept { planar16::realmode::release(p); }

// The library's hooks for what would throw.
namespace std {
[[noreturn]] void __throw_bad_alloc() { planar16::realmode::stop(Stop::bad_allocation); }
[[noreturn]] void __throw_bad_array_new_length() { planar16::realmode::stop(Stop::bad_allocation); }
[[noreturn]] void __throw_length_error(const char*) { planar16::realmode::stop(Stop::length_error); }
}  // namespace std

// The compiler's calls for block moves and compares, as string instructions
// (DS = ES = the data segment, so DI and SI are the pointers' offsets).
extern "C" {

void* memset(void* to, int value, std::size_t bytes) {
  void* d = to;
  asm volatile("rep stosb" : "+D"(d), "+c"(bytes) : "a"(value) : "memory");
  return to;
}

void* memcpy(void* to, const void* from, std::size_t bytes) {
  void* d = to;
  asm volatile("rep movsb" : "+D"(d), "+S"(from), "+c"(bytes) : : "memory");
  return to;
}

void* memmove(void* to, const void* from, std::size_t bytes) {
  if (to <= from || static_cast<const char*>(from) + bytes <= to) return memcpy(to, from, bytes);
  void* d = static_cast<char*>(to) + bytes - 1;
  const void* s = static_cast<const char*>(from) + bytes - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(bytes) : : "memory");
  return to;
}

int memcmp(const void* a, const void* b, std::size_t bytes) {
  const auto* p = static_cast<const unsigned char*>(a);
  const auto* q = static_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i < bytes; ++i) {
    if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
  }
  return 0;
}

int abs(int v) { return v < 0 ? -v : v; }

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
