// The docs' measured figures: their marked regions found, filled in, and the docs
// brought up to date or checked against the figures.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "planar16/figures/regions.hpp"

namespace planar16::figures {
namespace {

namespace fs = std::filesystem;

// Checks how marked regions in Markdown text are found and replaced by measured figures, first on
// strings and then on files in a temporary directory. The string tests feed this one table of
// figures to with_figures, which returns the filled text or throws FiguresError with a line
// number. The file tests pass the same table to update, which either reports stale regions or
// rewrites them, and they compare its return value, its printed output and the files left behind.
const Figures kFigures{{"size", "61,680 bytes"}, {"table", "\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n"}};

TEST(FigureRegions, FillsRegionsWithinALineAndAcrossLinesAndKeepsTheRest) {
  const std::string markdown =
      "The file is <!-- figure size -->about 65 KB<!-- /figure --> long.\n"
      "Calls:\n"
      "<!-- figure table -->\n"
      "| old |\n"
      "<!-- /figure -->\n"
      "The end, <!-- figure size --><!-- /figure -->.\n";
  const std::vector<Region> regions = figure_regions(markdown);
  ASSERT_EQ(regions.size(), 3u);
  EXPECT_EQ(regions[1].name, "table");
  EXPECT_EQ(regions[1].line, 3);
  // The bounds are half-open and exclude both markers, so their difference is the length of the
  // old text.
  EXPECT_EQ(markdown.substr(regions[0].text_begin, regions[0].text_end - regions[0].text_begin), "about 65 KB");
  // The figure goes in exactly as the table holds it. The blank lines round the table therefore
  // come from its own leading and trailing newlines, and the empty region on the last line is
  // filled like the others.
  EXPECT_EQ(with_figures(markdown, kFigures),
            "The file is <!-- figure size -->61,680 bytes<!-- /figure --> long.\n"
            "Calls:\n"
            "<!-- figure table -->\n\n| a | b |\n|---|---|\n| 1 | 2 |\n\n<!-- /figure -->\n"
            "The end, <!-- figure size -->61,680 bytes<!-- /figure -->.\n");
  EXPECT_EQ(with_figures("no figures\n", kFigures), "no figures\n");
}

TEST(FigureRegions, RejectsBrokenMarkersAndUnknownNames) {
  struct Case {
    std::string markdown;
    std::string message;
  };
  const Case cases[] = {
      {"a\n<!-- figure size -->61,680 bytes\n", "line 2: a figure that is not closed"},
      {"a <!-- /figure -->\n", "line 1: a figure's close without its opening marker"},
      {"<!-- figure size --><!-- /figure --> <!-- /figure -->", "line 1: a figure's close without its opening marker"},
      {"<!-- figure size -->\n<!-- figure table --><!-- /figure --><!-- /figure -->",
       "line 2: a figure within a figure"},
      {"<!-- figure size\n-->x<!-- /figure -->", "line 1: a figure's opening marker without its \" -->\""},
      {"\n\n<!-- figure sise -->x<!-- /figure -->", "line 3: no figure is named \"sise\""},
  };
  for (const Case& c : cases) {
    try {
      with_figures(c.markdown, kFigures);
      ADD_FAILURE() << "accepted: " << c.markdown;
    } catch (const FiguresError& e) {
      EXPECT_EQ(e.what(), c.message) << c.markdown;
    }
  }
}

class FiguresUpdate : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test programs running at the same time out of each other's directories.
    root_ = fs::temp_directory_path() / ("planar16_figures_test_" + std::to_string(::getpid()));
    fs::create_directories(root_ / "docs" / "deeper");
    write("README.md", "Size: <!-- figure size -->61,680 bytes<!-- /figure -->\n");
    write("docs/deeper/page.md", "# Page\n\nSize <!-- figure size -->about 65 KB<!-- /figure -->.\n");
    write("docs/plain.md", "no figures\n");
  }
  void TearDown() override { fs::remove_all(root_); }

  // The temporary stream closes at the end of the statement, so the text is in the file before
  // update reads it. The directory must already exist.
  void write(const std::string& name, const std::string& text) { std::ofstream(root_ / name) << text; }
  std::string read(const std::string& name) {
    std::ifstream in(root_ / name);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path root_;
};

TEST_F(FiguresUpdate, CheckNamesTheStaleRegionsAndWriteMakesThemCurrent) {
  std::ostringstream checked;
  // Only page.md differs from the table, so the result is 1 and README.md must not be mentioned.
  // Check mode leaves the stale text in place.
  EXPECT_EQ(update(root_, kFigures, Mode::check, checked), 1);
  EXPECT_NE(checked.str().find("docs/deeper/page.md:3: figure size is \"about 65 KB\", measured \"61,680 bytes\""),
            std::string::npos)
      << checked.str();
  EXPECT_NE(checked.str().find(kRegenerate), std::string::npos);
  EXPECT_EQ(checked.str().find("README.md"), std::string::npos) << checked.str();
  EXPECT_EQ(read("docs/deeper/page.md"), "# Page\n\nSize <!-- figure size -->about 65 KB<!-- /figure -->.\n");

  std::ostringstream written;
  EXPECT_EQ(update(root_, kFigures, Mode::write, written), 0);
  // The whole output is compared, so the files that were already current or hold no figures must
  // not be listed.
  EXPECT_EQ(written.str(), "docs/deeper/page.md: figures written\n");
  EXPECT_EQ(read("docs/deeper/page.md"), "# Page\n\nSize <!-- figure size -->61,680 bytes<!-- /figure -->.\n");
  std::ostringstream again;
  EXPECT_EQ(update(root_, kFigures, Mode::check, again), 0);
  // The count is of regions, not files: one in README.md, one in page.md and none in plain.md.
  EXPECT_EQ(again.str(), "all 2 figures of README.md and docs/ are current\n");
}

TEST_F(FiguresUpdate, AFileWithABrokenRegionFailsAndIsLeftAsItWas) {
  write("docs/plain.md", "<!-- figure nothing -->x<!-- /figure -->\n");
  std::ostringstream written;
  EXPECT_EQ(update(root_, kFigures, Mode::write, written), 1);
  // The message is searched for rather than compared whole, because page.md is stale here too and
  // this test leaves open what is printed about it.
  EXPECT_NE(written.str().find("docs/plain.md: line 1: no figure is named \"nothing\""), std::string::npos)
      << written.str();
  EXPECT_EQ(read("docs/plain.md"), "<!-- figure nothing -->x<!-- /figure -->\n");
}

}  // namespace
}  // namespace planar16::figures
