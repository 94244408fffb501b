// planar16_image_counts: what each call costs the driver image on its target. Runs
// call scripts through the runner's executor twice, by the native driver (timed) and
// by the image on Unicorn's x86 (its instructions counted), checks that both print and
// draw the same, and prints for each script its most expensive call, then the most
// expensive calls of all, beside the native time of the same call.
//
//   planar16_image_counts IMAGE SCRIPT... [--bound N] [--contract]
//
// With --bound, the exit status is 1 when a call of a script counted as in contract
// (--contract: all of them; otherwise those named in_contract_* or found among the
// examples) runs more than N instructions, or when a script prints or draws otherwise
// on the image; it is 2 for a bad command line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "image_support.hpp"

namespace {

using namespace planar16::image_test;

struct Counted {
  std::string script;
  bool in_contract;
  CallCost call;
};

bool named_in_contract(const fs::path& script) {
  return script.filename().string().starts_with("in_contract_") || script.parent_path().filename() == "examples";
}

std::string with_commas(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

void print_call(const Counted& c) {
  std::printf("%14s  %9.3f ms  %s %s:%d  %s\n", with_commas(c.call.instructions).c_str(), c.call.seconds * 1000,
              c.in_contract ? " " : "*", c.script.c_str(), c.call.line, c.call.text.substr(0, 60).c_str());
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<uint64_t> bound;
  bool all_in_contract = false;
  std::vector<std::string> args(argv + 1, argv + argc), scripts;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--bound" && i + 1 < args.size()) {
      bound = std::strtoull(args[++i].c_str(), nullptr, 10);
    } else if (args[i] == "--contract") {
      all_in_contract = true;
    } else if (args[i].starts_with("-")) {
      scripts.clear();
      break;
    } else {
      scripts.push_back(args[i]);
    }
  }
  if (scripts.size() < 2) {
    std::fprintf(stderr, "usage: planar16_image_counts IMAGE SCRIPT... [--bound N] [--contract]\n");
    return 2;
  }
  const fs::path image = scripts.front();
  scripts.erase(scripts.begin());
  Driven on_image;
  try {
    on_image = image_driven(image);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "planar16_image_counts: %s: %s\n", image.c_str(), e.what());
    return 2;
  }

  std::printf("%14s  %12s  %s\n", "instructions", "native", "the most expensive call of each script");
  std::vector<Counted> all;
  bool differ = false;
  for (const fs::path script : scripts) {
    const std::string text = file_text(script);
    const ScriptRun native = run_script(text, kNative);
    const ScriptRun on_target = run_script(text, on_image);
    const bool same = without_resident_size(native.printed) == without_resident_size(on_target.printed) &&
                      differing_words(native, on_target) == 0 && native.calls.size() == on_target.calls.size();
    if (!same) {
      std::printf("%s: the image prints or draws otherwise than the native driver\n", script.c_str());
      differ = true;
      continue;
    }
    const bool in_contract = all_in_contract || named_in_contract(script);
    std::vector<Counted> calls;
    for (size_t i = 0; i < native.calls.size(); ++i) {
      CallCost cost = on_target.calls[i];
      cost.seconds = native.calls[i].seconds;
      calls.push_back({script.filename().string(), in_contract, cost});
    }
    if (calls.empty()) continue;
    print_call(*std::max_element(calls.begin(), calls.end(), [](const Counted& a, const Counted& b) {
      return a.call.instructions < b.call.instructions;
    }));
    all.insert(all.end(), calls.begin(), calls.end());
  }

  std::sort(all.begin(), all.end(), [](const Counted& a, const Counted& b) { return a.call.instructions > b.call.instructions; });
  std::printf("\nthe most expensive calls of all (* out of contract):\n");
  for (size_t i = 0; i < std::min<size_t>(all.size(), 15); ++i) print_call(all[i]);
  uint64_t total = 0;
  for (const Counted& c : all) total += c.call.instructions;
  std::printf("\n%zu calls, %s instructions in all\n", all.size(), with_commas(total).c_str());

  int over = 0;
  if (bound) {
    for (const Counted& c : all) {
      if (!c.in_contract || c.call.instructions <= *bound) continue;
      if (over++ == 0) std::printf("\nin-contract calls over %s instructions:\n", with_commas(*bound).c_str());
      print_call(c);
    }
  }
  return differ || over > 0 ? 1 : 0;
}
