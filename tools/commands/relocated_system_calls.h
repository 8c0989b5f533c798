#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/system_calls.h"

namespace zorvik::tools {

// The operating system seen from inside a dry run's folder: every relative
// path (and "", the current directory itself) is taken inside the copy of
// the current directory, and an absolute path into one of the real
// directories that were copied is taken into its copy. Whatever a turn or
// its recovery names outside the folder is refused (EACCES) and never
// reached, so a journal that names the real current directory cannot make a
// dry run change it.
class RelocatedSystemCalls : public SystemCalls {
 public:
  // An absolute real directory and the folder that holds its copy; both end
  // in a separator.
  struct Move {
    std::string real;
    std::string copy;
  };
  // folder: the dry run's own folder, which paths may name as they are.
  // current: the copy that stands for the current directory.
  RelocatedSystemCalls(SystemCalls& system, std::string folder, std::string current, std::vector<Move> moves);

  Result open(const std::string& path, OpenAccess access, bool create) override {
    std::optional<std::string> moved = inside(path);
    return moved ? system_.open(*moved, access, create) : refused();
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
  Result remove(const std::string& path) override {
    std::optional<std::string> moved = inside(path);
    return moved ? system_.remove(*moved) : refused();
  }
  Result rename(const std::string& from, const std::string& to) override {
    std::optional<std::string> movedFrom = inside(from);
    std::optional<std::string> movedTo = inside(to);
    return movedFrom && movedTo ? system_.rename(*movedFrom, *movedTo) : refused();
  }
  Result listDirectory(const std::string& directory, std::vector<std::string>& names) override {
    std::optional<std::string> moved = inside(directory);
    return moved ? system_.listDirectory(*moved, names) : refused();
  }
  Result syncDirectory(const std::string& directory) override {
    std::optional<std::string> moved = inside(directory);
    return moved ? system_.syncDirectory(*moved) : refused();
  }
  Result lockDirectory(const std::string& directory) override {
    std::optional<std::string> moved = inside(directory);
    return moved ? system_.lockDirectory(*moved) : refused();
  }
  Result unlock(int handle) override { return system_.unlock(handle); }
  Result modificationTime(const std::string& path) override {
    std::optional<std::string> moved = inside(path);
    return moved ? system_.modificationTime(*moved) : refused();
  }
  Result setModificationTime(int fd, std::int64_t nanoseconds) override {
    return system_.setModificationTime(fd, nanoseconds);
  }
  Result isSymbolicLink(const std::string& path) override {
    std::optional<std::string> moved = inside(path);
    return moved ? system_.isSymbolicLink(*moved) : refused();
  }
  Result currentDirectory(std::string& path) override {
    path = current_;
    return {0, 0};
  }
  std::string describe(int error) override { return system_.describe(error); }

  // Where path leads in the folder, if anywhere.
  std::optional<std::string> inside(const std::string& path) const;

 private:
  static Result refused();

  SystemCalls& system_;
  std::string folder_;
  std::string current_;
  std::vector<Move> moves_;
};

}  // namespace zorvik::tools
