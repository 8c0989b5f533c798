#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/forwarding_system_calls.h"

namespace zorvik::tools {

// The operating system seen from inside a dry run's folder: every relative
// path (and "", the current directory itself) is taken inside the copy of
// the current directory, and an absolute path into one of the real
// directories that were copied is taken into its copy. Whatever a turn or
// its recovery names outside the folder is refused (EACCES) and never
// reached, so a journal that names the real current directory cannot make a
// dry run change it.
class RelocatedSystemCalls : public ForwardingSystemCalls {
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
    return moved ? ForwardingSystemCalls::open(*moved, access, create) : refused();
  }
  Result remove(const std::string& path) override {
    std::optional<std::string> moved = inside(path);
    return moved ? ForwardingSystemCalls::remove(*moved) : refused();
  }
  Result rename(const std::string& from, const std::string& to) override {
    std::optional<std::string> movedFrom = inside(from);
    std::optional<std::string> movedTo = inside(to);
    return movedFrom && movedTo ? ForwardingSystemCalls::rename(*movedFrom, *movedTo) : refused();
  }
  Result listDirectory(const std::string& directory, std::vector<std::string>& names) override {
    std::optional<std::string> moved = inside(directory);
    return moved ? ForwardingSystemCalls::listDirectory(*moved, names) : refused();
  }
  Result syncDirectory(const std::string& directory) override {
    std::optional<std::string> moved = inside(directory);
    return moved ? ForwardingSystemCalls::syncDirectory(*moved) : refused();
  }
  Result lockDirectory(const std::string& directory) override {
    std::optional<std::string> moved = inside(directory);
    return moved ? ForwardingSystemCalls::lockDirectory(*moved) : refused();
  }
  Result modificationTime(const std::string& path) override {
    std::optional<std::string> moved = inside(path);
    return moved ? ForwardingSystemCalls::modificationTime(*moved) : refused();
  }
  Result isSymbolicLink(const std::string& path) override {
    std::optional<std::string> moved = inside(path);
    return moved ? ForwardingSystemCalls::isSymbolicLink(*moved) : refused();
  }
  Result sameDirectory(const std::string& one, const std::string& other) override {
    std::optional<std::string> movedOne = inside(one);
    std::optional<std::string> movedOther = inside(other);
    return movedOne && movedOther ? ForwardingSystemCalls::sameDirectory(*movedOne, *movedOther) : refused();
  }
  Result currentDirectory(std::string& path) override {
    path = current_;
    return {0, 0};
  }

  // Where path leads in the folder, if anywhere.
  std::optional<std::string> inside(const std::string& path) const;

 private:
  static Result refused();

  std::string folder_;
  std::string current_;
  std::vector<Move> moves_;
};

}  // namespace zorvik::tools
