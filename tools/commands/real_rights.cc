#include "commands/real_rights.h"

#include <cerrno>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#endif

namespace zorvik::tools {

namespace {

#ifndef _WIN32
std::string parentOf(const std::string& path) {
  std::size_t end = path.find_last_of('/');
  return end == std::string::npos ? std::string(".") : path.substr(0, end + 1);
}

int rightsRefusal(const std::string& path, int mode) {
  return ::faccessat(AT_FDCWD, path.c_str(), mode, AT_EACCESS) == 0 ? 0 : errno;
}

int modeFor(OpenAccess access) {
  switch (access) {
    case OpenAccess::readWrite: return R_OK | W_OK;
    case OpenAccess::writeOnly: return W_OK;
    case OpenAccess::readOnly: return R_OK;
  }
  return R_OK | W_OK;
}

// Where an open that creates through the dangling symlink at path would
// create its file.
std::string danglingTarget(const std::string& path) {
  char buffer[PATH_MAX];
  ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer) return path;
  std::string target(buffer, static_cast<std::size_t>(length));
  return target.front() == '/' ? target : parentOf(path) + target;
}

int createRefusal(const std::string& path, int depth) {
  struct stat entry{};
  if (::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode)) {
    // The kernel follows at most 40 links; a chain that long is a loop.
    if (depth >= 40) return ELOOP;
    return createRefusal(danglingTarget(path), depth + 1);
  }
  std::string directory = parentOf(path);
  struct stat holder{};
  if (::stat(directory.c_str(), &holder) != 0) return errno;
  if (!S_ISDIR(holder.st_mode)) return ENOTDIR;
  return rightsRefusal(directory, W_OK | X_OK);
}
#endif

}  // namespace

int openRefusal(SystemCalls& system, const std::string& path, OpenAccess access, bool create) {
#ifndef _WIN32
  struct stat target{};
  if (::stat(path.c_str(), &target) != 0) {
    int error = errno;
    if (error != ENOENT || !create) return error;
    return createRefusal(path, 0);
  }
  if (!S_ISREG(target.st_mode) && !S_ISDIR(target.st_mode)) return rightsRefusal(path, modeFor(access));
#endif
  SystemCalls::Result opened = system.open(path, access, false);
  if (opened.ok()) {
    system.close(static_cast<int>(opened.value));
    return 0;
  }
  return opened.error == ENOENT && create ? 0 : opened.error;
}

int directoryRefusal(const std::string& directory, DirectoryUse use) {
#ifndef _WIN32
  std::string path = directory.empty() ? std::string(".") : directory;
  return rightsRefusal(path, use == DirectoryUse::read ? R_OK | X_OK : W_OK | X_OK);
#else
  (void)directory;
  (void)use;
  return 0;
#endif
}

}  // namespace zorvik::tools
