#include "planar16/runner/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "planar16/runner/script.hpp"

namespace planar16::runner {
namespace {

constexpr int kNameAttempts = 100;

// "a/b.png" → "a/", "b.png" → "./": the folder the temporary file goes in.
std::string folder_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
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

// Where the bytes for a path go. Something that exists and is not a regular file (a
// device such as /dev/null or /dev/stdout, a FIFO) is written in place: it has no
// earlier contents to keep, and renaming over it would replace the device itself. A
// regular file, or a path where nothing is yet, is replaced by a temporary file
// renamed over it; through a symbolic link the file replaced is the one it names.
struct Target {
  bool in_place = false;
  std::string file;
};

Target resolve(const std::string& path, const Failure& fail) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno != ENOENT) fail(errno);
    return {false, path};
  }
  if (S_ISDIR(status.st_mode)) fail(EISDIR);
  if (!S_ISREG(status.st_mode)) return {true, path};
  const std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  if (real == nullptr) fail(errno);
  return {false, real.get()};
}

void write_all(int fd, std::span<const uint8_t> bytes, const Failure& fail) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) fail(n < 0 ? errno : EIO);
    bytes = bytes.subspan(static_cast<size_t>(n));
  }
}

// The temporary file of one target; removed on destruction (so on any failure) unless
// renamed into place.
class TemporaryFile {
 public:
  TemporaryFile(const std::string& target, const Failure& fail) : fail_(fail), target_(target) {
    const std::string folder = folder_of(target);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      const std::string name = temporary_name(folder);
      // The mode a new file gets, less the umask, as any program's output file.
      fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        path_ = name;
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

  void rename_into_place() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail_(errno);
    if (::rename(path_.c_str(), target_.c_str()) != 0) fail_(errno);
    path_.clear();
  }

  void discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
  }

 private:
  const Failure& fail_;
  std::string target_;
  std::string path_;  // empty once renamed or removed
  int fd_ = -1;
};

void write_in_place(const std::string& path, std::span<const uint8_t> bytes, const Failure& fail) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) fail(errno);
  try {
    write_all(fd, bytes, fail);
  } catch (const OutputFileError&) {
    ::close(fd);
    throw;
  }
  if (::close(fd) != 0) fail(errno);
}

class DiskFiles final : public FileWriter {
 public:
  void check(std::string_view kind, const std::string& path) override {
    const Failure fail(kind, path);
    const Target target = resolve(path, fail);
    if (target.in_place) {
      if (::access(path.c_str(), W_OK) != 0) fail(errno);
      return;
    }
    TemporaryFile(target.file, fail).discard();
  }

  void write(std::string_view kind, const std::string& path, std::span<const uint8_t> bytes) override {
    const Failure fail(kind, path);
    const Target target = resolve(path, fail);
    if (target.in_place) {
      write_in_place(path, bytes, fail);
      return;
    }
    TemporaryFile file(target.file, fail);
    file.write(bytes);
    file.rename_into_place();
  }
};

class DroppedFiles final : public FileWriter {
 public:
  void check(std::string_view, const std::string&) override {}
  void write(std::string_view, const std::string&, std::span<const uint8_t>) override {}
};

}  // namespace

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

}  // namespace planar16::runner
