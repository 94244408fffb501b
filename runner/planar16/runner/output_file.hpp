#pragma once
// Where the runner's files go, and where its script comes from: the runner's only
// contact with the file system, kept apart from parsing and running scripts.
//
// On disk each file is written whole or not at all: its bytes go to a temporary file in
// the target's folder, flushed to the disk, which is renamed over the target once
// complete (and the folder flushed after it); on any failure the temporary file is
// removed and whatever was at the target before is left as it was. A file that is
// there and that the user may not write (write-protected, another user's device) is
// refused, as `cp` refuses it. A file replaced keeps its permission bits, and its owner
// and group where the user may give them. A file with other hard links is written in
// place, after a complete temporary copy, so that every name keeps showing the same
// file. A target that exists and is not a regular file (a device such as /dev/null, a
// FIFO) is written in place. Through a symbolic link, even one that names nothing yet,
// the file written is the one the link names.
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
  // or not writable, or the path is a folder) or the file there may not be written.
  // `kind` names the file in messages.
  virtual void check(std::string_view kind, const std::string& path) = 0;
  // Throws OutputFileError, and the target is then as it was.
  virtual void write(std::string_view kind, const std::string& path, std::span<const uint8_t> bytes) = 0;
  // The same text for two paths that lead to the same file, or to where the same file
  // would be made ("x" and "./x", a link and what it names, two hard links); empty for
  // what has no contents to lose (a device, a FIFO). Here: the path as it is spelt.
  virtual std::string identity(const std::string& path) { return path; }
};

// The disk, as above.
FileWriter& disk_files();

// For a program that writes with disk_files(): from now on SIGINT, SIGTERM and SIGHUP
// first remove the temporary file of the write in progress, then end the process as
// the signal does by default. A file written in place where other hard links share it
// is written whole before the signal takes effect. A signal ignored (SIGHUP under
// nohup) stays ignored.
void remove_temporary_files_on_signals();

// Takes every file and keeps none: for runs whose files do not matter (fuzzing).
FileWriter& dropped_files();

// Writes through `inner` and, after each file written, says where on `notes`:
// "planar16: wrote the PNG 'out.png'".
class ReportingFileWriter final : public FileWriter {
 public:
  ReportingFileWriter(FileWriter& inner, std::ostream& notes) : inner_(inner), notes_(notes) {}
  void check(std::string_view kind, const std::string& path) override { inner_.check(kind, path); }
  void write(std::string_view kind, const std::string& path, std::span<const uint8_t> bytes) override;
  std::string identity(const std::string& path) override { return inner_.identity(path); }

 private:
  FileWriter& inner_;
  std::ostream& notes_;
};

// A file the runner reads (a script, a planes file) that could not be read whole; the
// message names it and why ("cannot read script 'x': Is a directory").
class InputFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
using ScriptFileError = InputFileError;

// The whole of the file at `path`, which messages call `kind` ("planes file"). Throws
// InputFileError.
std::string read_input_file(std::string_view kind, const std::string& path);

// The whole of the script file at `path`. Throws ScriptFileError.
inline std::string read_script_file(const std::string& path) { return read_input_file("script", path); }

}  // namespace planar16::runner
