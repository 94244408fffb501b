#include "runner/output_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "runner/script.hpp"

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

// The temporary file of one target; removed on destruction unless renamed into place.
class TemporaryFile {
 public:
  TemporaryFile(std::string_view kind, const std::string& target)
      : failure_("cannot write " + std::string(kind) + " " + quoted(target) + ": "), target_(target) {
    struct stat status {};
    if (::stat(target.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) fail(EISDIR);
    const std::string folder = folder_of(target);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
      const std::string name = temporary_name(folder);
      // The mode a new file gets, less the umask, as any program's output file.
      fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        path_ = name;
        return;
      }
      if (errno != EEXIST) fail(errno);
    }
    fail(EEXIST);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() { discard(); }

  void write(std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) fail(n < 0 ? errno : EIO);
      bytes = bytes.subspan(static_cast<size_t>(n));
    }
  }

  void rename_into_place() {
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) fail(errno);
    if (::rename(path_.c_str(), target_.c_str()) != 0) fail(errno);
    path_.clear();
  }

  void discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!path_.empty()) ::unlink(path_.c_str());
    path_.clear();
  }

 private:
  [[noreturn]] void fail(int error) {
    discard();
    throw OutputFileError(failure_ + std::strerror(error));
  }

  std::string failure_;  // "cannot write PNG 'out.png': "
  std::string target_;
  std::string path_;  // empty once renamed or removed
  int fd_ = -1;
};

class DiskFiles final : public FileWriter {
 public:
  void check(std::string_view kind, const std::string& path) override { TemporaryFile(kind, path).discard(); }

  void write(std::string_view kind, const std::string& path, std::span<const uint8_t> bytes) override {
    TemporaryFile file(kind, path);
    file.write(bytes);
    file.rename_into_place();
  }
};

}  // namespace

FileWriter& disk_files() {
  static DiskFiles files;
  return files;
}

void ReportingFileWriter::write(std::string_view kind, const std::string& path, std::span<const uint8_t> bytes) {
  inner_.write(kind, path, bytes);
  notes_ << "planar16: wrote " << kind << ' ' << quoted(path) << '\n';
}

}  // namespace planar16::runner
