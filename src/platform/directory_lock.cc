#include "platform/directory_lock.h"

#include <cerrno>

#include "platform/failure_numbers.h"
#include "platform/run_failure.h"

namespace zorvik {

DirectoryLock::DirectoryLock(SystemCalls& system, const std::string& directory) : system_(system), handle_(-1) {
  SystemCalls::Result locked = system_.lockDirectory(directory);
  std::string shown = directory.empty() ? "the current directory" : directory;
  if (locked.error == EAGAIN) {
    throw RunFailure(failure::kFileLocked, "cannot lock " + shown + ": another run of zorvik is at work on this game");
  }
  // The lock is the run's first look at the directory: a mistyped one is
  // named as what it is, not as a problem with locking. A directory other
  // than the current one ends in its separator.
  if (locked.error == ENOENT && !directory.empty()) {
    throw RunFailure(failure::numberForErrno(locked.error), "no such game directory: " + directory.substr(0, directory.size() - 1));
  }
  if (!locked.ok()) {
    throw RunFailure(failure::numberForErrno(locked.error), "cannot lock " + shown + ": " + system_.describe(locked.error));
  }
  handle_ = static_cast<int>(locked.value);
}

DirectoryLock::~DirectoryLock() {
  // The lock goes with the process in any case; nothing to report here.
  if (handle_ >= 0) system_.unlock(handle_);
}

}  // namespace zorvik
