#pragma once

#include <string>

#include "platform/system_calls.h"

namespace zorvik {

// Holds the advisory lock of a game directory for as long as it lives, so
// that two runs on one game never interleave their writes. A directory that
// another process holds is a failure (70) at once: a turn never waits.
class DirectoryLock {
 public:
  DirectoryLock(SystemCalls& system, const std::string& directory);
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock();

 private:
  SystemCalls& system_;
  int handle_;
};

}  // namespace zorvik
