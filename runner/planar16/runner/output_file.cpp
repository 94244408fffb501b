#include "planar16/runner/output_file.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "planar16/runner/script.hpp"

namespace planar16::runner {
namespace {

constexpr int kNameAttempts = 100;
constexpr int kLinkHops = 40;  // as many as the kernel follows before ELOOP
constexpr size_t kReadChunk = size_t{1} << 16;

// "a/b.png" → "a/", "b.png" → "./": the folder the temporary file goes in.
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

std::string name_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary file of the write in progress, for the signal handler to remove. A
// handler may only do what is async-signal-safe, so the name is kept in a fixed buffer,
// written only while the ending signals are held back.
std::array<char, PATH_MAX> g_pending_name{};
volatile std::sig_atomic_t g_pending = 0;

constexpr std::array<int, 3> EndingSignals = {SIGINT, SIGTERM, SIGHUP};

// Holds the ending signals back while it lives, so that a temporary file is made and
// noted, or renamed and forgotten, or a shared file written in place, as one step; one
// that came meanwhile is delivered when it ends.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t held;
    ::sigemptyset(&held);
    for (const int signal : EndingSignals) ::sigaddset(&held, signal);
    ::sigprocmask(SIG_BLOCK, &held, &before_);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  ~SignalsHeld() { ::sigprocmask(SIG_SETMASK, &before_, nullptr); }

 private:
  sigset_t before_;
};

// With the signals held. A name too long to keep is not kept (no such file can be made).
void note_pending(const std::string& name) {
  g_pending = 0;
  if (name.size() >= g_pending_name.size()) return;
  std::memcpy(g_pending_name.data(), name.c_str(), name.size() + 1);
  g_pending = 1;
}

extern "C" void remove_pending_and_end(int signal) {
  if (g_pending != 0) ::unlink(g_pending_name.data());
  // The default action once the handler returns: the end the signal gives.
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

// A name of the runner's own beside the target: short, so that a long target name
// cannot make it too long, and hidden, so that one left by a killed run stays out of
// the way.
std::string temporary_name(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  return folder + ".planar16-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".tmp";
}

// "cannot write PNG 'out.png': No such file or directory"
class Failure {
 public:
  Failure(std::string_view kind, const std::string& path)
      : prefix_("cannot write " + std::string(kind) + " " + quoted(path) + ": ") {}
  [[noreturn]] void operator()(int error) const { throw OutputFileError(prefix_ + std::strerror(error)); }

 private:
  std::string prefix_;
};

// Closes its descriptor on the way out.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // The error of the close, or 0.
  int close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// `path` becomes what it leads to through symbolic links, each read from its link's
// own folder; where nothing is yet, the path where the file would be made. Returns 0,
// or the error that stopped it.
int follow_links(std::string& path) {
  for (int hop = 0; hop <= kLinkHops; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return errno == ENOENT ? 0 : errno;
    if (!S_ISLNK(status.st_mode)) return 0;
    char to[PATH_MAX];
    const ssize_t n = ::readlink(path.c_str(), to, sizeof to);
    if (n < 0) return errno;
    if (static_cast<size_t>(n) >= sizeof to) return ENAMETOOLONG;
    const std::string link(to, static_cast<size_t>(n));
    path = link.starts_with('/') ? link : folder_of(path) + link;
  }
  return ELOOP;
}

// Where the bytes for a path go. Something that exists and is not a regular file (a
// device such as /dev/null or /dev/stdout, a FIFO) is written in place: it has no
// earlier contents to keep, and renaming over it would replace the device itself. A
// regular file is replaced by a temporary file renamed over it, unless other names
// share it; a path where nothing is yet gets a new file.
struct Target {
  enum class How : uint8_t { device, new_file, replace, linked } how;
  std::string file;   // after the links
  struct stat status; // of the file there, for `replace` and `linked`
};

Target resolve(const std::string& path, const Failure& fail) {
  struct stat status {};
  // The kernel's own walk first: it also follows links that name no path, such as
  // /dev/stdout's into a pipe.
  const bool exists = ::stat(path.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) fail(errno);
  if (exists && S_ISDIR(status.st_mode)) fail(EISDIR);
  if (exists && !S_ISREG(status.st_mode)) return {Target::How::device, path, status};
  std::string file = path;
  if (const int error = follow_links(file)) fail(error);
  if (!exists) return {Target::How::new_file, file, status};
  return {status.st_nlink > 1 ? Target::How::linked : Target::How::replace, file, status};
}

// A file that is there must be one the user may write, as `cp` and a shell's
// redirection refuse a write-protected one: the rename would replace it all the same,
// since only the folder's permission counts for that. (The superuser may write any.)
void check_writable(const Target& target, const Failure& fail) {
  if (target.how == Target::How::new_file) return;
  if (::access(target.file.c_str(), W_OK) != 0) fail(errno);
}

void write_all(int fd, std::span<const uint8_t> bytes, const Failure& fail) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail(n < 0 ? errno : EIO);
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
}

// A rename lasts once its folder is on the disk too. At best only: some file systems
// cannot flush a folder, and the file is in place by then.
void sync_folder(const std::string& folder) {
  const Descriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) ::fsync(fd.get());
}

// The temporary file of one target; removed on destruction (so on any failure) unless
// renamed into place or kept.
class TemporaryFile {
 public:
  TemporaryFile(const std::string& target, const Failure& fail) : fail_(fail), target_(target) {
    const std::string folder = folder_of(target);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      const std::string name = temporary_name(folder);
      const SignalsHeld held;
      // The mode a new file gets, less the umask, as any program's output file.
      fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        path_ = name;
        note_pending(path_);
        return;
      }
      if (errno != EEXIST) fail_(errno);
    }
    fail_(EEXIST);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() { discard(); }

  void write(std::span<const uint8_t> bytes) { write_all(fd_, bytes, fail_); }

  // The owner, group and permission bits of the file it replaces. Only the superuser
  // gives a file away, but a group the user is in can be kept; the bits come after
  // the owner, whose change clears the set-user-ID bit.
  void take_over(const struct stat& replaced) {
    if (::fchown(fd_, replaced.st_uid, replaced.st_gid) != 0 &&
        ::fchown(fd_, static_cast<uid_t>(-1), replaced.st_gid) != 0) {
      // The file stays the user's, in the user's group.
    }
    // A file system without permission bits keeps none.
    if (::fchmod(fd_, replaced.st_mode & 07777) != 0) return;
  }

  // Its data on the disk, before any rename can make it the target.
  void sync() {
    if (::fsync(fd_) != 0) fail_(errno);
  }

  void rename_into_place() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail_(errno);
    {
      const SignalsHeld held;
      if (::rename(path_.c_str(), target_.c_str()) != 0) fail_(errno);
      forget();
    }
    sync_folder(folder_of(target_));
  }

  // Left on the disk; returns its path.
  std::string keep() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    const SignalsHeld held;
    const std::string kept = path_;
    forget();
    return kept;
  }

  void discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    const SignalsHeld held;
    if (!path_.empty()) ::unlink(path_.c_str());
    forget();
  }

 private:
  // With the signals held: no longer this file's to remove.
  void forget() {
    path_.clear();
    g_pending = 0;
  }

  const Failure& fail_;
  std::string target_;
  std::string path_;  // empty once renamed, kept or removed
  int fd_ = -1;
};

// A regular file is cut to the new length and flushed; a device or FIFO takes the bytes.
void write_in_place(const std::string& path, bool regular, std::span<const uint8_t> bytes, const Failure& fail) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
  if (fd.get() < 0) fail(errno);
  write_all(fd.get(), bytes, fail);
  if (regular && ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) fail(errno);
  if (regular && ::fsync(fd.get()) != 0) fail(errno);
  if (const int error = fd.close()) fail(error);
}

// A file that other hard links share is written in place, so that every name keeps
// showing it. The bytes first go whole to a copy beside it, so that a full disk or a
// file-size limit fails before the file is touched; should the file's own write fail
// all the same, the copy stays and the message says where.
void write_linked(const Target& target, std::span<const uint8_t> bytes, const Failure& fail) {
  TemporaryFile copy(target.file, fail);
  copy.write(bytes);
  copy.sync();
  try {
    // A signal now would leave the file cut short: it waits till the file is whole.
    const SignalsHeld held;
    write_in_place(target.file, true, bytes, fail);
  } catch (const OutputFileError& e) {
    throw OutputFileError(std::string(e.what()) + " (its new contents are whole in " + quoted(copy.keep()) + ")");
  }
}

class DiskFiles final : public FileWriter {
 public:
  void check(std::string_view kind, const std::string& path) override {
    const Failure fail(kind, path);
    const Target target = resolve(path, fail);
    check_writable(target, fail);
    if (target.how == Target::How::device) return;
    TemporaryFile(target.file, fail).discard();
  }

  void write(std::string_view kind, const std::string& path, std::span<const uint8_t> bytes) override {
    const Failure fail(kind, path);
    const Target target = resolve(path, fail);
    check_writable(target, fail);
    switch (target.how) {
      case Target::How::device: write_in_place(target.file, false, bytes, fail); return;
      case Target::How::linked: write_linked(target, bytes, fail); return;
      case Target::How::new_file:
      case Target::How::replace: break;
    }
    TemporaryFile file(target.file, fail);
    file.write(bytes);
    if (target.how == Target::How::replace) file.take_over(target.status);
    file.sync();
    file.rename_into_place();
  }

  std::string identity(const std::string& path) override {
    struct stat status {};
    if (::stat(path.c_str(), &status) == 0) {
      if (!S_ISREG(status.st_mode)) return {};
      return "file " + std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
    }
    std::string file = path;
    if (follow_links(file) != 0) return "path " + path;
    const std::unique_ptr<char, decltype(&std::free)> folder(::realpath(folder_of(file).c_str(), nullptr), &std::free);
    if (folder == nullptr) return "path " + file;
    return "path " + std::string(folder.get()) + "/" + name_of(file);
  }
};

class DroppedFiles final : public FileWriter {
 public:
  void check(std::string_view, const std::string&) override {}
  void write(std::string_view, const std::string&, std::span<const uint8_t>) override {}
};

}  // namespace

void remove_temporary_files_on_signals() {
  for (const int signal : EndingSignals) {
    struct sigaction now {};
    if (::sigaction(signal, nullptr, &now) != 0 || now.sa_handler == SIG_IGN) continue;
    struct sigaction ending {};
    ending.sa_handler = remove_pending_and_end;
    ::sigemptyset(&ending.sa_mask);
    for (const int other : EndingSignals) ::sigaddset(&ending.sa_mask, other);
    ::sigaction(signal, &ending, nullptr);
  }
}

FileWriter& disk_files() {
  static DiskFiles files;
  return files;
}

FileWriter& dropped_files() {
  static DroppedFiles files;
  return files;
}

void ReportingFileWriter::write(std::string_view kind, const std::string& path, std::span<const uint8_t> bytes) {
  inner_.write(kind, path, bytes);
  notes_ << "planar16: wrote " << kind << ' ' << quoted(path) << '\n';
}

std::string read_input_file(std::string_view kind, const std::string& path) {
  const std::string named = std::string(kind) + " " + quoted(path);
  const auto failure = [&](std::string_view what, int error) {
    return InputFileError("cannot " + std::string(what) + " " + named + ": " + std::strerror(error));
  };
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) throw failure("open", errno);
  struct stat status {};
  const bool known = ::fstat(fd.get(), &status) == 0;
  if (known && S_ISDIR(status.st_mode)) throw failure("read", EISDIR);
  std::string text;
  try {
    // A file's size known, it is read into one allocation, not twice its size in copies.
    if (known && S_ISREG(status.st_mode)) text.reserve(static_cast<size_t>(status.st_size) + kReadChunk);
    for (;;) {
      const size_t size = text.size();
      text.resize(size + kReadChunk);
      const ssize_t n = ::read(fd.get(), text.data() + size, kReadChunk);
      const int error = errno;
      text.resize(size + static_cast<size_t>(std::max<ssize_t>(n, 0)));
      if (n == 0) break;
      if (n < 0 && error != EINTR) throw failure("read", error);
    }
  } catch (const std::bad_alloc&) {
    throw InputFileError("cannot read " + named + ": it does not fit in memory");
  }
  return text;
}

}  // namespace planar16::runner
