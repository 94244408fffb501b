/*
 * Finds marker pairs in Markdown text and puts the named figure between them, or reports where the
 * text differs from it. For each file, update reads the whole text, has with_figures build the
 * text as it should be, and compares the two. with_figures takes byte offsets from figure_regions,
 * which fit only the text that was parsed. A FiguresError ends the work on one file, not the run.
 */
#include "planar16/figures/regions.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace planar16::figures {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kOpen = "<!-- figure ";
constexpr std::string_view kOpenEnd = " -->";
constexpr std::string_view kClose = "<!-- /figure -->";

int line_at(std::string_view text, size_t offset) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
}

[[noreturn]] void fail_at(std::string_view text, size_t offset, const std::string& what) {
  throw FiguresError("line " + std::to_string(line_at(text, offset)) + ": " + what);
}

std::string file_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw FiguresError(path.string() + ": cannot be read");
  return {std::istreambuf_iterator<char>(in), {}};
}

// README.md and every Markdown file under docs/, in the order of their paths.
std::vector<fs::path> markdown_files(const fs::path& source_dir) {
  std::vector<fs::path> files{source_dir / "README.md"};
  for (const auto& entry : fs::recursive_directory_iterator(source_dir / "docs")) {
    if (entry.is_regular_file() && entry.path().extension() == ".md") files.push_back(entry.path());
  }
  // Directory iteration has no set order, so the sort gives the report a stable one; starting at
  // the second entry leaves README.md first.
  std::sort(files.begin() + 1, files.end());
  return files;
}

}  // namespace

std::vector<Region> figure_regions(std::string_view markdown) {
  std::vector<Region> regions;
  size_t at = 0;
  while (true) {
    const size_t open = markdown.find(kOpen, at), close = markdown.find(kClose, at);
    if (open == std::string_view::npos) {
      if (close != std::string_view::npos) fail_at(markdown, close, "a figure's close without its opening marker");
      return regions;
    }
    // An absent close is npos, the largest size_t, so it passes here and is caught below as a
    // figure that is not closed.
    if (close < open) fail_at(markdown, close, "a figure's close without its opening marker");
    const size_t name_begin = open + kOpen.size(), name_end = markdown.find(kOpenEnd, name_begin);
    // The name has to end on the marker's own line; otherwise a marker without its end would run
    // on to the end of some later comment.
    if (name_end == std::string_view::npos ||
        markdown.substr(name_begin, name_end - name_begin).find('\n') != std::string_view::npos) {
      fail_at(markdown, open, "a figure's opening marker without its \" -->\"");
    }
    const size_t text_begin = name_end + kOpenEnd.size();
    const size_t text_end = markdown.find(kClose, text_begin), next_open = markdown.find(kOpen, text_begin);
    if (text_end == std::string_view::npos) fail_at(markdown, open, "a figure that is not closed");
    if (next_open < text_end) fail_at(markdown, next_open, "a figure within a figure");
    // With a one-letter name and a one-character text, an opening marker at offset 2 has its name
    // at 14 and its text from 19 up to 20, and the next search starts at 36.
    regions.push_back({std::string(markdown.substr(name_begin, name_end - name_begin)), line_at(markdown, open),
                       text_begin, text_end});
    at = text_end + kClose.size();
  }
}

std::string with_figures(std::string_view markdown, const Figures& figures) {
  std::string out;
  size_t copied = 0;
  for (const Region& r : figure_regions(markdown)) {
    const auto figure = figures.find(r.name);
    if (figure == figures.end()) {
      throw FiguresError("line " + std::to_string(r.line) + ": no figure is named \"" + r.name + "\"");
    }
    // Copies from the end of the previous region's text through this opening marker, so the
    // previous closing marker comes along unchanged.
    out.append(markdown.substr(copied, r.text_begin - copied));
    out += figure->second;
    copied = r.text_end;
  }
  out.append(markdown.substr(copied));
  return out;
}

int update(const fs::path& source_dir, const Figures& figures, Mode mode, std::ostream& out) {
  int out_of_date = 0, failed = 0;
  size_t regions = 0;
  for (const fs::path& file : markdown_files(source_dir)) {
    const std::string name = fs::relative(file, source_dir).generic_string();
    try {
      const std::string text = file_text(file);
      const std::string current = with_figures(text, figures);
      // A figure text that held a marker would make the second parse throw, so past this line the
      // two lists have the same length and pair up by index.
      const std::vector<Region> found = figure_regions(text), wanted = figure_regions(current);
      regions += found.size();
      if (current == text) continue;
      if (mode == Mode::write) {
        std::ofstream(file, std::ios::binary) << current;
        out << name << ": figures written\n";
        continue;
      }
      for (size_t i = 0; i < found.size(); ++i) {
        const std::string_view was =
            std::string_view(text).substr(found[i].text_begin, found[i].text_end - found[i].text_begin);
        // A longer or shorter figure shifts the regions after it, so the new text is cut with its
        // own offsets.
        const std::string_view is =
            std::string_view(current).substr(wanted[i].text_begin, wanted[i].text_end - wanted[i].text_begin);
        if (was == is) continue;
        out << name << ":" << found[i].line << ": figure " << found[i].name << " is \"" << was << "\", measured \""
            << is << "\"\n";
        ++out_of_date;
      }
    } catch (const FiguresError& e) {
      out << name << ": " << e.what() << '\n';
      ++failed;
    }
  }
  // Write mode leaves out_of_date at 0, so there the result depends on failed files alone.
  if (out_of_date > 0) {
    out << "the docs' figures are not what the build measures: regenerate them with '" << kRegenerate
        << "' in the source folder and commit the docs\n";
  } else if (failed == 0 && mode == Mode::check) {
    out << "all " << regions << " figures of README.md and docs/ are current\n";
  }
  return out_of_date + failed == 0 ? 0 : 1;
}

}  // namespace planar16::figures
