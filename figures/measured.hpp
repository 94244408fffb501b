#pragma once
// The figures measured on the real-mode image: its sizes (from the file and its ELF
// file), its stack's peak and its instructions per call (the scripts of
// examples/, bench/worst_calls/ and tests/fuzz_findings/script/ run on Unicorn), and
// the native image's size.
#include <filesystem>

#include "planar16/figures/regions.hpp"

namespace planar16::figures {

Figures measured_figures(const std::filesystem::path& source_dir, const std::filesystem::path& image_file,
                         const std::filesystem::path& elf_file);

}  // namespace planar16::figures
