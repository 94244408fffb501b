#pragma once
// Where the runner's files go. On disk each file is written whole or not at all: its
// bytes go to a temporary file in the target's folder, which is renamed over the target
// once complete; on any failure the temporary file is removed and whatever was at the
// target before is left as it was. A target that exists and is not a regular file (a
// device such as /dev/null, a FIFO) is written in place instead, and through a symbolic
// link the file replaced is the one the link names.
#include <cstdint>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace planar16::runner {

// A file that could not be written; the message names it and why.
class OutputFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class FileWriter {
 public:
  virtual ~FileWriter() = default;
  // Throws OutputFileError when no file can be made at `path` (its folder is missing
  // or not writable, or the path is a folder). `kind` names the file in messages.
  virtual void check(std::string_view kind, const std::string& path) = 0;
  // Throws OutputFileError, and the target is then as it was.
  virtual void write(std::string_view kind, const std::string& path, std::span<const uint8_t> bytes) = 0;
};

// The disk, as above.
FileWriter& disk_files();

// Takes every file and keeps none: for runs whose files do not matter (fuzzing).
FileWriter& dropped_files();

// Writes through `inner` and, after each file written, says where on `notes`:
// "planar16: wrote the PNG 'out.png'".
class ReportingFileWriter final : public FileWriter {
 public:
  ReportingFileWriter(FileWriter& inner, std::ostream& notes) : inner_(inner), notes_(notes) {}
  void check(std::string_view kind, const std::string& path) override { inner_.check(kind, path); }
  void write(std::string_view kind, const std::string& path, std::span<const uint8_t> bytes) override;

 private:
  FileWriter& inner_;
  std::ostream& notes_;
};

}  // namespace planar16::runner
