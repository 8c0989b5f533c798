#include "platform/directory_facts.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace zorvik {

namespace {

std::string directoryOrDot(const std::string& directory) { return directory.empty() ? "." : directory; }

}  // namespace

DirectoryFacts directoryFacts(const std::string& directory) {
  DirectoryFacts facts;
  std::string path = directoryOrDot(directory);
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) != 0) facts.changeRefusal = errno;
  int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd >= 0) {
    // Where the file system keeps no such flags, the ioctl fails and none hold.
    int flags = 0;
    if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
      facts.immutable = (flags & FS_IMMUTABLE_FL) != 0;
      facts.appendOnly = (flags & FS_APPEND_FL) != 0;
    }
    struct statvfs space {};
    if (::fstatvfs(fd, &space) == 0) {
      // What ordinary users may write. Root may also use the blocks kept
      // back for it, but not those ext4 keeps for its own metadata, which
      // statvfs counts as free all the same.
      facts.freeBytes = static_cast<std::int64_t>(space.f_bavail) * static_cast<std::int64_t>(space.f_frsize);
      if (space.f_bsize > 0) facts.blockSize = static_cast<std::int64_t>(space.f_bsize);
    }
    ::close(fd);
  }
  return facts;
}

std::optional<std::string> danglingLinkTarget(const std::string& path) {
  struct stat link {};
  struct stat target {};
  if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return std::nullopt;
  if (::stat(path.c_str(), &target) == 0 || errno != ENOENT) return std::nullopt;
  std::error_code error;
  std::filesystem::path read = std::filesystem::read_symlink(path, error);
  if (error) return std::nullopt;
  if (read.is_relative()) read = std::filesystem::absolute(std::filesystem::path(path).parent_path() / read, error);
  return read.lexically_normal().string();
}

}  // namespace zorvik
