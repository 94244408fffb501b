#include <csignal>
#include <iostream>
#include <string_view>
#include <vector>

#include "planar16/runner/output_file.hpp"
#include "planar16/runner/runner.hpp"
#if PLANAR16_VIEWER
#include "planar16/viewer/view_command.hpp"
#endif

int main(int argc, char** argv) {
  // A closed pipe or a file-size limit makes the write fail instead of ending the
  // process, so the run still writes its files and reports what failed.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // Standard input read through its own buffer rather than C's: a read that fails (the
  // input closed, or a folder) then fails the stream instead of looking like its end.
  // Standard error stays tied to standard output, so messages keep their place.
  std::ios::sync_with_stdio(false);
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "view") {
#if PLANAR16_VIEWER
    return planar16::viewer::view_command_line(std::span(args).subspan(1), std::cin, std::cout, std::cerr);
#else
    std::cerr << "planar16: this build has no viewer: it needs SDL2 (Debian: libsdl2-dev) when CMake configures it\n";
    return planar16::runner::kExitBadInput;
#endif
  }
  // The viewer leaves the signals to SDL, which makes them a request to quit.
  planar16::runner::remove_temporary_files_on_signals();
  return planar16::runner::run_command_line(args, std::cin, std::cout, std::cerr);
}
