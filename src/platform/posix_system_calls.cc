#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/system_calls.h"

namespace zorvik {

namespace {

SystemCalls::Result success(std::int64_t value) { return {value, 0}; }
SystemCalls::Result failureFromErrno() { return {0, errno != 0 ? errno : EIO}; }

int openFlags(OpenAccess access, bool create) {
  int flags = O_CLOEXEC;
  switch (access) {
    case OpenAccess::readWrite: flags |= O_RDWR; break;
    case OpenAccess::writeOnly: flags |= O_WRONLY; break;
    case OpenAccess::readOnly: flags |= O_RDONLY; break;
  }
  if (create) flags |= O_CREAT;
  return flags;
}

}  // namespace

SystemCalls::Result PosixSystemCalls::open(const std::string& path, OpenAccess access, bool create) {
  int fd;
  do {
    fd = ::open(path.c_str(), openFlags(access, create), 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return failureFromErrno();
  // A directory opens read-only without complaint; the run needs a file.
  struct stat status{};
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    return {0, EISDIR};
  }
  return success(fd);
}

SystemCalls::Result PosixSystemCalls::readAt(int fd, std::uint8_t* buffer, std::size_t count,
                                             std::int64_t offset) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t got = ::pread(fd, buffer + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return failureFromErrno();
    }
    if (got == 0) break;  // end of file
    done += static_cast<std::size_t>(got);
  }
  return success(static_cast<std::int64_t>(done));
}

SystemCalls::Result PosixSystemCalls::writeAt(int fd, const std::uint8_t* buffer, std::size_t count,
                                              std::int64_t offset) {
  std::size_t done = 0;
  while (done < count) {
    ssize_t put = ::pwrite(fd, buffer + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (put < 0) {
      if (errno == EINTR) continue;
      return failureFromErrno();
    }
    if (put == 0) return {0, ENOSPC};
    done += static_cast<std::size_t>(put);
  }
  return success(static_cast<std::int64_t>(done));
}

SystemCalls::Result PosixSystemCalls::fileSize(int fd) {
  struct stat status{};
  if (::fstat(fd, &status) != 0) return failureFromErrno();
  return success(static_cast<std::int64_t>(status.st_size));
}

SystemCalls::Result PosixSystemCalls::truncate(int fd, std::int64_t size) {
  if (::ftruncate(fd, static_cast<off_t>(size)) != 0) return failureFromErrno();
  return success(0);
}

SystemCalls::Result PosixSystemCalls::close(int fd) {
  // Delayed write errors (NFS, full disks) surface here; the descriptor is
  // gone either way, so EINTR is not retried.
  if (::close(fd) != 0 && errno != EINTR) return failureFromErrno();
  return success(0);
}

SystemCalls::Result PosixSystemCalls::remove(const std::string& path) {
  if (::unlink(path.c_str()) != 0) return failureFromErrno();
  return success(0);
}

SystemCalls::Result PosixSystemCalls::rename(const std::string& from, const std::string& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return failureFromErrno();
  return success(0);
}

EntryKind PosixSystemCalls::entryKind(const std::string& path, int& error) {
  error = 0;
  struct stat status{};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return EntryKind::absent;
    error = errno != 0 ? errno : EIO;
    return EntryKind::other;
  }
  if (S_ISREG(status.st_mode)) return EntryKind::file;
  if (S_ISDIR(status.st_mode)) return EntryKind::directory;
  return EntryKind::other;
}

SystemCalls::Result PosixSystemCalls::listDirectory(const std::string& directory,
                                                    std::vector<std::string>& names) {
  names.clear();
  DIR* stream = ::opendir(directory.empty() ? "." : directory.c_str());
  if (stream == nullptr) return failureFromErrno();
  errno = 0;
  while (const dirent* entry = ::readdir(stream)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
    errno = 0;
  }
  int readError = errno;
  ::closedir(stream);
  if (readError != 0) return {0, readError};
  return success(static_cast<std::int64_t>(names.size()));
}

}  // namespace zorvik
