// What the runner writes when things go wrong around it: files written whole or not at
// all, output paths checked before the run, outputs that would overwrite the script or
// each other, scripts that cannot be read, standard output that fails, notes of the
// files written, messages that show bad tokens safely, and the record area of a first
// call that fills it; signals during a run.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <map>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "planar16/runner/output_file.hpp"
#include "planar16/runner/png_image.hpp"
#include "planar16/runner/runner.hpp"
#include "runner_support.hpp"

namespace planar16::runner {
namespace {

namespace fs = std::filesystem;
using test_support::ProgramRun;
using test_support::run_program;
using test_support::ScratchFolder;
using test_support::slurp;
using test_support::Stdout;

const std::string kShowcase = std::string(PLANAR16_EXAMPLES_DIR) + "/showcase.calls";
constexpr std::string_view kStdoutFailed =
    "planar16: cannot write the results to standard output; what it shows is incomplete\n";

std::string quoted_path(const fs::path& path) {
  std::string quoted(1, '\'');
  quoted += path.string();
  return quoted += '\'';
}

// Each way standard output fails, with a few results or with many (the stream then
// fails in the middle of the run): the run goes on, writes its PNG whole, says that the
// results are lost and exits 3.
TEST(RunnerProgram, FailingStandardOutputLosesNoFile) {
  ScratchFolder f;
  std::string many_results = slurp(kShowcase);
  for (int i = 0; i < 3000; ++i) many_results += "get_colour\n";
  std::ofstream(f / "many.calls") << many_results;
  for (const std::string& script : {kShowcase, (f / "many.calls").string()}) {
    const ProgramRun good = run_program({"run", script, "--png", (f / "good.png").string(), "--quiet"});
    ASSERT_EQ(good.status, kExitOk) << good.err;
    for (const Stdout kind : {Stdout::closed_pipe, Stdout::full_device}) {
      fs::remove(f / "s.png");
      const ProgramRun r = run_program({"run", script, "--png", (f / "s.png").string(), "--quiet"}, kind);
      EXPECT_EQ(r.status, kExitOutputFailed) << script;
      EXPECT_EQ(r.err, kStdoutFailed) << script;
      EXPECT_EQ(slurp(f / "s.png"), slurp(f / "good.png")) << script;
    }
  }
}

// Under a file-size limit that the PNG fits and the planes file does not: the PNG
// replaces the earlier one, the earlier planes file stays as it was (a file with a
// second hard link too, which is written in place only after a whole copy), nothing is
// left beside them, and the run exits 3.
TEST(RunnerProgram, FileThatFailsToWriteLeavesTheEarlierOneAsItWas) {
  ScratchFolder f;
  const fs::path png = f / "s.png", planes = f / "s.planes";
  ASSERT_EQ(run_program({"run", kShowcase, "--png", (f / "good.png").string(), "--quiet"}).status, kExitOk);
  std::ofstream(png) << "the earlier PNG";
  std::ofstream(planes) << "the earlier planes";
  fs::create_hard_link(planes, f / "twin.planes");
  const ProgramRun r = run_program({"run", kShowcase, "--png", png.string(), "--planes", planes.string()},
                                   Stdout::captured, 100'000);
  EXPECT_EQ(r.status, kExitOutputFailed);
  EXPECT_EQ(r.err, "planar16: wrote PNG " + quoted_path(png) + "\nplanar16: cannot write planes file " +
                       quoted_path(planes) + ": File too large\n");
  EXPECT_TRUE(r.out.starts_with("driver_entry: ")) << r.out;
  EXPECT_EQ(slurp(png), slurp(f / "good.png"));
  EXPECT_EQ(slurp(planes), "the earlier planes");
  EXPECT_EQ(slurp(f / "twin.planes"), "the earlier planes");
  EXPECT_EQ(f.names(), (std::vector<std::string>{"good.png", "s.planes", "s.png", "twin.planes"}));
}

bool holds_temporary_file(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(".planar16-")) return true;
  }
  return false;
}

// Starts the built planar16 with `args`, its standard streams on /dev/null, and after
// `delay`, as soon as it has a temporary file in `folder`, sends it `signal`; returns
// how it ended: 128 + the signal that ended it, or its exit status.
int run_and_signal(const std::vector<std::string>& args, int signal, std::chrono::milliseconds delay,
                   const fs::path& folder) {
  const pid_t child = ::fork();
  if (child == 0) {
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
    std::vector<char*> argv{const_cast<char*>(PLANAR16_RUNNER_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(PLANAR16_RUNNER_PATH, argv.data());
    ::_exit(127);
  }
  std::this_thread::sleep_for(delay);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!holds_temporary_file(folder) && std::chrono::steady_clock::now() < give_up) {
  }
  ::kill(child, signal);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

// SIGINT, SIGTERM or SIGHUP while a run writes file after file, sent while a temporary
// file is there: it is removed, every file there is whole, and the run ends as the
// signal ends a program (128 + its number in a shell).
TEST(RunnerProgram, SignalDuringTheWritesLeavesNoTemporaryFile) {
  ScratchFolder f;
  std::string script = "enter_graphics 1\nset_clip 0 0 1023 767\nfill_rect 0 0 500 500\n";
  for (int i = 0; i < 1000; ++i) {
    const std::string name = std::to_string(i) + ".png";
    script.append(".png ").append((f / name).string()).append("\n");
  }
  const fs::path script_file = f / "many.calls";
  std::ofstream(script_file) << script;
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (int kill = 0; kill < 4; ++kill) {
      const auto delay = std::chrono::milliseconds(20 * kill);
      EXPECT_EQ(run_and_signal({"run", script_file.string(), "--quiet"}, signal, delay, f.path()), 128 + signal)
          << "signal " << signal << " after " << delay.count() << " ms";
      for (const std::string& name : f.names()) {
        if (name == "many.calls") continue;
        EXPECT_TRUE(name.ends_with(".png")) << name << " left by signal " << signal << " after " << delay.count() << " ms";
        EXPECT_EQ(read_png((f / name).string()).width, 1024u) << name;
        fs::remove(f / name);
      }
    }
  }
}

// An output path that cannot be written is a bad command line, found before the
// script runs (nothing is printed, not even the handshake), and nothing is created.
TEST(RunnerProgram, UnwritableOutputPathIsABadCommandLine) {
  ScratchFolder f;
  fs::create_directory(f / "folder");
  std::ofstream(f / "file") << "a file";
  fs::create_directory(f / "locked");
  fs::permissions(f / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  fs::create_symlink("missing/s.png", f / "dangling.png");
  struct Case {
    std::string option;
    fs::path path;
    std::string_view kind, reason;
  };
  std::vector<Case> cases = {
      {"--png", f / "missing" / "s.png", "PNG", "No such file or directory"},
      {"--planes", f / "folder", "planes file", "Is a directory"},
      {"--png", f / "file" / "s.png", "PNG", "Not a directory"},
      {"--png", f / "dangling.png", "PNG", "No such file or directory"},  // the file it names cannot be made
  };
  // Permissions do not hold back the superuser.
  if (::geteuid() != 0) cases.push_back({"--png", f / "locked" / "s.png", "PNG", "Permission denied"});
  const std::vector<std::string> before = f.names();
  for (const Case& c : cases) {
    const ProgramRun r = run_program({"run", kShowcase, c.option, c.path.string()});
    EXPECT_EQ(r.status, kExitBadInput) << c.path;
    EXPECT_EQ(r.out, "") << c.path;
    EXPECT_EQ(r.err, "planar16: cannot write " + std::string(c.kind) + " " + quoted_path(c.path) + ": " +
                         std::string(c.reason) + "\n");
  }
  EXPECT_EQ(f.names(), before);
  EXPECT_TRUE(fs::is_empty(f / "folder"));
  fs::permissions(f / "locked", fs::perms::owner_all);
}

// What the user may not write is refused before the script runs, as `cp` refuses it,
// with status 2, the file named and left as it was: a write-protected file (its folder
// writable, so a rename could replace it), one with another hard link, a FIFO or a
// device, a folder that takes no files. Run as a user other than the superuser, whom
// no permission holds back; the same run writes a file that user may write.
TEST(RunnerProgram, OutputTheUserMayNotWriteIsRefusedBeforeTheScriptRuns) {
  ScratchFolder f;
  fs::permissions(f.path(), fs::perms::all);
  const auto read_only = [&](const std::string& name) {
    std::ofstream(f / name) << "the earlier " << name;
    fs::permissions(f / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    return f / name;
  };
  read_only("protected.png");
  read_only("linked.planes");
  fs::create_hard_link(f / "linked.planes", f / "twin.planes");
  ASSERT_EQ(::mkfifo((f / "fifo").c_str(), 0444), 0);
  fs::create_directory(f / "locked");
  fs::permissions(f / "locked", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
  struct Case {
    std::string option;
    fs::path path;
    std::string kind;
  };
  std::vector<Case> cases = {
      {"--png", f / "protected.png", "PNG"},
      {"--planes", f / "twin.planes", "planes file"},
      {"--png", f / "fifo", "PNG"},
      {"--planes", f / "locked" / "new.planes", "planes file"},
  };
  // A device of the superuser's, where the system lets one be made here.
  if (::geteuid() == 0 && ::mknod((f / "device").c_str(), S_IFCHR | 0444, ::makedev(1, 3)) == 0) {
    cases.push_back({"--png", f / "device", "PNG"});
  }
  const std::vector<std::string> before = f.names();
  for (const Case& c : cases) {
    const ProgramRun r = run_program({"run", kShowcase, c.option, c.path.string()}, Stdout::captured, std::nullopt,
                                     test_support::Stdin::empty, test_support::User::not_superuser);
    EXPECT_EQ(r.status, kExitBadInput) << c.path;
    EXPECT_EQ(r.out, "") << c.path << ": the script ran";
    EXPECT_EQ(r.err, "planar16: cannot write " + c.kind + " " + quoted_path(c.path) + ": Permission denied\n");
  }
  EXPECT_EQ(f.names(), before);
  EXPECT_EQ(slurp(f / "protected.png"), "the earlier protected.png");
  EXPECT_EQ(slurp(f / "linked.planes"), "the earlier linked.planes");
  const ProgramRun written = run_program({"run", kShowcase, "--png", (f / "new.png").string(), "--quiet"},
                                         Stdout::captured, std::nullopt, test_support::Stdin::empty,
                                         test_support::User::not_superuser);
  EXPECT_EQ(written.status, kExitOk) << written.err;
  EXPECT_EQ(read_png((f / "new.png").string()).width, 1024u);
}

// A `.png` line whose file cannot be written is a bad line: SCRIPT:LINE:, nothing after
// it runs, status 2, and the --png file is still written.
TEST(RunnerProgram, PngLineThatCannotBeWrittenIsABadLine) {
  ScratchFolder f;
  const fs::path script = f / "bad.calls", unwritable = f / "missing" / "x.png", png = f / "s.png";
  std::ofstream(script) << "enter_graphics 1\n.png " << unwritable.string() << "\n.state\n";
  const ProgramRun r = run_program({"run", script.string(), "--png", png.string()});
  EXPECT_EQ(r.status, kExitBadInput);
  EXPECT_EQ(r.err, script.string() + ":2: cannot write PNG " + quoted_path(unwritable) +
                       ": No such file or directory\nplanar16: wrote PNG " + quoted_path(png) + "\n");
  EXPECT_EQ(r.out.find("state:"), std::string::npos) << r.out;
  EXPECT_EQ(read_png(png.string()).width, 1024u);
}

// No output may overwrite the script, the driver image or an output written before it,
// however the paths spell the file ("./", a symbolic link, a hard link, a file not there yet):
// refused before anything runs, with status 2 and both paths named, and nothing is
// written. Devices take any number of outputs.
TEST(RunnerProgram, OutputThatWouldOverwriteTheScriptOrAnotherOutputIsRefused) {
  ScratchFolder f;
  const std::string dir = f.path().string(), script = dir + "/s.calls", twin = dir + "/twin.calls";
  const std::string png = dir + "/a.png", dotted_png = dir + "/./a.png", link = dir + "/link.png";
  std::ofstream(script) << "enter_graphics 1\n";
  fs::create_hard_link(script, twin);
  fs::create_symlink("a.png", link);  // names a.png, which is not there yet
  struct Case {
    std::string script;
    std::vector<std::string> options;
    std::string message;
  };
  const std::string q_script = "'" + script + "'", q_png = "'" + png + "'", q_link = "'" + link + "'";
  const Case cases[] = {
      {"", {"--png", script}, "planar16: --png " + q_script + " would overwrite the script " + q_script},
      {"", {"--planes", dir + "/./s.calls"}, "planar16: --planes '" + dir + "/./s.calls' would overwrite the script " + q_script},
      {"", {"--png", twin}, "planar16: --png '" + twin + "' would overwrite the script " + q_script},
      {"", {"--png", png, "--planes", dotted_png}, "planar16: --planes '" + dotted_png + "' would overwrite --png " + q_png},
      {"", {"--png", link, "--planes", png}, "planar16: --planes " + q_png + " would overwrite --png " + q_link},
      {".png \"" + script + "\"\n", {}, script + ":2: .png " + q_script + " would overwrite the script " + q_script},
      {"", {"--image", dir + "/x.drv", "--planes", dir + "/x.drv"},
       "planar16: --planes '" + dir + "/x.drv' would overwrite the image '" + dir + "/x.drv'"},
      {".png " + png + "\n", {"--png", png}, "planar16: --png " + q_png + " would overwrite .png " + q_png},
      {".png " + png + "\nline 0 0 9 9\n.png " + link + "\n", {}, script + ":4: .png " + q_link + " would overwrite .png " + q_png},
  };
  for (const Case& c : cases) {
    const std::string text = "enter_graphics 1\n" + c.script;
    std::ofstream(script) << text;
    const std::vector<std::string> before = f.names();
    std::vector<std::string> args = {"run", script};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const ProgramRun r = run_program(args);
    EXPECT_EQ(r.status, kExitBadInput) << c.message;
    EXPECT_EQ(r.out, "") << c.message;
    EXPECT_EQ(r.err, c.message + "\n");
    EXPECT_EQ(slurp(script), text);
    EXPECT_EQ(f.names(), before) << c.message;
  }
  std::ofstream(script) << "enter_graphics 1\n.png /dev/null\n";
  const ProgramRun devices = run_program({"run", script, "--png", "/dev/null", "--planes", "/dev/null", "--quiet"});
  EXPECT_EQ(devices.status, kExitOk) << devices.err;
}

// A script that cannot be read (a folder, a standard input that is closed or is a
// folder) runs nothing and writes nothing: status 2, and the earlier PNG stays.
TEST(RunnerProgram, ScriptThatCannotBeReadRunsNothingAndWritesNothing) {
  ScratchFolder f;
  const fs::path earlier = f / "earlier.png";
  std::ofstream(earlier) << "the earlier PNG";
  struct Case {
    std::string script;
    test_support::Stdin in;
    std::string reason;
  };
  const Case cases[] = {
      {f.path().string(), test_support::Stdin::empty, "Is a directory"},
      {"-", test_support::Stdin::closed, "Bad file descriptor"},
      {"-", test_support::Stdin::folder, "Is a directory"},
  };
  for (const Case& c : cases) {
    const ProgramRun r = run_program({"run", c.script, "--png", earlier.string()}, Stdout::captured, std::nullopt, c.in);
    EXPECT_EQ(r.status, kExitBadInput) << c.reason;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "planar16: cannot read script '" + c.script + "': " + c.reason + "\n");
    EXPECT_EQ(slurp(earlier), "the earlier PNG");
    EXPECT_EQ(f.names(), std::vector<std::string>{"earlier.png"});
  }
  // The viewer reads its script the same way, before any window opens.
  const ProgramRun view = run_program({"view", f.path().string(), "--png", earlier.string()});
  EXPECT_EQ(view.status, kExitBadInput);
  if (view.err.find("has no viewer") == std::string::npos) {
    EXPECT_EQ(view.err, "planar16: cannot read script " + quoted_path(f.path()) + ": Is a directory\n");
  }
}

// A file replaced keeps its permission bits, and its owner where the user may give it
// (the superuser may); a file with a second hard link is written in place, so both
// names show the new bytes.
TEST(DiskFiles, ReplacedFileKeepsItsModeOwnerAndHardLinks) {
  ScratchFolder f;
  const fs::path file = f / "kept.png", twin = f / "twin.png";
  std::ofstream(file) << "the earlier PNG";
  ::chmod(file.c_str(), 0640);  // a new file would get 0666 less the umask
  const bool superuser = ::geteuid() == 0;
  if (superuser) {
    ASSERT_EQ(::chown(file.c_str(), 4321, 4322), 0);
  }
  const std::vector<uint8_t> bytes = {1, 2, 3};
  disk_files().write("PNG", file.string(), bytes);
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);
  if (superuser) {
    EXPECT_EQ(std::pair(status.st_uid, status.st_gid), std::pair(uid_t{4321}, gid_t{4322}));
  }
  EXPECT_EQ(slurp(file), "\x01\x02\x03");

  fs::create_hard_link(file, twin);
  const std::vector<uint8_t> longer = {9, 8, 7, 6};
  disk_files().write("PNG", twin.string(), longer);
  disk_files().write("PNG", file.string(), {longer.data(), 2});
  EXPECT_EQ(slurp(twin), "\x09\x08");
  EXPECT_TRUE(fs::equivalent(file, twin));
  EXPECT_EQ(f.names(), (std::vector<std::string>{"kept.png", "twin.png"}));
}

// Something that is not a regular file, a FIFO here as a device such as /dev/null, is
// written in place and stays what it was; through a symbolic link the file it names is
// replaced, or made when it is not there yet, and the link stays a link.
TEST(DiskFiles, FifosAreWrittenInPlaceAndLinksKeepNamingTheirFile) {
  ScratchFolder f;
  const fs::path fifo = f / "fifo", link = f / "link.png", real = f / "real.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const std::vector<uint8_t> bytes = {1, 2, 3};
  disk_files().check("PNG", fifo.string());
  disk_files().write("PNG", fifo.string(), bytes);
  uint8_t got[8] = {};
  EXPECT_EQ(::read(reader, got, sizeof got), 3);
  EXPECT_EQ(std::vector<uint8_t>(got, got + 3), bytes);
  ::close(reader);
  EXPECT_TRUE(fs::is_fifo(fifo));

  std::ofstream(real) << "the earlier PNG";
  fs::create_symlink("real.png", link);
  disk_files().write("PNG", link.string(), bytes);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(slurp(real), "\x01\x02\x03");

  fs::create_symlink("made.png", f / "dangling.png");
  disk_files().check("PNG", (f / "dangling.png").string());
  disk_files().write("PNG", (f / "dangling.png").string(), bytes);
  EXPECT_TRUE(fs::is_symlink(f / "dangling.png"));
  EXPECT_EQ(slurp(f / "made.png"), "\x01\x02\x03");
  EXPECT_EQ(f.names(), (std::vector<std::string>{"dangling.png", "fifo", "link.png", "made.png", "real.png"}));
}

// Keeps the files it is given in memory.
class MemoryFiles final : public FileWriter {
 public:
  void check(std::string_view, const std::string&) override {}
  void write(std::string_view, const std::string& path, std::span<const uint8_t> bytes) override {
    files[path].assign(bytes.begin(), bytes.end());
  }
  std::map<std::string, std::vector<uint8_t>> files;
};

struct RunOutcome {
  int status;
  std::string out;
  std::string err;
};

RunOutcome run(const std::string& script, RunOptions options = {}, std::ostream* results = nullptr) {
  options.script_name = "test.calls";
  std::istringstream in(script);
  std::ostringstream out, err;
  const int status = run_script(in, options, results != nullptr ? *results : out, err);
  return {status, out.str(), err.str()};
}

TEST(RunScript, SaysWhereEachFileWentUnlessQuiet) {
  for (const bool quiet : {false, true}) {
    MemoryFiles files;
    RunOptions options;
    options.png_path = "end.png";
    options.planes_path = "end.planes";
    options.quiet = quiet;
    options.files = &files;
    const RunOutcome r = run("enter_graphics 1\n.png \"mid way.png\"\nfill_rect 0 0 9 9\n", options);
    EXPECT_EQ(r.status, kExitOk) << r.err;
    EXPECT_EQ(r.err, quiet ? "" : "planar16: wrote PNG 'mid way.png'\n"
                                  "planar16: wrote PNG 'end.png'\n"
                                  "planar16: wrote planes file 'end.planes'\n");
    EXPECT_EQ(files.files.size(), 3u);
    EXPECT_EQ(files.files["end.planes"].size(), 4u * 131072);
  }
}

// A stream whose every write fails, as standard output on a full disk.
class FailingBuffer final : public std::streambuf {
 protected:
  int overflow(int) override { return traits_type::eof(); }
  std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(RunScript, FailedStandardOutputGivesStatusThreeButNeverHidesABadLineOrAFault) {
  FailingBuffer failing;
  std::ostream results(&failing);
  const RunOutcome ok = run("get_colour\n", {}, &results);
  EXPECT_EQ(ok.status, kExitOutputFailed);
  EXPECT_EQ(ok.err, kStdoutFailed);
  results.clear();
  const RunOutcome bad = run("get_colour\nfoo\n", {}, &results);
  EXPECT_EQ(bad.status, kExitBadInput);
  EXPECT_EQ(bad.err, "test.calls:2: unknown operation 'foo'\n" + std::string(kStdoutFailed));
}

// Bytes outside 20h..7Eh come out as \xHH, a backslash as \\, and a token is cut after
// 80 characters, in every message that quotes one.
TEST(RunScript, MessagesShowBadTokensEscapedAndCut) {
  const std::string eighty_x(80, 'x');
  struct Case {
    std::string line;
    std::string message;
  };
  const Case cases[] = {
      {"move_to \x1B[2J 0", R"(x takes an integer, got '\x1B[2J')"},
      {std::string("move_to 1\0 0", 12), R"(bad integer '1\x00' (integers are written -5, 42, 0x1F or 1Fh))"},
      {"line 1 2 3 " + std::string(20 << 20, 'x'), "y2 takes an integer, got '" + eighty_x + "...'"},
      {"line 1 2 3 9" + std::string(20 << 20, '9'), "y2 must be in -32768..65535, got 9" + std::string(79, '9') + "..."},
      {std::string(100, 'x') + " 1", "unknown operation '" + eighty_x + "...'"},
      {"\xC3\xA9t\x7F 1", R"(a line starts with an operation name or a directive, not '\xC3\xA9t\x7F')"},
      {"text 0 \"a\"\x07 0 0", R"(expected a blank after the string literal, got '\x07')"},
      {"text 0 \"\\\x1B\" 0 0", R"(unknown escape '\\\x1B' in a string literal)"},
      {"move_to a\\x41 0", R"(x takes an integer, got 'a\\x41')"},  // a backslash, not the byte 41h
  };
  for (const Case& c : cases) {
    const RunOutcome r = run(c.line + "\n");
    EXPECT_EQ(r.status, kExitBadInput) << c.message;
    EXPECT_EQ(r.err, "test.calls:1: " + c.message + "\n");
  }
  std::istringstream in;
  std::ostringstream out, err;
  const std::vector<std::string_view> args = {"run", "-", "--zoom\x1B"};
  EXPECT_EQ(run_command_line(args, in, out, err), kExitBadInput);
  EXPECT_TRUE(err.str().starts_with(R"(planar16: unknown option '--zoom\x1B')")) << err.str();
}

// The handshake has its own place in the host's memory, so a first call whose records
// fill the record area still gets it; one byte more is the script's error.
TEST(RunScript, FirstCallThatFillsTheRecordAreaStillGetsTheHandshake) {
  const auto point_list_of = [](size_t bytes) { return "point_list 0 {" + std::string(2 * bytes, '5') + "}\n"; };
  for (const size_t bytes : {61'399u, 61'408u}) {
    const RunOutcome r = run(point_list_of(bytes));
    EXPECT_EQ(r.status, kExitOk) << bytes << ": " << r.err;
    EXPECT_TRUE(r.out.starts_with("driver_entry: result=1217 ")) << bytes;
  }
  const RunOutcome r = run(point_list_of(61'409));
  EXPECT_EQ(r.status, kExitBadInput);
  EXPECT_EQ(r.err, "test.calls:1: point_list: the arguments do not fit in the host's memory (the host's record "
                   "area is full)\n");
}

}  // namespace
}  // namespace planar16::runner
