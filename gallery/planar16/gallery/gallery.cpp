/*
 * Runs the example scripts and the guide's scripts through the runner, then brings the pictures,
 * the guide's output blocks and the gallery's index page in line with the results, or in check
 * mode reports what differs. Updater::run sets the order: collect lists the jobs and the pictures
 * they should have, run_job renders them and keeps what the guide's scripts printed, and the
 * guide, the index and leftover pictures follow. The later steps depend on what the earlier ones
 * stored in Updater's fields. Report counts differences and failures, which become the exit
 * status.
 */
#include "planar16/gallery/gallery.hpp"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "planar16/runner/png_image.hpp"
#include "planar16/runner/runner.hpp"
#include "planar16/runner/screen_files.hpp"

namespace planar16::gallery {
namespace fs = std::filesystem;

namespace {

// A prefix of the two fences below: guide_scripts finds the start of a block by this prefix, while
// a closing fence has to equal it.
constexpr std::string_view kFence = "```";
constexpr std::string_view kCallsFence = "```calls";
constexpr std::string_view kOutputFence = "```output";

const fs::path kExamplesDir = "examples";
const fs::path kGuide = "docs/call-scripts.md";
const fs::path kGalleryDir = "docs/gallery";
const fs::path kGuidePicturesDir = "docs/call-scripts";
// Built from kGalleryDir, so it has to stay below it: constants in one source file are initialized
// in the order they are defined.
const fs::path kIndex = kGalleryDir / "README.md";

// A newline ends a line rather than separating two: "a\n" and "a" both give one line, "a\n\n"
// gives "a" and an empty line, and empty text gives none.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = std::min(text.find('\n', start), text.size());
    lines.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Dropping a trailing carriage return lets the fences of a guide with CR LF lines match too.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The name becomes a file name under docs/call-scripts; with no slash or dot allowed, it cannot
// lead to another folder.
bool is_picture_name(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// The lines after the opening fence at `open` up to the closing one; `next` is left on
// the line after the closing fence.
std::string fenced_text(const std::vector<std::string>& lines, size_t open, size_t& next) {
  std::string text;
  for (next = open + 1; next < lines.size(); ++next) {
    // Only a bare fence closes the block, indented or not; a fence followed by a word counts as
    // text.
    if (trim(lines[next]) == kFence) {
      ++next;
      return text;
    }
    text += lines[next];
    text += '\n';
  }
  throw GalleryError("line " + std::to_string(open + 1) + ": the block opened here is not closed with ```");
}

std::string read_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw GalleryError("cannot read " + path.string());
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Written beside the target and renamed into place, so a failed write leaves the old file.
void write_file(const fs::path& path, std::string_view bytes) {
  const fs::path temporary = path.string() + ".new";
  {
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing brings out a write error before the rename; a failed open shows here too, as the
    // stream stays in its failed state. The inner scope then closes the file before it is renamed.
    if (!file.flush()) throw GalleryError("cannot write " + path.string());
  }
  fs::rename(temporary, path);
}

// The driver's notice line ends in CR LF; the guide and this tool work in LF lines.
std::string without_carriage_returns(std::string text) {
  std::erase(text, '\r');
  return text;
}

// The pixels decide whether a committed picture is out of date; the png bytes are what is written
// in its place.
struct Rendering {
  int status = 0;
  std::string out;
  std::string err;
  std::string png;  // the runner's PNG file, as it wrote it
  std::vector<uint8_t> pixels;
};

Rendering render(const std::string& script, const std::string& name, const fs::path& png_path) {
  runner::RunOptions options;
  options.script_name = name;
  options.png_path = png_path.string();
  std::istringstream in(script);
  std::ostringstream out, err;
  Rendering r;
  r.status = runner::run_script(in, options, out, err);
  r.out = without_carriage_returns(out.str());
  r.err = err.str();
  const runner::PngImage image = runner::read_png(png_path.string());
  // A missing or unreadable PNG throws and so ends the whole update, while a nonzero status is
  // returned for run_job to report.
  if (image.pixels.empty()) throw GalleryError(name + ": the runner wrote no readable PNG");
  r.pixels = image.pixels;
  r.png = read_file(png_path);
  return r;
}

// Why the committed picture is not the rendered one; empty when it is.
std::string picture_difference(const fs::path& committed, const std::vector<uint8_t>& pixels) {
  // Compares decoded pictures, not file bytes, so a PNG that is merely compressed differently
  // still counts as current.
  if (!fs::exists(committed)) return "missing";
  const runner::PngImage image = runner::read_png(committed.string());
  if (image.width != runner::kScreenWidth || image.height != runner::kScreenHeight || image.pixels.empty()) {
    return "not a 1024 x 768 indexed PNG";
  }
  // The sizes are compared first because std::equal reads as many entries from the second palette
  // as the first one has.
  const bool same_palette =
      image.palette.size() == runner::DefaultPalette.size() &&
      std::equal(image.palette.begin(), image.palette.end(), runner::DefaultPalette.begin(),
                 [](const runner::Rgb& a, const runner::Rgb& b) {
                   return a.red == b.red && a.green == b.green && a.blue == b.blue;
                 });
  if (!same_palette) return "its palette is not the runner's";
  size_t differ = 0, first = 0;
  for (size_t i = 0; i < pixels.size(); ++i) {
    if (image.pixels[i] == pixels[i]) continue;
    // True for the first difference only, since the count goes up after the test.
    if (differ++ == 0) first = i;
  }
  if (differ == 0) return {};
  // Pixels are stored row by row: with a width of 1024, index 2053 is reported as (5, 2).
  return std::to_string(differ) + " pixels differ, the first at (" + std::to_string(first % runner::kScreenWidth) +
         ", " + std::to_string(first / runner::kScreenWidth) + ")";
}

// One picture or one guide script to run.
struct Job {
  std::string source;              // "examples/hello.calls", "docs/call-scripts.md:12"
  std::string script;
  std::optional<fs::path> picture; // relative to the source folder
  int guide_line = 0;              // the guide script's opening fence; 0 for an example
};

// The first lines of an example that are comments, as markdown lines ("#" alone is a
// paragraph break).
std::string opening_comment(std::string_view script) {
  std::string text;
  for (const std::string& line : split_lines(script)) {
    const std::string_view l = trim(line);
    // A blank line ends the comment as well; a paragraph break needs a line with "#".
    if (!l.starts_with('#')) break;
    std::string_view words = l.substr(1);
    // One space goes, so deeper indentation reaches the Markdown as it was written.
    if (words.starts_with(' ')) words.remove_prefix(1);
    text += words;
    text += '\n';
  }
  return text;
}

std::vector<fs::path> example_scripts(const fs::path& source_dir) {
  std::vector<fs::path> scripts;
  for (const fs::directory_entry& e : fs::directory_iterator(source_dir / kExamplesDir)) {
    if (e.is_regular_file() && e.path().extension() == ".calls") scripts.push_back(e.path());
  }
  // Directory order is unspecified; without the sort the index page could differ between machines
  // and fail the check.
  std::sort(scripts.begin(), scripts.end());
  return scripts;
}

// The guide with each output block's lines replaced by what its script printed (by the
// line of its opening fence; a script that stopped keeps its block).
std::string guide_with_outputs(std::string_view markdown, const std::vector<GuideScript>& scripts,
                               const std::map<int, std::string>& printed) {
  std::vector<std::string> lines = split_lines(markdown);
  // From the last block up, so the line numbers of the earlier ones stay valid.
  for (auto s = scripts.rbegin(); s != scripts.rend(); ++s) {
    if (!s->output || !printed.contains(s->line)) continue;
    // first_line counts from 1 and the vector from 0: a block whose first line is 11 and that has
    // 2 lines loses the entries 10 and 11.
    const auto first = lines.begin() + (s->output->first_line - 1);
    lines.erase(first, first + s->output->line_count);
    const std::vector<std::string> now = split_lines(printed.at(s->line));
    // The erase invalidated the iterator above, so the position is worked out again.
    lines.insert(lines.begin() + (s->output->first_line - 1), now.begin(), now.end());
  }
  std::string text;
  // Each line gets its newline back, so the result ends in one whether or not the markdown did.
  for (const std::string& l : lines) text += l + '\n';
  return text;
}

// What `update` found, and how it reports it.
class Report {
 public:
  Report(Mode mode, std::ostream& out) : mode_(mode), out_(out) {}

  void done(const std::string& what) { out_ << what << '\n'; }
  // Called in check mode only; write mode reports its changes through done, which leaves the
  // status at 0.
  void out_of_date(const std::string& what) {
    out_ << what << '\n';
    ++out_of_date_;
  }
  void failed(const std::string& what) {
    out_ << what << '\n';
    ++failed_;
  }

  int finish(size_t pictures) {
    if (mode_ == Mode::check && out_of_date_ > 0) {
      out_ << "docs/ is not what the build renders: regenerate it with '" << kRegenerate
           << "' in the source folder and commit docs/\n";
    }
    if (out_of_date_ + failed_ == 0 && mode_ == Mode::check) {
      out_ << "docs/: all " << pictures << " pictures, the gallery index and the guide's output blocks are current\n";
    }
    return out_of_date_ + failed_ == 0 ? 0 : 1;
  }

 private:
  Mode mode_;
  std::ostream& out_;
  int out_of_date_ = 0;
  int failed_ = 0;
};

// Restores the working folder: scripts run in a scratch folder, so that a `.png`
// directive in one writes nothing into the tree.
class InFolder {
 public:
  // The working folder belongs to the whole process, so the old one is saved before the change and
  // paths needed meanwhile have to be absolute.
  explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
  ~InFolder() { fs::current_path(previous_); }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;

 private:
  fs::path previous_;
};

// Holds the state of one run: collect appends to the job and example lists and nothing clears
// them, so an object is good for a single call of run.
class Updater {
 public:
  // The path is made absolute here, before run changes the working folder; a relative one would
  // afterwards point into the scratch folder.
  Updater(const fs::path& source_dir, Mode mode, std::ostream& out)
      : source_dir_(fs::absolute(source_dir)), mode_(mode), report_(mode, out) {}

  int run() {
    // The process id keeps two runs at the same time from sharing a scratch folder.
    const fs::path scratch = fs::temp_directory_path() / ("planar16-gallery-" + std::to_string(::getpid()));
    fs::create_directories(scratch);
    try {
      // Its scope is the try block, so the old working folder is back before the scratch folder is
      // deleted, after an exception too.
      InFolder in_scratch(scratch);
      collect();
      // The jobs share one PNG path; render reads the file into memory before the next job
      // overwrites it.
      for (const Job& job : jobs_) run_job(job, scratch / "screen.png");
      update_guide();
      update_index();
      remove_stale(kGalleryDir);
      remove_stale(kGuidePicturesDir);
    } catch (...) {
      fs::remove_all(scratch);
      throw;
    }
    fs::remove_all(scratch);
    return report_.finish(rendered_.size());
  }

 private:
  void collect() {
    for (const fs::path& path : example_scripts(source_dir_)) {
      const std::string name = path.stem().string();
      const std::string script = read_file(path);
      examples_.push_back({name, opening_comment(script)});
      // The 0 marks an example, so run_job does not keep what it prints.
      jobs_.push_back({(kExamplesDir / path.filename()).string(), script, kGalleryDir / (name + ".png"), 0});
    }
    guide_ = read_file(source_dir_ / kGuide);
    try {
      guide_scripts_ = guide_scripts(guide_);
    } catch (const GalleryError& e) {
      // The parser's message gives a line but no file, so the guide's path is put in front.
      throw GalleryError(kGuide.string() + ": " + e.what());
    }
    for (const GuideScript& s : guide_scripts_) {
      Job job{kGuide.string() + ":" + std::to_string(s.line), s.text, std::nullopt, s.line};
      // A script without a name still runs, for its output block and to show that it does not
      // stop.
      if (!s.name.empty()) job.picture = kGuidePicturesDir / (s.name + ".png");
      jobs_.push_back(job);
    }
    // Filled from the jobs before any of them runs, so a script that stops does not make its
    // committed picture look stale.
    for (const Job& job : jobs_) {
      if (job.picture) rendered_.insert(*job.picture);
    }
  }

  void run_job(const Job& job, const fs::path& png) {
    const Rendering r = render(job.script, job.source, png);
    // A script that stops is counted as failed and the run goes on; its picture and its output
    // block stay as they are.
    if (r.status != 0) {
      report_.failed(job.source + ": the script stops (status " + std::to_string(r.status) + "): " + r.err);
      return;
    }
    if (job.guide_line != 0) printed_[job.guide_line] = r.out;
    if (job.picture) update_picture(*job.picture, r, job.source);
  }

  void update_picture(const fs::path& picture, const Rendering& r, const std::string& source) {
    const fs::path committed = source_dir_ / picture;
    const std::string difference = picture_difference(committed, r.pixels);
    if (difference.empty()) return;
    if (mode_ == Mode::check) {
      report_.out_of_date(picture.string() + ": not what " + source + " renders (" + difference + ")");
      return;
    }
    fs::create_directories(committed.parent_path());
    // Writes the runner's own file byte for byte rather than encoding the pixels again.
    write_file(committed, r.png);
    report_.done("wrote " + picture.string());
  }

  void update_guide() {
    const std::string current = guide_with_outputs(guide_, guide_scripts_, printed_);
    if (current == guide_) return;
    for (const GuideScript& s : guide_scripts_) {
      // Passes over scripts without an output block, scripts that stopped, and blocks that already
      // match, so check mode names just the blocks that differ.
      if (!s.output || !printed_.contains(s.line) || printed_.at(s.line) == s.output->text) continue;
      if (mode_ == Mode::check) {
        report_.out_of_date(kGuide.string() + ":" + std::to_string(s.output->first_line) +
                            ": the output block is not what the script above it prints");
      }
    }
    if (mode_ == Mode::write) {
      write_file(source_dir_ / kGuide, current);
      report_.done("wrote the output blocks of " + kGuide.string());
    }
  }

  void update_index() {
    // Built from the list made in collect, so an example whose script stopped is still listed.
    const std::string index = gallery_index(examples_);
    const fs::path path = source_dir_ / kIndex;
    if (fs::exists(path) && read_file(path) == index) return;
    if (mode_ == Mode::check) {
      report_.out_of_date(kIndex.string() + ": not the index of examples/");
      return;
    }
    fs::create_directories(path.parent_path());
    write_file(path, index);
    report_.done("wrote " + kIndex.string());
  }

  // Pictures of scripts that no longer exist.
  void remove_stale(const fs::path& folder) {
    if (!fs::is_directory(source_dir_ / folder)) return;
    std::vector<fs::path> stale;
    for (const fs::directory_entry& e : fs::directory_iterator(source_dir_ / folder)) {
      // Put together as folder and file name, like the entries of rendered_; the full path from
      // the iterator would never be found in that set.
      const fs::path relative = folder / e.path().filename();
      if (e.path().extension() == ".png" && !rendered_.contains(relative)) stale.push_back(relative);
    }
    // The names are gathered before anything is removed, so the folder does not change while it is
    // being read, and sorting keeps the report's order stable.
    std::sort(stale.begin(), stale.end());
    for (const fs::path& p : stale) {
      if (mode_ == Mode::check) {
        report_.out_of_date(p.string() + ": no script renders it");
      } else {
        fs::remove(source_dir_ / p);
        report_.done("removed " + p.string());
      }
    }
  }

  fs::path source_dir_;
  Mode mode_;
  Report report_;
  std::vector<Job> jobs_;
  std::vector<Example> examples_;
  // The guide as collect read it; update_guide compares against this text, and the scripts' line
  // numbers refer to it.
  std::string guide_;
  std::vector<GuideScript> guide_scripts_;
  std::map<int, std::string> printed_;  // by the line of the script's opening fence
  // Relative to the source folder: the pictures that the current scripts should have, whether or
  // not this run wrote them.
  std::set<fs::path> rendered_;
};

}  // namespace

std::vector<GuideScript> guide_scripts(std::string_view markdown) {
  const std::vector<std::string> lines = split_lines(markdown);
  std::vector<GuideScript> scripts;
  std::set<std::string> names;
  size_t i = 0;
  while (i < lines.size()) {
    const std::string_view line = trim(lines[i]);
    if (!line.starts_with(kFence)) {
      ++i;
      continue;
    }
    const size_t open = i;
    // Moves i past the closing fence. Blocks in other languages are read whole as well, so a calls
    // fence shown inside one does not start a script.
    const std::string text = fenced_text(lines, open, i);
    if (!line.starts_with(kCallsFence)) continue;  // another language's block
    const std::string_view info = trim(line.substr(kCallsFence.size()));
    if (!info.empty() && !is_picture_name(info)) {
      throw GalleryError("line " + std::to_string(open + 1) + ": '" + std::string(info) +
                         "' is not a picture name (a-z, 0-9, - and _)");
    }
    // Two scripts with one name would write to the same picture file, and the later would replace
    // the earlier.
    if (!info.empty() && !names.insert(std::string(info)).second) {
      throw GalleryError("line " + std::to_string(open + 1) + ": the picture '" + std::string(info) +
                         "' is drawn twice");
    }
    GuideScript script{static_cast<int>(open + 1), std::string(info), text, std::nullopt};
    // A separate index, so that i stays right after the script when no output block follows the
    // blank lines.
    size_t next = i;
    while (next < lines.size() && trim(lines[next]).empty()) ++next;
    if (next < lines.size() && trim(lines[next]) == kOutputFence) {
      const size_t output_open = next;
      // This moves i past the output block, so the loop does not meet it again as a block of its
      // own.
      const std::string printed = fenced_text(lines, output_open, i);
      // With the output fence at index 9 and two lines in the block, the closing fence is at index
      // 12 and i is 13: first_line is 11, counted from 1, and line_count is 13 - 9 - 2 = 2. An
      // empty block gives 0.
      script.output = GuideScript::Output{static_cast<int>(output_open + 2),
                                          static_cast<int>(i - output_open - 2), printed};
    }
    scripts.push_back(script);
  }
  return scripts;
}

// The links are relative to docs/gallery, where the page is written: the scripts are two folders
// up and the pictures lie beside the page.
std::string gallery_index(const std::vector<Example>& examples) {
  std::string page =
      "# Example gallery\n"
      "\n"
      "What each call script in [`examples/`](../../examples) draws: every picture is the\n"
      "screen `planar16 run` leaves. Draw one yourself with\n"
      "`./build/planar16 run examples/NAME.calls --png NAME.png`, or watch it being drawn,\n"
      "call by call, with `./build/planar16 view examples/NAME.calls`. How to write your own:\n"
      "[the call-script guide](../call-scripts.md).\n"
      "\n"
      "This folder is generated: `" +
      std::string(kRegenerate) +
      "` renders it again,\nand CI checks that it is what the build renders.\n";
  for (const Example& e : examples) {
    page += "\n## [" + e.name + ".calls](../../examples/" + e.name + ".calls)\n\n";
    page += e.text;
    // The opening comment's text ends in a newline, so the one in front of the picture makes a
    // blank line and the picture becomes its own paragraph.
    page += "\n![" + e.name + ".calls](" + e.name + ".png)\n";
  }
  return page;
}

// A script that stops shows up in the returned status; an unreadable file or a malformed guide
// leaves as an exception, after the scratch folder is removed.
int update(const fs::path& source_dir, Mode mode, std::ostream& out) {
  return Updater(source_dir, mode, out).run();
}

}  // namespace planar16::gallery
