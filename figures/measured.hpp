#pragma once
// The figures measured on the real-mode image: its sizes (from the file and its ELF
// file), its stack's peak and its instructions per call (the scripts of
// examples/, bench/worst_calls/ and tests/fuzz_findings/script/ run on Unicorn), and
// the native image's size; given the capturing image, what it keeps beside the plain one.
#include <filesystem>
#include <optional>

#include "planar16/figures/regions.hpp"

namespace planar16::figures {

struct ImageFiles {
  std::filesystem::path image;  // the file a DOS program loads
  std::filesystem::path elf;    // the link's ELF file, with the symbols
};

Figures measured_figures(const std::filesystem::path& source_dir, const ImageFiles& image,
                         const std::optional<ImageFiles>& capture);

}  // namespace planar16::figures
