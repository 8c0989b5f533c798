#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/system_calls.h"

namespace zorvik {

// An open file with the run's semantics: reads past the end yield zero bytes,
// writes past the end extend the file, nothing ever shortens it, and every
// failure is raised as a RunFailure naming the file.
class File {
 public:
  // access is what the open was granted: the rights fallback can leave a
  // file that reads or writes only.
  File(SystemCalls& system, int descriptor, std::string path, OpenAccess access = OpenAccess::readWrite);
  File(File&& other) noexcept;
  File& operator=(File&&) = delete;
  File(const File&) = delete;
  ~File();

  // Fills buffer from offset; what lies beyond the end of the file reads as
  // zeros. Returns the number of bytes that came from the file.
  std::size_t read(std::int64_t offset, std::span<std::uint8_t> buffer);
  void write(std::int64_t offset, std::span<const std::uint8_t> bytes);
  std::int64_t size();
  // The one way to shorten a file; only a damaged state file of the add-on's
  // own is ever cut.
  void cutTo(std::int64_t size);
  // Closing can report a delayed write error, so callers close explicitly;
  // the destructor only cleans up after a failure.
  void close();

  const std::string& path() const { return path_; }

 private:
  void checkPosition(std::int64_t offset, const char* operation) const;
  [[noreturn]] void fail(const char* operation, int error, OpenAccess needed) const;

  SystemCalls* system_;
  int descriptor_;
  std::string path_;
  OpenAccess access_;
};

}  // namespace zorvik
