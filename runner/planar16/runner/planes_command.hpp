#pragma once
// `planar16 planes FILE --png OUT`: the screen a planes file shows (what `planar16 run
// --planes` writes, or PLAY.COM's PLANES.BIN) as the PNG `planar16 run --png` writes of
// that screen.
//
// Exit status: 0 when the PNG was written; 2 for a bad command line, a planes file that
// cannot be read or is not 4 × 131072 bytes, or an output path that cannot be written
// or that names the planes file (nothing is written); 3 when the PNG could not be
// written (the earlier file is kept).
#include <ostream>
#include <span>
#include <string_view>

#include "planar16/runner/output_file.hpp"

namespace planar16::runner {

extern const std::string_view kPlanesUsage;

// The arguments after `planes`; the PNG goes through `files` (none: disk_files()).
int planes_command_line(std::span<const std::string_view> args, std::ostream& out, std::ostream& err,
                        FileWriter* files = nullptr);

}  // namespace planar16::runner
