#pragma once

#include <string>

#include "platform/system_calls.h"

namespace zorvik::tools {

// The operating system with another current directory: every relative path
// (and "", the current directory itself) is taken inside directory. A dry
// run gives a turn this, so that the turn's fallback to HULLSPEC.DAT in the
// current directory reads and writes a copy.
class RelocatedSystemCalls : public SystemCalls {
 public:
  // directory ends in a separator.
  RelocatedSystemCalls(SystemCalls& system, std::string directory)
      : system_(system), directory_(std::move(directory)) {}

  Result open(const std::string& path, OpenAccess access, bool create) override {
    return system_.open(inside(path), access, create);
  }
  Status status(int fd) override { return system_.status(fd); }
  Result readAt(int fd, std::uint8_t* buffer, std::size_t count, std::int64_t offset) override {
    return system_.readAt(fd, buffer, count, offset);
  }
  Result writeAt(int fd, const std::uint8_t* buffer, std::size_t count, std::int64_t offset) override {
    return system_.writeAt(fd, buffer, count, offset);
  }
  Result truncate(int fd, std::int64_t size) override { return system_.truncate(fd, size); }
  Result sync(int fd) override { return system_.sync(fd); }
  Result close(int fd) override { return system_.close(fd); }
  Result remove(const std::string& path) override { return system_.remove(inside(path)); }
  Result rename(const std::string& from, const std::string& to) override {
    return system_.rename(inside(from), inside(to));
  }
  Result listDirectory(const std::string& directory, std::vector<std::string>& names) override {
    return system_.listDirectory(inside(directory), names);
  }
  Result syncDirectory(const std::string& directory) override { return system_.syncDirectory(inside(directory)); }
  Result lockDirectory(const std::string& directory) override { return system_.lockDirectory(inside(directory)); }
  Result unlock(int handle) override { return system_.unlock(handle); }
  Result modificationTime(const std::string& path) override { return system_.modificationTime(inside(path)); }
  Result setModificationTime(int fd, std::int64_t nanoseconds) override {
    return system_.setModificationTime(fd, nanoseconds);
  }
  Result isSymbolicLink(const std::string& path) override { return system_.isSymbolicLink(inside(path)); }
  Result currentDirectory(std::string& path) override {
    path = directory_;
    return {0, 0};
  }
  std::string describe(int error) override { return system_.describe(error); }

 private:
  std::string inside(const std::string& path) const;

  SystemCalls& system_;
  std::string directory_;
};

}  // namespace zorvik::tools
