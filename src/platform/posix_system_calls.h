#pragma once

#include <ctime>

#include "platform/system_calls.h"

namespace zorvik {

// The operating system itself, on POSIX systems.
class PosixSystemCalls : public SystemCalls {
 public:
  Result open(const std::string& path, OpenAccess access, bool create) override;
  Status status(int fd) override;
  Result readAt(int fd, std::uint8_t* buffer, std::size_t count, std::int64_t offset) override;
  Result writeAt(int fd, const std::uint8_t* buffer, std::size_t count, std::int64_t offset) override;
  Result truncate(int fd, std::int64_t size) override;
  Result sync(int fd) override;
  Result close(int fd) override;
  Result remove(const std::string& path) override;
  Result rename(const std::string& from, const std::string& to) override;
  Result listDirectory(const std::string& directory, std::vector<std::string>& names) override;
  Result syncDirectory(const std::string& directory) override;
  Result lockDirectory(const std::string& directory) override;
  Result unlock(int handle) override;
  Result modificationTime(const std::string& path) override;
  Result setTimes(int fd, FileTimes times) override;
  Result sameDirectory(const std::string& one, const std::string& other) override;
  Result isSymbolicLink(const std::string& path) override;
  Result currentDirectory(std::string& path) override;
  std::string describe(int error) override;

 protected:
  // The one call that changes a file's times, as futimens takes them: a
  // test's double of a file system stands in for it here.
  virtual int changeTimes(int fd, const timespec (&times)[2]);
};

}  // namespace zorvik
