#pragma once
// The pictures kept in docs/: every example script's screen (docs/gallery/NAME.png for
// examples/NAME.calls, with an index page) and every picture of the call-script guide
// (docs/call-scripts/NAME.png for a block that opens with ```calls NAME). `update`
// renders them all with the runner and either brings docs/ up to date or, in check
// mode, lists what differs from the committed files.
#include <filesystem>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace planar16::gallery {

// A source that cannot be read or used; the message names it.
class GalleryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A call script shown in the guide: a fenced block opening with ```calls or ```calls
// NAME (NAME makes a picture), and the ```output block that may follow it after blank
// lines, which shows what the script prints.
struct GuideScript {
  int line = 0;      // of the opening fence, from 1
  std::string name;  // empty: the script runs, but makes no picture
  std::string text;
  struct Output {
    int first_line = 0;  // the first line inside the output block
    int line_count = 0;
    std::string text;
  };
  std::optional<Output> output;
};

// Throws GalleryError for a fence that is not closed or a picture name used twice.
std::vector<GuideScript> guide_scripts(std::string_view markdown);

// The index page of docs/gallery: each example's opening comment and its picture.
struct Example {
  std::string name;  // "showcase" for examples/showcase.calls
  std::string text;
};
std::string gallery_index(const std::vector<Example>& examples);

enum class Mode { write, check };

// Renders everything under `source_dir`; reports each file written, removed or out of
// date to `out`. Returns 0 when docs/ is (or has been made) current, 1 otherwise.
int update(const std::filesystem::path& source_dir, Mode mode, std::ostream& out);

// How to regenerate, as the check's failure message says it.
inline constexpr std::string_view kRegenerate = "cmake --build build --target gallery";

}  // namespace planar16::gallery
