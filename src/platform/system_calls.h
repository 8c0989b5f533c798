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

enum class EntryKind { absent, file, directory, other };

// One thin wrapper per system call. Results carry the operating system's error
// code (errno) instead of setting a global, and nothing above this seam sees
// errno. Tests replace it to inject failures or to record what was touched.
class SystemCalls {
 public:
  struct Result {
    std::int64_t value = 0;  // fd, byte count or size; meaningless on error
    int error = 0;           // 0 on success, else an errno value
    bool ok() const { return error == 0; }
  };

  virtual ~SystemCalls() = default;

  // Opens path, creating a missing file (mode 0666 before the umask) when
  // create is set; never truncates.
  virtual Result open(const std::string& path, OpenAccess access, bool create) = 0;
  virtual Result readAt(int fd, std::uint8_t* buffer, std::size_t count, std::int64_t offset) = 0;
  virtual Result writeAt(int fd, const std::uint8_t* buffer, std::size_t count, std::int64_t offset) = 0;
  virtual Result fileSize(int fd) = 0;
  virtual Result truncate(int fd, std::int64_t size) = 0;
  virtual Result close(int fd) = 0;
  virtual Result remove(const std::string& path) = 0;
  virtual Result rename(const std::string& from, const std::string& to) = 0;
  // Kind of the entry at path; "absent" only when the OS says no such entry.
  virtual EntryKind entryKind(const std::string& path, int& error) = 0;
  // Names in directory ("" is the current directory), without "." and "..".
  virtual Result listDirectory(const std::string& directory, std::vector<std::string>& names) = 0;
};

// The operating system itself.
class PosixSystemCalls : public SystemCalls {
 public:
  Result open(const std::string& path, OpenAccess access, bool create) override;
  Result readAt(int fd, std::uint8_t* buffer, std::size_t count, std::int64_t offset) override;
  Result writeAt(int fd, const std::uint8_t* buffer, std::size_t count, std::int64_t offset) override;
  Result fileSize(int fd) override;
  Result truncate(int fd, std::int64_t size) override;
  Result close(int fd) override;
  Result remove(const std::string& path) override;
  Result rename(const std::string& from, const std::string& to) override;
  EntryKind entryKind(const std::string& path, int& error) override;
  Result listDirectory(const std::string& directory, std::vector<std::string>& names) override;
};

}  // namespace zorvik
