/*
 * Turns a built driver image into the named text figures that the documentation shows. facts_of
 * reads sizes from the image and its ELF file; run_all then runs the repository's scripts on the
 * image in parallel, and run_on_image keeps each script's costliest call, last call and data use.
 * measured_figures picks maxima and tables from those results, adds the floor counts for lines and
 * rectangles, and formats them all as strings. Trouble at any stage, such as a malformed file or a
 * failed script, is thrown as an exception, so no partial set of figures is returned.
 */
#include "measured.hpp"

#include <cxxabi.h>
#include <elf.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "data_use.hpp"
#include "image_floors.hpp"
#include "image_profile.hpp"
#include "image_support.hpp"
#include "planar16/entry/image.hpp"

namespace planar16::figures {

namespace {

using namespace planar16::image_test;

// The image's facts right after its header: code paragraphs, resident paragraphs.
constexpr size_t kFactsOffset = 0x110;

// The format must take exactly one double. Text beyond 31 characters would be cut, not overrun the
// buffer.
std::string printed(const char* format, double value) {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

// 24 KB, 17.9 KB.
std::string kilobytes(uint64_t bytes) {
  // An exact multiple of 1024 gets no decimals: 24576 gives "24 KB", while 18330 / 1024 = 17.90
  // gives "17.9 KB".
  return bytes % 1024 == 0 ? std::to_string(bytes / 1024) + " KB"
                           : printed("%.1f KB", static_cast<double>(bytes) / 1024);
}

std::string millions(uint64_t n) { return printed("%.1f million", static_cast<double>(n) / 1e6); }

// Hexadecimal with the assembler's suffix: 1536 paragraphs give "600h".
std::string paragraphs(unsigned n) {
  char text[16];
  std::snprintf(text, sizeof text, "%Xh", n);
  return text;
}

std::string code(std::string_view text) {
  std::string quoted(1, '`');
  quoted.append(text);
  quoted += '`';
  return quoted;
}

// --- The image's ELF file: its sections' sizes and its code's routines.

struct ElfFacts {
  // Keyed by section name; if two sections share a name, the later one's size stays.
  std::map<std::string, uint32_t> section_bytes;
  std::vector<Routine> routines;  // by address; short names: no namespaces, template arguments or parameters
  std::map<std::string, uint32_t> absolutes;  // the link's own symbols (__capture_paragraphs, ...)
};

// "void planar16::sort<unsigned int>(unsigned int*, ...)" -> "sort",
// "planar16::realmode::PortAdapter::write_run(...) const [clone .merged]" ->
// "PortAdapter::write_run"; a lambda's instructions count as its function's.
std::string short_name(std::string demangled) {
  // Cutting at the lambda first leaves the enclosing function's name, which is what credits the
  // lambda's instructions to it.
  demangled = demangled.substr(0, demangled.find("::{lambda"));
  for (const std::string_view ns : {"(anonymous namespace)::", "planar16::", "realmode::", "handler_parts::"}) {
    // Each prefix is erased wherever it occurs, not only at the front, since return types and
    // parameters carry namespaces too.
    for (size_t at; (at = demangled.find(ns)) != std::string::npos;) demangled.erase(at, ns.size());
  }
  std::string name;
  int angle = 0, paren = 0;
  // Characters are kept only outside both kinds of bracket. Openers are counted before the test
  // and closers after it, so the brackets themselves are dropped too: "void sort<unsigned
  // int>(unsigned int*)" leaves "void sort". Parentheses inside template arguments are not
  // counted, because the angle depth already hides them.
  for (char c : demangled.substr(0, demangled.find(" [clone"))) {
    if (c == '<') ++angle;
    if (c == '(' && angle == 0) ++paren;
    if (angle == 0 && paren == 0) name += c;
    if (c == '>') --angle;
    if (c == ')' && angle == 0) --paren;
  }
  // The qualifier has to go before the cut at the last space, or "void PortAdapter::write_run
  // const" would end up as "const". After it, that cut removes the return type.
  if (name.ends_with(" const")) name.resize(name.size() - 6);
  if (const size_t space = name.rfind(' '); space != std::string::npos) name = name.substr(space + 1);
  return name.empty() ? demangled : name;
}

std::string demangled(const char* symbol) {
  int status = 0;
  // __cxa_demangle returns a malloc'd buffer, hence free as the deleter. A symbol that is no
  // mangled C++ name, such as an assembly label, gives a nonzero status and is kept as it stands.
  std::unique_ptr<char, decltype(&std::free)> text(abi::__cxa_demangle(symbol, nullptr, nullptr, &status), &std::free);
  return status == 0 ? short_name(text.get()) : symbol;
}

template <typename T>
T read_at(const std::vector<uint8_t>& file, size_t offset) {
  // Each structure taken from the file passes this check, so a truncated file ends in an exception
  // instead of a read past the buffer. The memcpy also allows offsets that are not aligned for T.
  if (offset + sizeof(T) > file.size()) throw std::runtime_error("the ELF file is cut short");
  T value;
  std::memcpy(&value, file.data() + offset, sizeof value);
  return value;
}

ElfFacts read_elf(const fs::path& path) {
  const std::vector<uint8_t> file = file_bytes(path);
  const auto header = read_at<Elf32_Ehdr>(file, 0);
  if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS32) {
    throw std::runtime_error(path.string() + " is no 32-bit ELF file");
  }
  std::vector<Elf32_Shdr> sections;
  for (unsigned i = 0; i < header.e_shnum; ++i) {
    // The step is the header's own entry size, not sizeof(Elf32_Shdr), as the ELF format lets
    // entries be larger.
    sections.push_back(read_at<Elf32_Shdr>(file, header.e_shoff + size_t{i} * header.e_shentsize));
  }
  // Reads a zero-terminated name from a string table; a name without a terminator stops at the end
  // of the file.
  const auto string_at = [&](const Elf32_Shdr& table, uint32_t at) {
    std::string s;
    for (size_t i = table.sh_offset + at; i < file.size() && file[i] != 0; ++i) s += static_cast<char>(file[i]);
    return s;
  };
  ElfFacts facts;
  unsigned text_index = 0;
  for (unsigned i = 0; i < sections.size(); ++i) {
    // Section names live in the table that e_shstrndx points to, and at() throws if that index is
    // out of range.
    const std::string name = string_at(sections.at(header.e_shstrndx), sections[i].sh_name);
    facts.section_bytes[name] = sections[i].sh_size;
    if (name == ".text") text_index = i;
  }
  for (const Elf32_Shdr& table : sections) {
    if (table.sh_type != SHT_SYMTAB) continue;
    for (size_t at = 0; at + sizeof(Elf32_Sym) <= table.sh_size; at += sizeof(Elf32_Sym)) {
      const auto symbol = read_at<Elf32_Sym>(file, table.sh_offset + at);
      const unsigned type = ELF32_ST_TYPE(symbol.st_info);
      // Absolute symbols belong to no section, so they are collected before the test that keeps
      // only .text symbols. Their value is the datum itself, not an address.
      if (symbol.st_shndx == SHN_ABS && symbol.st_name != 0) {
        facts.absolutes[string_at(sections.at(table.sh_link), symbol.st_name)] = symbol.st_value;
      }
      if (symbol.st_shndx != text_index || symbol.st_name == 0 || type == STT_SECTION || type == STT_FILE) continue;
      // sh_link of a symbol table is the index of the string table that holds its names.
      facts.routines.push_back(
          {symbol.st_value, demangled(string_at(sections.at(table.sh_link), symbol.st_name).c_str())});
    }
  }
  // Of the names at one address, the last in this order counts.
  std::sort(facts.routines.begin(), facts.routines.end(), [](const Routine& a, const Routine& b) {
    // Ordering equal addresses by name makes the choice among aliases independent of the order in
    // the symbol table.
    return a.address != b.address ? a.address < b.address : a.name < b.name;
  });
  return facts;
}

// The routines that ran most of `by_offset`'s instructions, as "`name` 45 %", most first.
std::string where_they_go(const std::vector<Routine>& routines, const std::vector<uint64_t>& by_offset,
                          uint64_t total) {
  const std::vector<std::pair<uint64_t, std::string>> most = instructions_by_routine(routines, by_offset);
  std::string text;
  for (size_t i = 0; i < std::min<size_t>(most.size(), 3); ++i) {
    // Adding half the total before dividing rounds to the nearest percent: 456 of 1000 gives
    // (45600 + 500) / 1000 = 46. The divisor is at least 1, so a script without calls does not
    // divide by zero. At most three routines are named.
    text += (i > 0 ? ", " : "") + code(most[i].second) + " " +
            std::to_string((100 * most[i].first + total / 2) / std::max<uint64_t>(total, 1)) + " %";
  }
  return text;
}

// --- The scripts run on the image.

struct ScriptFigures {
  fs::path script;
  bool in_contract = false;  // an example or an in-contract worst call
  CallCost costliest;
  CallCost last;      // the call a worst-call script is about
  std::string where;  // the routines of the costliest call
  DataUse use;
  // Empty when the script ran without an error; otherwise the script's path and the message.
  std::string failure;
};

std::string call_text(const CallCost& call) {
  // A call longer than 40 bytes is shown as its command word and an ellipsis, which keeps table
  // rows narrow.
  constexpr size_t kLongest = 40;
  return call.text.size() <= kLongest ? code(call.text) : code(call.text.substr(0, call.text.find(' '))) + " …";
}

std::string stem(const ScriptFigures& s) { return code(s.script.stem().string()); }

// The routines are looked for in the costliest calls of the scripts in contract only:
// the profile slows the out-of-contract bands down.
ScriptFigures run_on_image(const fs::path& script, const Driven& image, const std::vector<Routine>& routines) {
  ScriptFigures f;
  f.script = script;
  f.in_contract =
      script.parent_path().filename() == "examples" || script.filename().string().starts_with("in_contract_");
  uint64_t most = 0;
  std::vector<uint64_t> costliest;
  CallProfile keep_costliest;
  // Out of contract the callback stays empty, so no profile is collected and costliest remains an
  // empty vector.
  if (f.in_contract) {
    keep_costliest = [&](const CallCost& cost, const std::vector<uint64_t>& by_offset) {
      // Only a strictly larger count replaces the profile, so the first of equal calls stays; the
      // empty test lets the first call in even at zero instructions. The search for f.costliest
      // below breaks ties the same way, so that where describes the very call shown beside it.
      if (cost.instructions < most || (cost.instructions == most && !costliest.empty())) return;
      most = cost.instructions;
      costliest = by_offset;
    };
  }
  const ScriptRun run = run_script(file_text(script), image, keep_costliest, [&](host::Host& host) {
    f.use = data_use(host.pc().memory(), host.code_segment());
  });
  // An output line that begins with "line " is taken as the script's error report. The two tests
  // cover the start of the text and the start of any later line.
  if (run.printed.starts_with("line ") || run.printed.find("\nline ") != std::string::npos) {
    f.failure = script.string() + ": " + run.printed.substr(run.printed.rfind("line "));
  }
  for (const CallCost& call : run.calls) {
    if (call.instructions > f.costliest.instructions || f.costliest.text.empty()) f.costliest = call;
  }
  if (!run.calls.empty()) f.last = run.calls.back();
  f.where = where_they_go(routines, costliest, f.costliest.instructions);
  return f;
}

// Every script on its own Unicorn machine, as many side by side as there are processors.
std::vector<ScriptFigures> run_all(const std::vector<fs::path>& scripts, const Driven& image,
                                   const std::vector<Routine>& routines) {
  // Sized up front so that each worker writes its own element without a lock, and the results keep
  // the order of the scripts however the threads finish.
  std::vector<ScriptFigures> results(scripts.size());
  std::atomic<size_t> next = 0;
  std::mutex failed;
  std::exception_ptr error;
  const auto work = [&] {
    // The atomic increment hands each index to exactly one worker, and a worker that finishes
    // early takes the next script at once.
    for (size_t i; (i = next++) < scripts.size();) {
      try {
        results[i] = run_on_image(scripts[i], image, routines);
      } catch (...) {
        // An exception leaving a thread's function would end the process, so it is stored for the
        // calling thread. The remaining scripts still run, and if several fail the last one stored
        // is reported.
        const std::lock_guard lock(failed);
        error = std::current_exception();
      }
    }
  };
  std::vector<std::thread> workers(
      std::max(1u, std::min<unsigned>(std::thread::hardware_concurrency(), scripts.size())));
  for (std::thread& w : workers) w = std::thread(work);
  for (std::thread& w : workers) w.join();
  // Read without the lock, which is fine only because all workers have been joined.
  if (error) std::rethrow_exception(error);
  return results;
}

// A table, its rows ordered by their calls' instructions, the most first.
std::string calls_table(std::string_view head, std::vector<const ScriptFigures*> rows, CallCost ScriptFigures::*call,
                        std::string (*row)(const ScriptFigures&)) {
  // The member pointer selects which call, costliest or last, ranks the rows. Equal counts fall
  // back to the script's path, so that the table does not change between runs.
  std::sort(rows.begin(), rows.end(), [&](const ScriptFigures* a, const ScriptFigures* b) {
    return (a->*call).instructions != (b->*call).instructions ? (a->*call).instructions > (b->*call).instructions
                                                              : a->script < b->script;
  });
  // Markdown needs the blank line before the head to see a table at all.
  std::string table = "\n\n" + std::string(head);
  for (const ScriptFigures* r : rows) table += row(*r);
  return table + "\n";
}

std::string costliest_row(const ScriptFigures& r) {
  return "| " + call_text(r.costliest) + " | " + stem(r) + " | " + with_commas(r.costliest.instructions) + " | " +
         r.where + " |\n";
}

std::string worst_call_row(const ScriptFigures& r) {
  return "| " + stem(r) + " | " + call_text(r.last) + " | " + with_commas(r.last.instructions) + " |\n";
}

// An image's file and what its ELF file says.
struct ImageFacts {
  size_t file_bytes = 0;
  unsigned code_paragraphs = 0, resident_paragraphs = 0;
  ElfFacts elf;
};

ImageFacts facts_of(const ImageFiles& files) {
  const std::vector<uint8_t> image = file_bytes(files.image);
  // The two facts take four bytes from 110h, so a usable image has at least 114h = 276 bytes.
  if (image.size() < kFactsOffset + 4) throw std::runtime_error(files.image.string() + " is no driver image");
  // Little-endian, low byte first: bytes 34h 12h give 1234h.
  const auto word_at = [&](size_t at) { return unsigned{image[at]} | unsigned{image[at + 1]} << 8; };
  return {image.size(), word_at(kFactsOffset), word_at(kFactsOffset + 2), read_elf(files.elf)};
}

// The capturing image beside the plain one: what it keeps resident, and how much more
// (its buffer, its code, and the rest: its data).
void add_capture_figures(Figures& figures, const ImageFacts& plain, const ImageFiles& capture_files) {
  const ImageFacts capture = facts_of(capture_files);
  const auto buffer = capture.elf.absolutes.find("__capture_paragraphs");
  // All these values are unsigned, so a capturing image smaller than the plain one, or one grown
  // by less than its buffer, would make the differences below wrap to huge numbers.
  if (buffer == capture.elf.absolutes.end() ||
      capture.resident_paragraphs < plain.resident_paragraphs + buffer->second ||
      capture.code_paragraphs < plain.code_paragraphs) {
    throw std::runtime_error(capture_files.image.string() + " is no capturing image of " + "the plain one");
  }
  // A paragraph is 16 bytes: 400h paragraphs more come out as 16384 bytes. The data share is what
  // is left of this after the buffer and the code.
  const uint64_t more = uint64_t{capture.resident_paragraphs - plain.resident_paragraphs} * 16;
  const uint64_t buffer_bytes = uint64_t{buffer->second} * 16;
  const uint64_t code_bytes = uint64_t{capture.code_paragraphs - plain.code_paragraphs} * 16;
  figures.insert({
      {"capture-image-resident", paragraphs(capture.resident_paragraphs)},
      {"capture-image-more", paragraphs(capture.resident_paragraphs - plain.resident_paragraphs)},
      {"capture-image-more-bytes", with_commas(more) + " bytes"},
      {"capture-image-buffer", kilobytes(buffer_bytes)},
      {"capture-image-more-code", with_commas(code_bytes) + " bytes"},
      {"capture-image-more-data", with_commas(more - buffer_bytes - code_bytes) + " bytes"},
  });
}

}  // namespace

Figures measured_figures(const fs::path& source_dir, const ImageFiles& image_files,
                         const std::optional<ImageFiles>& capture) {
  const ImageFacts image = facts_of(image_files);
  const ElfFacts& elf = image.elf;

  const Driven driven = image_driven(image_files.image);
  // The out-of-contract worst calls, the longest to run, first.
  std::vector<fs::path> scripts;
  for (const char* folder : {"bench/worst_calls", "tests/fuzz_findings/script", "examples"}) {
    const std::vector<fs::path> in = scripts_in(source_dir / folder);
    scripts.insert(scripts.end(), in.begin(), in.end());
  }
  // Starting the long scripts early keeps the last worker from sitting alone on one at the end.
  // Being stable, the partition leaves the order within both groups as the folders gave it.
  std::stable_partition(scripts.begin(), scripts.end(),
                        [](const fs::path& p) { return !p.filename().string().starts_with("in_contract_"); });
  const std::vector<ScriptFigures> runs = run_all(scripts, driven, elf.routines);
  // Checked before any figure is formed, since a script that stopped early would give counts that
  // are too low.
  for (const ScriptFigures& r : runs) {
    if (!r.failure.empty()) throw std::runtime_error(r.failure);
  }

  // Finds the run with the largest value of used; among equals the comparison makes the smallest
  // path win. The lambda returns a copy, which the reference bound to it below keeps alive.
  const auto most = [&](auto used) {
    return *std::max_element(runs.begin(), runs.end(), [&](const ScriptFigures& a, const ScriptFigures& b) {
      return used(a) < used(b) || (used(a) == used(b) && a.script > b.script);
    });
  };
  const ScriptFigures& stack = most([](const ScriptFigures& s) { return s.use.stack_used; });
  // These point into runs, which must outlive them and is not changed any more. An in-contract
  // worst call stands in two of the lists.
  std::vector<const ScriptFigures*> in_contract, worst_calls, out_of_contract;
  for (const ScriptFigures& r : runs) {
    const bool worst = r.script.parent_path().filename() == "worst_calls";
    if (r.in_contract) in_contract.push_back(&r);
    if (worst) worst_calls.push_back(&r);
    if (worst && !r.in_contract) out_of_contract.push_back(&r);
  }
  // Without this, the maximum taken below would dereference the end of an empty range.
  if (out_of_contract.empty()) throw std::runtime_error("bench/worst_calls holds no out-of-contract script");
  std::sort(in_contract.begin(), in_contract.end(), [](const ScriptFigures* a, const ScriptFigures* b) {
    return a->costliest.instructions > b->costliest.instructions;
  });
  // Only the eight costliest in-contract scripts reach the table, and fewer if there are fewer.
  in_contract.resize(std::min<size_t>(in_contract.size(), 8));
  // Compares the last calls, not the costliest ones, because a worst-call script sets up its state
  // first and ends with the call it is about. The double dereference goes from iterator to pointer
  // to run.
  const ScriptFigures& costliest_out = **std::max_element(
      out_of_contract.begin(), out_of_contract.end(),
      [](const ScriptFigures* a, const ScriptFigures* b) { return a->last.instructions < b->last.instructions; });

  // Data is what stays resident beyond the code. Constant data is what the file holds beyond the
  // code: a file of 20000 bytes with 400h code paragraphs has 20000 − 16384 = 3616 bytes, shown as
  // "3.5 KB". An image without a .bss section counts as 0 there.
  Figures figures{
      {"image-file", with_commas(image.file_bytes) + " bytes"},
      {"image-code", paragraphs(image.code_paragraphs)},
      {"image-data", paragraphs(image.resident_paragraphs - image.code_paragraphs)},
      {"image-resident", paragraphs(image.resident_paragraphs)},
      {"image-resident-kb", kilobytes(uint64_t{image.resident_paragraphs} * 16)},
      {"image-resident-paragraphs", std::to_string(image.resident_paragraphs)},
      {"image-constant-data", kilobytes(image.file_bytes - uint64_t{image.code_paragraphs} * 16)},
      {"image-bss", kilobytes(elf.section_bytes.count(".bss") ? elf.section_bytes.at(".bss") : 0)},
      {"image-stack", kilobytes(stack.use.stack_bytes)},
      {"image-stack-peak", kilobytes(stack.use.stack_used)},
      {"image-stack-peak-script", stem(stack)},
      {"image-costliest-calls", calls_table("| call | script | instructions | where they go |\n|---|---|--:|---|\n",
                                            in_contract, &ScriptFigures::costliest, costliest_row)},
      {"image-worst-calls", calls_table("| script | the worst call (its last) | instructions |\n|---|---|--:|\n",
                                        worst_calls, &ScriptFigures::last, worst_call_row)},
      {"image-out-of-contract-most",
       millions(costliest_out.last.instructions) + " instructions (" + stem(costliest_out) + ")"},
      {"native-image", with_commas(driver_image().bytes.size()) + " bytes"},
      {"native-image-paragraphs", paragraphs(driver_image().load_paragraphs)},
  };
  // An empty result means the image's drawing differed from the native driver's, and then a cost
  // per pixel would be meaningless. Otherwise the figure is instructions over the measure: 52000
  // over 10000 prints as "5.2" for lines and "5.20" for rectangles.
  const std::optional<FloorCount> lines = count_figures(driven, "line", false, line_pixels);
  const std::optional<FloorCount> rectangles = count_figures(driven, "fill_rect", true, rect_floor);
  if (!lines || !rectangles)
    throw std::runtime_error("the image draws random lines or rectangles otherwise than the native driver");
  figures.insert({{"image-line-pixel",
                   printed("%.1f", static_cast<double>(lines->instructions) / static_cast<double>(lines->measure))},
                  {"image-rectangle-floor", printed("%.2f", static_cast<double>(rectangles->instructions) /
                                                                static_cast<double>(rectangles->measure))}});
  if (capture) add_capture_figures(figures, image, *capture);
  return figures;
}

}  // namespace planar16::figures
