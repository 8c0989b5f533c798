#pragma once

#include <string>

#include "platform/forwarding_system_calls.h"

namespace zorvik::tools {

// The operating system with another current directory: every relative path
// (and "", the current directory itself) is taken inside directory. A dry
// run gives a turn this, so that the turn's fallback to HULLSPEC.DAT in the
// current directory reads and writes a copy.
class RelocatedSystemCalls : public ForwardingSystemCalls {
 public:
  // directory ends in a separator.
  RelocatedSystemCalls(SystemCalls& system, std::string directory)
      : ForwardingSystemCalls(system), directory_(std::move(directory)) {}

  Result open(const std::string& path, OpenAccess access, bool create) override {
    return ForwardingSystemCalls::open(inside(path), access, create);
  }
  Result remove(const std::string& path) override { return ForwardingSystemCalls::remove(inside(path)); }
  Result rename(const std::string& from, const std::string& to) override {
    return ForwardingSystemCalls::rename(inside(from), inside(to));
  }
  Result listDirectory(const std::string& directory, std::vector<std::string>& names) override {
    return ForwardingSystemCalls::listDirectory(inside(directory), names);
  }
  Result syncDirectory(const std::string& directory) override {
    return ForwardingSystemCalls::syncDirectory(inside(directory));
  }
  Result lockDirectory(const std::string& directory) override {
    return ForwardingSystemCalls::lockDirectory(inside(directory));
  }
  Result modificationTime(const std::string& path) override {
    return ForwardingSystemCalls::modificationTime(inside(path));
  }
  Result isSymbolicLink(const std::string& path) override {
    return ForwardingSystemCalls::isSymbolicLink(inside(path));
  }
  Result currentDirectory(std::string& path) override {
    path = directory_;
    return {0, 0};
  }

 private:
  std::string inside(const std::string& path) const;

  std::string directory_;
};

}  // namespace zorvik::tools
