#pragma once
// For the runner's tests: files read back whole, a scratch folder per test, and the
// built program run with its standard streams and limits under the test's control.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace planar16::runner::test_support {

namespace fs = std::filesystem;

inline std::string slurp(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A fresh folder, removed with all it holds.
class ScratchFolder {
 public:
  ScratchFolder() {
    std::string name = (fs::temp_directory_path() / "planar16_test_XXXXXX").string();
    if (::mkdtemp(name.data()) != nullptr) path_ = name;
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

  fs::path operator/(const std::string& name) const { return path_ / name; }
  const fs::path& path() const { return path_; }

  // The names in the folder itself, sorted.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& entry : fs::directory_iterator(path_)) out.push_back(entry.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  fs::path path_;
};

// Where the program's standard output goes, and where its standard input comes from.
enum class Stdout { captured, closed_pipe, full_device };
enum class Stdin { empty, closed, folder };

struct ProgramRun {
  int status = -1;  // the exit status, or 128 + the signal that ended it
  std::string out;  // empty unless captured
  std::string err;
};

// Who runs it: the user running the tests, or, when that is the superuser (whom no
// permission holds back), `nobody`, as `setpriv --reuid=nobody --regid=nogroup
// --clear-groups` would run it.
enum class User { tests, not_superuser };

// Runs the built planar16 with `args`. The signals a closed pipe and a file-size limit
// raise are given their default action first, so that only what the program itself
// does about them counts.
inline ProgramRun run_program(const std::vector<std::string>& args, Stdout stdout_kind = Stdout::captured,
                              std::optional<rlim_t> file_size_limit = std::nullopt, Stdin stdin_kind = Stdin::empty,
                              User user = User::tests) {
  std::optional<std::pair<uid_t, gid_t>> other_user;
  if (user == User::not_superuser && ::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    if (nobody == nullptr) return {};
    other_user = {nobody->pw_uid, nobody->pw_gid};
  }
  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  int pipe_ends[2] = {-1, -1};
  if (stdout_kind == Stdout::closed_pipe && ::pipe(pipe_ends) == 0) ::close(pipe_ends[0]);
  const pid_t child = ::fork();
  if (child == 0) {
    int stdout_fd = ::fileno(out);
    if (stdout_kind == Stdout::closed_pipe) stdout_fd = pipe_ends[1];
    if (stdout_kind == Stdout::full_device) stdout_fd = ::open("/dev/full", O_WRONLY);
    if (stdin_kind == Stdin::closed) {
      ::close(0);
    } else {
      ::dup2(::open(stdin_kind == Stdin::folder ? "/" : "/dev/null", O_RDONLY), 0);
    }
    ::dup2(stdout_fd, 1);
    ::dup2(::fileno(err), 2);
    std::signal(SIGPIPE, SIG_DFL);
    std::signal(SIGXFSZ, SIG_DFL);
    if (file_size_limit) {
      const rlimit limit{*file_size_limit, *file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (other_user && (::setgroups(0, nullptr) != 0 || ::setgid(other_user->second) != 0 ||
                       ::setuid(other_user->first) != 0)) {
      ::_exit(126);
    }
    std::vector<char*> argv{const_cast<char*>(PLANAR16_RUNNER_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(PLANAR16_RUNNER_PATH, argv.data());
    ::_exit(127);
  }
  if (pipe_ends[1] >= 0) ::close(pipe_ends[1]);
  int wait_status = 0;
  ::waitpid(child, &wait_status, 0);
  ProgramRun run;
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
  const auto read_all = [](std::FILE* file) {
    std::string text;
    std::rewind(file);
    for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
    std::fclose(file);
    return text;
  };
  run.out = read_all(out);
  run.err = read_all(err);
  return run;
}

}  // namespace planar16::runner::test_support
