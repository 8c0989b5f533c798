#pragma once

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
  Result setModificationTime(int fd, std::int64_t nanoseconds) override;
  Result isSymbolicLink(const std::string& path) override;
  Result currentDirectory(std::string& path) override;
  std::string describe(int error) override;
};

}  // namespace zorvik
