// libFuzzer target: arbitrary bytes as a sequence of host calls (host_calls.hpp) made on
// a freshly loaded driver through the host harness: any slot in any order, before the
// handshake and after leave_graphics, with any parameter words and far addresses.
//
// At exit it prints how many calls were made. With PLANAR16_FUZZ_SLOW_MS=N set, a call
// that takes longer than N ms aborts the run after printing it, so the input is kept as
// a finding: a search for the slowest calls (sanitizer builds run several times slower
// than a release build). With PLANAR16_FUZZ_IMAGE=FILE and
// PLANAR16_FUZZ_SLOW_INSTRUCTIONS=N set (in a build with Unicorn), the calls go to that
// driver image on Unicorn's x86, and a call that runs more than N of its instructions
// is kept the same way: the search for the image's costliest calls.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "host_calls.hpp"
#include "planar16/host/host.hpp"
#ifdef PLANAR16_FUZZ_UNICORN
#include "planar16/unicorn/image_cpu.hpp"
#endif

namespace {

uint64_t calls_made = 0;
double slow_call_seconds = 0;  // 0: no limit
uint64_t slow_call_instructions = 0;  // 0: no limit (and the native driver)
std::shared_ptr<const planar16::DriverImage> image;  // with slow_call_instructions

void print_calls_made() {
  std::fprintf(stderr, "planar16 host-call fuzzer: %llu calls made\n", static_cast<unsigned long long>(calls_made));
}

void print_call(const planar16::fuzz::DecodedCall& call, const char* took) {
  std::fprintf(stderr, "planar16 host-call fuzzer: op %d took %s; words:", call.op, took);
  for (const uint16_t w : call.words) std::fprintf(stderr, " %04X", w);
  std::fprintf(stderr, "\n");
}

class SlowCallCheck final : public planar16::fuzz::CallObserver {
 public:
  // total(): the instructions the image has run so far, when it runs on Unicorn.
  explicit SlowCallCheck(std::function<uint64_t()> total = {})
      : total_(std::move(total)), before_(total_ ? total_() : 0) {}

  void after_call(const planar16::fuzz::DecodedCall& call) override {
    char took[64];
    if (slow_call_seconds > 0 && call.seconds > slow_call_seconds) {
      std::snprintf(took, sizeof took, "%.1f ms", call.seconds * 1000);
      print_call(call, took);
      std::abort();
    }
    if (!total_) return;
    const uint64_t now = total_(), instructions = now - before_;
    before_ = now;
    if (instructions <= slow_call_instructions) return;
    std::snprintf(took, sizeof took, "%llu instructions", static_cast<unsigned long long>(instructions));
    print_call(call, took);
    std::abort();
  }

 private:
  std::function<uint64_t()> total_;
  uint64_t before_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* limit = std::getenv("PLANAR16_FUZZ_SLOW_MS")) slow_call_seconds = std::atof(limit) / 1000;
  const char* file = std::getenv("PLANAR16_FUZZ_IMAGE");
  const char* most = std::getenv("PLANAR16_FUZZ_SLOW_INSTRUCTIONS");
  if (file != nullptr && most != nullptr) {
#ifdef PLANAR16_FUZZ_UNICORN
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    image = std::make_shared<const planar16::DriverImage>(planar16::host::image_from_file(bytes));
    slow_call_instructions = std::strtoull(most, nullptr, 10);
#else
    std::fprintf(stderr, "planar16 host-call fuzzer: this build has no Unicorn to run %s\n", file);
    std::exit(2);
#endif
  }
  std::atexit(print_calls_made);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  planar16::host::HostOptions options;
  std::function<uint64_t()> total;
#ifdef PLANAR16_FUZZ_UNICORN
  planar16::unicorn::ImageCpu* cpu = nullptr;
  if (image) {
    options.image = image;
    options.processor = [&cpu](planar16::pc::EmulatedPc& pc, planar16::pc::FarCallCpu::GateHandler gates) {
      auto made = std::make_unique<planar16::unicorn::ImageCpu>(pc, std::move(gates));
      cpu = made.get();
      return made;
    };
    total = [&cpu] { return cpu->total_instructions(); };
  }
#endif
  planar16::host::Host host(std::move(options));
  const bool watched = slow_call_seconds > 0 || slow_call_instructions > 0;
  SlowCallCheck check(watched ? total : std::function<uint64_t()>{});
  calls_made += planar16::fuzz::run_host_calls(host, {data, size}, watched ? &check : nullptr);
  return 0;
}
