// The gallery tool: the guide's script blocks, and docs/ brought up to date or checked
// against what the runner renders.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "planar16/gallery/gallery.hpp"

namespace planar16::gallery {
namespace {

namespace fs = std::filesystem;

TEST(GuideScripts, FindsCallsBlocksTheirPictureNamesAndOutputBlocks) {
  const std::string markdown =
      "# Guide\n"                  // 1
      "```calls first\n"           // 2
      "enter_graphics 1\n"         // 3
      "get_colour\n"               // 4
      "```\n"                      // 5
      "\n"                         // 6
      "```output\n"                // 7
      "get_colour: result=15\n"    // 8
      "```\n"                      // 9
      "```sh\n"                    // 10
      "```calls not-a-block\n"     // 11: inside the sh block
      "```\n"                      // 12
      "```calls\n"                 // 13
      ".state\n"                   // 14
      "```\n"                      // 15
      "text between\n"             // 16
      "```output\n"                // 17: not right after the block
      "```\n";                     // 18
  // Two scripts, not three: a calls fence inside the sh block is plain text there. The second
  // script has no output because a line of text stands between it and the output block.
  const std::vector<GuideScript> scripts = guide_scripts(markdown);
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0].line, 2);
  EXPECT_EQ(scripts[0].name, "first");
  EXPECT_EQ(scripts[0].text, "enter_graphics 1\nget_colour\n");
  ASSERT_TRUE(scripts[0].output.has_value());
  EXPECT_EQ(scripts[0].output->first_line, 8);
  EXPECT_EQ(scripts[0].output->line_count, 1);
  EXPECT_EQ(scripts[0].output->text, "get_colour: result=15\n");
  EXPECT_EQ(scripts[1].line, 13);
  EXPECT_EQ(scripts[1].name, "");
  EXPECT_EQ(scripts[1].text, ".state\n");
  EXPECT_FALSE(scripts[1].output.has_value());
}

TEST(GuideScripts, RejectsUnclosedBlocksBadNamesAndNamesUsedTwice) {
  struct Case {
    std::string markdown;
    std::string message;
  };
  const Case cases[] = {
      {"text\n```calls a\nget_colour\n", "line 2: the block opened here is not closed with ```"},
      {"```calls A Picture\n```\n", "line 1: 'A Picture' is not a picture name (a-z, 0-9, - and _)"},
      {"```calls a\n```\n```calls a\n```\n", "line 3: the picture 'a' is drawn twice"},
  };
  for (const Case& c : cases) {
    try {
      guide_scripts(c.markdown);
      ADD_FAILURE() << "accepted: " << c.markdown;
    } catch (const GalleryError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
}

// Gives each test a small tree of its own, with two example scripts and a guide whose output block
// is out of date. No picture and no index exists yet, so a check finds differences until a write
// has run.
class GalleryTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's tree; the
    // removal clears what an earlier process with the same id may have left.
    root_ = fs::temp_directory_path() / ("planar16_gallery_test_" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "examples");
    fs::create_directories(root_ / "docs");
    // The leading comment becomes the script's text in the index, where the bare # separates two
    // paragraphs.
    put("examples/red.calls", "# A red block.\n#\n# Second paragraph.\nenter_graphics 1\nset_clip 0 0 1023 767\n"
                              "set_colour 4\nfill_rect 10 10 100 100\n");
    put("examples/blank.calls", "# Nothing drawn.\nenter_graphics 1\n");
    put("docs/call-scripts.md", "Intro.\n```calls line\nenter_graphics 1\nset_clip 0 0 1023 767\nline 0 0 9 9\n"
                                "get_colour\n```\n```output\nstale\n```\nEnd.\n");
  }
  void TearDown() override { fs::remove_all(root_); }

  // The temporary stream closes at the end of the statement, so the file is complete before update
  // reads it. The directory must exist already.
  void put(const std::string& path, const std::string& text) { std::ofstream(root_ / path) << text; }
  std::string get(const std::string& path) {
    std::ifstream f(root_ / path);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
  }
  // Runs update on the tree and returns its status; report is replaced, not added to, so it holds
  // the lines of the latest run only.
  int update_tree(Mode mode, std::string& report) {
    std::ostringstream out;
    const int status = update(root_, mode, out);
    report = out.str();
    return status;
  }

  fs::path root_;
};

TEST_F(GalleryTree, WriteRendersEverythingAndCheckThenFindsItCurrent) {
  std::string report;
  EXPECT_EQ(update_tree(Mode::check, report), 1);
  EXPECT_NE(report.find("docs/gallery/red.png: not what examples/red.calls renders (missing)\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("docs/call-scripts.md:9: the output block is not what the script above it prints\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("regenerate it with 'cmake --build build --target gallery'"), std::string::npos);

  EXPECT_EQ(update_tree(Mode::write, report), 0) << report;
  EXPECT_TRUE(fs::exists(root_ / "docs/gallery/red.png"));
  EXPECT_TRUE(fs::exists(root_ / "docs/gallery/blank.png"));
  EXPECT_TRUE(fs::exists(root_ / "docs/call-scripts/line.png"));
  const std::string guide = get("docs/call-scripts.md");
  // The rest of the driver_entry line is left open; the test below pins the lines after it and
  // shows that the text around the block survives.
  EXPECT_TRUE(guide.starts_with("Intro.\n```calls line\nenter_graphics 1\nset_clip 0 0 1023 767\nline 0 0 9 9\n"
                                "get_colour\n```\n```output\ndriver_entry: result=1217 "))
      << guide;
  EXPECT_TRUE(guide.ends_with("\nenter_graphics: result=0 status=0 scratch_segment=39935\nget_colour: result=15\n"
                              "```\nEnd.\n"))
      << guide;
  const std::string index = get("docs/gallery/README.md");
  EXPECT_NE(index.find("## [red.calls](../../examples/red.calls)\n\nA red block.\n\nSecond paragraph.\n\n"
                       "![red.calls](red.png)\n"),
            std::string::npos)
      << index;
  // The scripts are listed by name, although SetUp writes red.calls first. A missing blank.calls
  // would give npos and fail here; red.calls was found just above.
  EXPECT_LT(index.find("blank.calls"), index.find("red.calls"));

  // Needs the rendering to be repeatable: the check renders everything again and must get the same
  // pictures and text.
  EXPECT_EQ(update_tree(Mode::check, report), 0) << report;
  EXPECT_EQ(update_tree(Mode::write, report), 0);
  EXPECT_EQ(report, "") << "nothing to write when all is current";
}

TEST_F(GalleryTree, CheckNamesAChangedPictureAndOneNoScriptRenders) {
  std::string report;
  ASSERT_EQ(update_tree(Mode::write, report), 0) << report;
  // A valid picture of the wrong content, so the check can count pixels. The fill covers 10 to 100
  // inclusive both ways, and 91 * 91 = 8281 pixels differ from the blank screen.
  fs::copy_file(root_ / "docs/gallery/blank.png", root_ / "docs/gallery/red.png", fs::copy_options::overwrite_existing);
  fs::copy_file(root_ / "docs/gallery/blank.png", root_ / "docs/gallery/old.png");
  EXPECT_EQ(update_tree(Mode::check, report), 1);
  EXPECT_NE(report.find("docs/gallery/red.png: not what examples/red.calls renders (8281 pixels differ, the first "
                        "at (10, 10))\n"),
            std::string::npos)
      << report;
  EXPECT_NE(report.find("docs/gallery/old.png: no script renders it\n"), std::string::npos) << report;
  EXPECT_EQ(update_tree(Mode::write, report), 0);
  // Only what differs is touched: blank.png, the index and the guide are still current and get no
  // line.
  EXPECT_EQ(report, "wrote docs/gallery/red.png\nremoved docs/gallery/old.png\n");
  EXPECT_EQ(update_tree(Mode::check, report), 0) << report;
}

TEST_F(GalleryTree, ScriptThatStopsIsReportedWithItsMessage) {
  // The script's own status, 2, appears only inside the message; update itself returns 1, in write
  // mode too.
  put("examples/bad.calls", "enter_graphics 1\nfill_rect 1 2\n");
  std::string report;
  EXPECT_EQ(update_tree(Mode::write, report), 1);
  EXPECT_NE(report.find("examples/bad.calls: the script stops (status 2): examples/bad.calls:2: fill_rect takes 4 "
                        "arguments (x1 y1 x2 y2), got 2\n"),
            std::string::npos)
      << report;
}

}  // namespace
}  // namespace planar16::gallery
