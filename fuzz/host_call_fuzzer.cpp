// libFuzzer target: arbitrary bytes as a sequence of host calls (host_calls.hpp) made on
// a freshly loaded driver through the host harness: any slot in any order, before the
// handshake and after leave_graphics, with any parameter words and far addresses.
//
// At exit it prints how many calls were made. With PLANAR16_FUZZ_SLOW_MS=N set, a call
// that takes longer than N ms aborts the run after printing it, so the input is kept as
// a finding: a search for the slowest calls (sanitizer builds run several times slower
// than a release build).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "host_calls.hpp"
#include "planar16/host/host.hpp"

namespace {

uint64_t calls_made = 0;
double slow_call_seconds = 0;  // 0: no limit

void print_calls_made() {
  std::fprintf(stderr, "planar16 host-call fuzzer: %llu calls made\n", static_cast<unsigned long long>(calls_made));
}

class SlowCallCheck final : public planar16::fuzz::CallObserver {
 public:
  void after_call(const planar16::fuzz::DecodedCall& call) override {
    if (call.seconds <= slow_call_seconds) return;
    std::fprintf(stderr, "planar16 host-call fuzzer: op %d took %.1f ms; words:", call.op, call.seconds * 1000);
    for (const uint16_t w : call.words) std::fprintf(stderr, " %04X", w);
    std::fprintf(stderr, "\n");
    std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* limit = std::getenv("PLANAR16_FUZZ_SLOW_MS")) slow_call_seconds = std::atof(limit) / 1000;
  std::atexit(print_calls_made);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  planar16::host::Host host;
  SlowCallCheck check;
  calls_made += planar16::fuzz::run_host_calls(host, {data, size}, slow_call_seconds > 0 ? &check : nullptr);
  return 0;
}
