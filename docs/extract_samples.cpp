// Takes the code samples out of a Markdown guide, so the build can compile them.
//
//   planar16_extract_samples GUIDE OUTDIR NAME...
//
// A sample is a fenced block whose info string names a language and a file:
// "```c c_host.c". Blocks naming the same file are joined in their order. Every block
// in C, C++, CMake, make or nasm must name a file, every file named must be one of
// NAME..., and every NAME must be there: the guide then holds no code the build does
// not see. A file is rewritten only when its text changes.
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::set<std::string> CompiledLanguages = {"c", "cpp", "cmake", "make", "nasm"};

struct Failure {
  std::string message;
};

std::map<std::string, std::string> samples_in(std::istream& guide, const std::string& name) {
  std::map<std::string, std::string> samples;
  std::string line, file;
  bool in_block = false;
  for (int number = 1; std::getline(guide, line); ++number) {
    if (!line.starts_with("```")) {
      if (in_block && !file.empty()) samples[file] += line + '\n';
      continue;
    }
    if (in_block) {
      in_block = false;
      continue;
    }
    in_block = true;
    std::istringstream info(line.substr(3));
    std::string language;
    file.clear();
    info >> language >> file;
    if (CompiledLanguages.count(language) && file.empty()) {
      throw Failure{name + ":" + std::to_string(number) + ": a " + language + " sample names no file"};
    }
  }
  if (in_block) throw Failure{name + ": a code block is not closed"};
  return samples;
}

void write_if_changed(const std::string& path, const std::string& text) {
  std::ifstream old(path, std::ios::binary);
  std::stringstream held;
  held << old.rdbuf();
  if (old && held.str() == text) return;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!(out << text) || !out.flush()) throw Failure{"cannot write " + path};
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: planar16_extract_samples GUIDE OUTDIR NAME...\n";
    return 2;
  }
  try {
    std::ifstream guide(argv[1]);
    if (!guide) throw Failure{std::string("cannot read ") + argv[1]};
    const std::map<std::string, std::string> samples = samples_in(guide, argv[1]);
    const std::set<std::string> expected(argv + 3, argv + argc);
    for (const auto& [file, text] : samples) {
      if (!expected.count(file)) throw Failure{std::string(argv[1]) + ": the sample " + file + " is not compiled"};
    }
    for (const std::string& file : expected) {
      const auto sample = samples.find(file);
      if (sample == samples.end()) throw Failure{std::string(argv[1]) + " has no sample " + file};
      write_if_changed(std::string(argv[2]) + "/" + file, sample->second);
    }
  } catch (const Failure& f) {
    std::cerr << "planar16_extract_samples: " << f.message << '\n';
    return 1;
  }
  return 0;
}
