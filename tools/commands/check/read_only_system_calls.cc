/*
 * Turns reads and locks over to the real system, while an attempt to change the disk gets the
 * error of a read-only one.
 */
#include "commands/check/read_only_system_calls.h"

#include <cerrno>

namespace zorvik::tools {

SystemCalls::Result ReadOnlySystemCalls::refused() { return {0, EROFS}; }

SystemCalls::Result ReadOnlySystemCalls::open(const std::string& path, OpenAccess access, bool create) {
  Result opened = ForwardingSystemCalls::open(path, access, false);
  // Existing files still open; other errors pass through as they came.
  if (create && opened.error == ENOENT) return refused();
  return opened;
}

SystemCalls::Result ReadOnlySystemCalls::lockDirectory(const std::string& directory) {
  Result locked = ForwardingSystemCalls::lockDirectory(directory);
  lockWasHeld_ = lockWasHeld_ || locked.error == EAGAIN;
  return locked;
}

}  // namespace zorvik::tools
