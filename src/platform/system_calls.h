#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zorvik {

// How a file is opened. Every file of a run is opened for reading and writing
// and created when missing; the two narrower modes exist for the rights
// fallback, which retries a refused open with less access.
enum class OpenAccess { readWrite, writeOnly, readOnly };

enum class EntryKind { file, directory, other };

// A file's two times, in nanoseconds since the system's epoch. They are set
// together, never one alone: some file systems (those built on libfuse 2)
// silently drop a change that leaves one of them as it is.
struct FileTimes {
  std::int64_t accessed = 0;
  std::int64_t modified = 0;

  bool operator==(const FileTimes&) const = default;
};

// One thin wrapper per system call. Results carry an error code instead of
// setting a global, and nothing above this seam sees errno. The codes are
// errno values on every platform (another system translates its own), so one
// table maps them to the run's failure numbers. Tests replace the seam to
// inject failures or to record what was touched.
class SystemCalls {
 public:
  struct Result {
    std::int64_t value = 0;  // byte count or handle; meaningless on error
    int error = 0;           // 0 on success, else an errno value
    bool ok() const { return error == 0; }
  };

  // What an open opened, and how long it is.
  struct Status {
    EntryKind kind = EntryKind::file;
    std::int64_t size = 0;
    int error = 0;
    // When the file was last modified, as modificationTime gives it, and
    // last read.
    std::int64_t modified = 0;
    std::int64_t accessed = 0;
    bool ok() const { return error == 0; }
  };

  virtual ~SystemCalls() = default;

  // Opens path, creating a missing file (mode 0666 before the umask) when
  // create is set; never truncates and never blocks. value is the descriptor.
  virtual Result open(const std::string& path, OpenAccess access, bool create) = 0;
  virtual Status status(int fd) = 0;
  virtual Result readAt(int fd, std::uint8_t* buffer, std::size_t count, std::int64_t offset) = 0;
  virtual Result writeAt(int fd, const std::uint8_t* buffer, std::size_t count, std::int64_t offset) = 0;
  virtual Result truncate(int fd, std::int64_t size) = 0;
  // Until this returns, what was written may not be on the disk.
  virtual Result sync(int fd) = 0;
  virtual Result close(int fd) = 0;
  virtual Result remove(const std::string& path) = 0;
  virtual Result rename(const std::string& from, const std::string& to) = 0;
  // Names in directory ("" is the current directory), without "." and "..",
  // in the order the system gives them.
  virtual Result listDirectory(const std::string& directory, std::vector<std::string>& names) = 0;
  // Makes the creation, removal and renaming of entries in directory durable.
  virtual Result syncDirectory(const std::string& directory) = 0;
  // An advisory lock on directory for this process, without waiting: EAGAIN
  // when another process holds it. value is the handle for unlock.
  virtual Result lockDirectory(const std::string& directory) = 0;
  virtual Result unlock(int handle) = 0;
  // When the entry at path was last modified, in nanoseconds since the
  // system's epoch (value).
  virtual Result modificationTime(const std::string& path) = 0;
  // Sets both times of the open file (the system may round them to its own
  // resolution).
  virtual Result setTimes(int fd, FileTimes times) = 0;
  // Whether two paths of directories ("" is the current one) name the same
  // directory: value 1 or 0.
  virtual Result sameDirectory(const std::string& one, const std::string& other) = 0;
  // Whether the entry at path is a symbolic link (or another kind of
  // reparse point) rather than the file itself: value 1 or 0.
  virtual Result isSymbolicLink(const std::string& path) = 0;
  // The absolute path of the current directory, ending in a separator.
  virtual Result currentDirectory(std::string& path) = 0;
  // The operating system's words for an error code.
  virtual std::string describe(int error) = 0;
};

}  // namespace zorvik
