#pragma once
// The figures the docs show that tools measure (sizes, memory peaks, instruction
// counts) live in marked regions of the Markdown files:
//
//   the file is <!-- figure image-file -->61,680 bytes<!-- /figure --> long
//
// A region may lie within a line or span lines (a table). `update` puts each region's
// figure in, or in check mode lists the regions whose text differs from the figure.
#include <filesystem>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace planar16::figures {

// A region that is not closed, is nested, or names no figure; the message says where.
class FiguresError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Region {
  std::string name;
  int line = 0;           // of the opening marker, from 1
  size_t text_begin = 0;  // the region's text: between the two markers
  size_t text_end = 0;
};

// The regions of `markdown`, in order. Throws FiguresError for a marker without its
// close, a close without its marker, or a marker within a region.
std::vector<Region> figure_regions(std::string_view markdown);

// Each figure by name, its text as the docs show it.
using Figures = std::map<std::string, std::string, std::less<>>;

// `markdown` with every region's text replaced by its figure; throws FiguresError for
// a region whose name is not among `figures`.
std::string with_figures(std::string_view markdown, const Figures& figures);

enum class Mode { write, check };

// Every Markdown file of `source_dir` (README.md and docs/) brought up to date, or in
// check mode compared; reports each region out of date to `out`. Returns 0 when the
// docs are (or have been made) current, 1 otherwise.
int update(const std::filesystem::path& source_dir, const Figures& figures, Mode mode, std::ostream& out);

// How to regenerate, as the check's failure message says it.
inline constexpr std::string_view kRegenerate = "cmake --build build --target doc_figures";

}  // namespace planar16::figures
