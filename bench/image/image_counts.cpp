// planar16_image_counts: what each call costs the driver image on its target. Runs
// call scripts through the runner's executor twice, by the native driver (timed) and
// by the image on Unicorn's x86 (its instructions counted), checks that both print and
// draw the same, and prints for each script its most expensive call, then the most
// expensive calls of all, beside the native time of the same call.
//
//   planar16_image_counts IMAGE SCRIPT... [--bound N] [--contract] [--symbols FILE]
//   planar16_image_counts IMAGE --floors
//
// --floors draws seeded random lines and filled rectangles across the screen on both
// and prints the image's instructions against what a hand-written driver needs: for
// lines, instructions a pixel; for rectangles, the ratio to a floor of one instruction
// a byte written and 20 a row.
//
// --symbols takes the image's code symbols as `llvm-nm -n -C --defined-only` prints
// them for its ELF file, and shows for the most expensive call of each script the
// routines its instructions ran in.
//
// With --bound, the exit status is 1 when a call of a script counted as in contract
// (--contract: all of them; otherwise those named in_contract_* or found among the
// examples) runs more than N instructions, or when a script prints or draws otherwise
// on the image; it is 2 for a bad command line.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "image_floors.hpp"
#include "image_profile.hpp"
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

// Code symbols by address, from llvm-nm's lines "0000abcd T name".
std::vector<Routine> read_symbols(const fs::path& file) {
  std::vector<Routine> symbols;
  std::istringstream lines(file_text(file));
  for (std::string line; std::getline(lines, line);) {
    if (line.size() < 12 || (line[9] != 'T' && line[9] != 't')) continue;
    symbols.push_back({static_cast<uint32_t>(std::stoul(line.substr(0, 8), nullptr, 16)), line.substr(11)});
  }
  std::sort(symbols.begin(), symbols.end(), [](const Routine& a, const Routine& b) { return a.address < b.address; });
  return symbols;
}

// The routines that ran most of `by_offset`'s instructions, most first.
void print_routines(const std::vector<Routine>& symbols, const std::vector<uint64_t>& by_offset, uint64_t total) {
  const std::vector<std::pair<uint64_t, std::string>> most = instructions_by_routine(symbols, by_offset);
  for (size_t i = 0; i < std::min<size_t>(most.size(), 8); ++i) {
    std::printf("%30s %5.1f %%  %s\n", with_commas(most[i].first).c_str(), 100.0 * most[i].first / std::max<uint64_t>(total, 1),
                most[i].second.substr(0, 90).c_str());
  }
}

void print_call(const Counted& c) {
  std::printf("%14s  %9.3f ms  %s %s:%d  %s\n", with_commas(c.call.instructions).c_str(), c.call.seconds * 1000,
              c.in_contract ? " " : "*", c.script.c_str(), c.call.line, c.call.text.substr(0, 60).c_str());
}

int print_floors(const Driven& on_image) {
  const std::optional<FloorCount> lines = count_figures(on_image, "line", false, line_pixels);
  const std::optional<FloorCount> rects = count_figures(on_image, "fill_rect", true, rect_floor);
  if (!lines || !rects) {
    std::printf("random %s: the image prints or draws otherwise than the native driver\n", lines ? "fill_rect" : "line");
    return 1;
  }
  std::printf("random lines:      %6.2f instructions a pixel (%s instructions, %s pixels)\n",
              static_cast<double>(lines->instructions) / static_cast<double>(lines->measure),
              with_commas(lines->instructions).c_str(), with_commas(lines->measure).c_str());
  std::printf("random rectangles: %6.2f times the floor (%s instructions, a floor of %s)\n",
              static_cast<double>(rects->instructions) / static_cast<double>(rects->measure),
              with_commas(rects->instructions).c_str(), with_commas(rects->measure).c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<uint64_t> bound;
  bool all_in_contract = false, floors = false;
  std::optional<fs::path> symbols_file;
  std::vector<std::string> args(argv + 1, argv + argc), scripts;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--bound" && i + 1 < args.size()) {
      bound = std::strtoull(args[++i].c_str(), nullptr, 10);
    } else if (args[i] == "--symbols" && i + 1 < args.size()) {
      symbols_file = args[++i];
    } else if (args[i] == "--floors") {
      floors = true;
    } else if (args[i] == "--contract") {
      all_in_contract = true;
    } else if (args[i].starts_with("-")) {
      scripts.clear();
      break;
    } else {
      scripts.push_back(args[i]);
    }
  }
  if (scripts.empty() || (floors ? scripts.size() != 1 : scripts.size() < 2)) {
    std::fprintf(stderr,
                 "usage: planar16_image_counts IMAGE SCRIPT... [--bound N] [--contract] [--symbols FILE]\n"
                 "       planar16_image_counts IMAGE --floors\n");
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
  if (floors) return print_floors(on_image);

  const std::vector<Routine> symbols = symbols_file ? read_symbols(*symbols_file) : std::vector<Routine>{};
  std::printf("%14s  %12s  %s\n", "instructions", "native", "the most expensive call of each script");
  std::vector<Counted> all;
  bool differ = false;
  for (const fs::path script : scripts) {
    const std::string text = file_text(script);
    const ScriptRun native = run_script(text, kNative);
    std::vector<uint64_t> costliest;
    uint64_t most = 0;
    CallProfile keep_costliest;
    if (!symbols.empty()) {
      keep_costliest = [&](const CallCost& cost, const std::vector<uint64_t>& by_offset) {
        if (cost.instructions < most) return;
        most = cost.instructions;
        costliest = by_offset;
      };
    }
    const ScriptRun on_target = run_script(text, on_image, keep_costliest);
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
    if (!symbols.empty()) print_routines(symbols, costliest, most);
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
