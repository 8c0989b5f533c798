/*
 * Records a path when an open or lock succeeds and drops it at close or unlock, for pathOf to look
 * up between.
 */
#include "platform/forwarding_system_calls.h"

namespace zorvik {

SystemCalls::Result ForwardingSystemCalls::open(const std::string& path, OpenAccess access, bool create) {
  Result opened = next_->open(path, access, create);
  // Assigning overwrites, so a descriptor number handed out again gets its new path.
  if (opened.ok()) paths_[static_cast<int>(opened.value)] = path;
  return opened;
}

SystemCalls::Result ForwardingSystemCalls::close(int fd) {
  paths_.erase(fd);
  return next_->close(fd);
}

SystemCalls::Result ForwardingSystemCalls::lockDirectory(const std::string& directory) {
  Result locked = next_->lockDirectory(directory);
  // Lock handles share one map, and so one number space, with descriptors.
  if (locked.ok()) paths_[static_cast<int>(locked.value)] = directory;
  return locked;
}

SystemCalls::Result ForwardingSystemCalls::unlock(int handle) {
  paths_.erase(handle);
  return next_->unlock(handle);
}

// Returns a copy, which outlives the entry's removal at close.
std::string ForwardingSystemCalls::pathOf(int fd) const {
  auto found = paths_.find(fd);
  return found == paths_.end() ? std::string() : found->second;
}

}  // namespace zorvik
